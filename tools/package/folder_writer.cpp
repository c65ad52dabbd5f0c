/*
 * Checks package entries and then writes them to disk in two passes over the same span, so that a
 * bad last entry is found before the first file is made.
 */
#include "folder_writer.hpp"
#include "utf8_text.hpp"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace qpkg {

bool is_plain_relative_path(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    // Takes one name per round: "a/b" gives "a", then "b", which has no slash left and ends the
    // loop. "a/" leaves an empty rest and is refused, as is "a//b".
    while (true) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

void write_folder(const std::filesystem::path& folder, std::span<const PackageEntry> entries)
{
    for (const PackageEntry& e : entries) {
        if (!is_plain_relative_path(e.path)) throw std::invalid_argument("refused path in package: " + e.path);
        if (e.kind == EntryKind::link) throw std::invalid_argument("links go only into archives: " + e.path);
    }
    for (const PackageEntry& e : entries) {
        const std::filesystem::path file = folder / path_from_utf8(e.path);
        std::error_code error;
        if (e.kind == EntryKind::folder) {
            // An existing folder is no error, so `error` is tested, not the returned bool.
            std::filesystem::create_directories(file, error);
            if (error) throw std::runtime_error("cannot make folder " + utf8_of_path(file) + ": " + error.message());
            continue;
        }
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) throw std::runtime_error("cannot make folder " + utf8_of_path(file.parent_path()) + ": " + error.message());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(e.bytes.data()), static_cast<std::streamsize>(e.bytes.size()));
        // Closing flushes buffered bytes, so a late write failure shows only after it; a failed
        // open also leaves the stream failed, and one test covers both.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + utf8_of_path(file));
    }
}

} // namespace qpkg
