// One entry of a map package: its path inside the package ("/" between names,
// as in the archive) and what it holds. A package holds files; archives made
// for tests of the unpacking can also hold folders and links, and files stored
// uncompressed (so that a test can damage their bytes in place).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qpkg {

enum class EntryKind { file, folder, link };

struct PackageEntry {
    std::string path;
    std::vector<std::uint8_t> bytes{};
    EntryKind kind = EntryKind::file;
    std::string link_target{}; // what a link names, as it stands
    bool stored = false;       // written without compression, its bytes as they are
};

inline std::vector<std::uint8_t> bytes_of(std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

inline PackageEntry file_entry(std::string path, std::string_view text) { return PackageEntry{std::move(path), bytes_of(text)}; }
inline PackageEntry folder_entry(std::string path) { return PackageEntry{std::move(path), {}, EntryKind::folder}; }
inline PackageEntry link_entry(std::string path, std::string target)
{
    return PackageEntry{std::move(path), {}, EntryKind::link, std::move(target)};
}

} // namespace qpkg
