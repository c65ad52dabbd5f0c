// Writes entries as a zip archive (libarchive, deflate), in the given order
// and with the given paths as they stand: no path is checked or changed, so
// that archives with unsafe paths can be made for tests of the reader.
// Every entry has the same fixed time and mode (by its kind), so equal entries
// give equal bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "package_entry.hpp"

namespace qpkg {

// Throws std::runtime_error with libarchive's message when writing fails.
std::vector<std::uint8_t> write_zip(std::span<const PackageEntry> entries);

// Writes the archive as `file`; throws std::runtime_error also when the file
// cannot be written.
void write_zip_file(const std::filesystem::path& file, std::span<const PackageEntry> entries);

} // namespace qpkg
