// Hostile archives for tests of the unpacking: a zip cut short, bytes changed
// in place (a stored entry's content, so that its checksum no longer holds,
// or an entry name), and a chain of links that together lead outside.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "package_entry.hpp"

namespace qpkg {

// The first `share` (0 to 1) of the bytes.
inline std::vector<std::uint8_t> cut_short(std::vector<std::uint8_t> bytes, double share)
{
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
    return bytes;
}

// Every occurrence of `from` overwritten by `to`, of the same length.
inline std::vector<std::uint8_t> replaced(std::vector<std::uint8_t> bytes, std::string_view from, std::string_view to)
{
    const auto size = static_cast<std::ptrdiff_t>(std::min(from.size(), to.size()));
    for (auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end()); at != bytes.end();
         at = std::search(at + size, bytes.end(), from.begin(), from.end())) {
        std::copy(to.begin(), to.begin() + size, at);
    }
    return bytes;
}

// Each link's target read as text stays inside; followed one after the
// other, they lead out of the folder.
inline std::vector<PackageEntry> link_chain()
{
    return {link_entry("p/q/r/s", "../../.."), link_entry("z", "p/q/r/s/../../../.."),
            link_entry("3D-modell", "z/outside/3D-modell")};
}

} // namespace qpkg
