// Reads a zip archive back for the tests: every entry's path as stored and
// its bytes, in archive order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "package/package_entry.hpp"

std::vector<qpkg::PackageEntry> read_zip(std::span<const std::uint8_t> archive_bytes);
std::vector<std::string> paths_of(const std::vector<qpkg::PackageEntry>& entries);
