// Writes entries as a zip archive (libarchive, deflate), in the given order
// and with the given paths as they stand: no path is checked or changed, so
// that archives with unsafe paths can be made for tests of the reader.
// Every entry has the same fixed time and mode, so equal entries give equal bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "package_entry.hpp"

namespace qpkg {

// Throws std::runtime_error with libarchive's message when writing fails.
std::vector<std::uint8_t> write_zip(std::span<const PackageEntry> entries);

} // namespace qpkg
