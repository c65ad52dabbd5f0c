// Writes entries as files below a folder, creating the folders on their way.
// Only plain relative paths are written: an entry whose path is empty,
// absolute, or holds an empty, "." or ".." name is refused before anything is
// written, so an unpacked package can never reach outside its folder. A
// folder entry makes its folder; a link entry is refused like such a path.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "package_entry.hpp"

namespace qpkg {

// True when `path` is relative and made of plain names only.
bool is_plain_relative_path(std::string_view path);

// Throws std::invalid_argument for a refused path and std::runtime_error
// (with the file's path) when a folder or file cannot be written; files
// written before a failure stay.
void write_folder(const std::filesystem::path& folder, std::span<const PackageEntry> entries);

} // namespace qpkg
