// One file of a map package: its path inside the package ("/" between names,
// as in the archive) and its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qpkg {

struct PackageEntry {
    std::string path;
    std::vector<std::uint8_t> bytes{};
};

} // namespace qpkg
