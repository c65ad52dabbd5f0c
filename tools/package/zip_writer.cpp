#include "zip_writer.hpp"
#include "utf8_text.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <archive.h>
#include <archive_entry.h>

namespace qpkg {

namespace {

// 2024-01-01 00:00:00 UTC: the time of every entry.
constexpr time_t entry_time = 1704067200;

struct ArchiveFree {
    void operator()(archive* a) const noexcept { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const noexcept { archive_entry_free(e); }
};

la_ssize_t append(archive*, void* sink, const void* buffer, size_t length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(sink);
    const auto* begin = static_cast<const std::uint8_t*>(buffer);
    try {
        bytes->insert(bytes->end(), begin, begin + length);
    } catch (...) {
        return -1; // libarchive reports the failed write
    }
    return static_cast<la_ssize_t>(length);
}

// On Windows the archive library converts UTF-8 names through the C locale,
// which fails beyond U+00FF; the wide form goes to UTF-8 directly.
#ifdef _WIN32
std::wstring wide(const std::string& utf8)
{
    return path_from_utf8(utf8).wstring();
}
void set_path(archive_entry* entry, const std::string& utf8) { archive_entry_copy_pathname_w(entry, wide(utf8).c_str()); }
void set_link_target(archive_entry* entry, const std::string& utf8)
{
    archive_entry_copy_symlink_w(entry, wide(utf8).c_str());
}
#else
void set_path(archive_entry* entry, const std::string& utf8) { archive_entry_set_pathname_utf8(entry, utf8.c_str()); }
void set_link_target(archive_entry* entry, const std::string& utf8)
{
    archive_entry_set_symlink_utf8(entry, utf8.c_str());
}
#endif

// Throws for any status other than ARCHIVE_OK, warnings included, so a name that libarchive could
// only partly convert also stops the writing.
void check(archive* a, int status, const char* step)
{
    if (status == ARCHIVE_OK) return;
    const char* message = archive_error_string(a);
    throw std::runtime_error(std::string("zip archive: ") + step + ": " + (message != nullptr ? message : "failed"));
}

} // namespace

std::vector<std::uint8_t> write_zip(std::span<const PackageEntry> entries)
{
    std::vector<std::uint8_t> bytes;
    const std::unique_ptr<archive, ArchiveFree> a(archive_write_new());
    if (!a) throw std::runtime_error("zip archive: out of memory");
    check(a.get(), archive_write_set_format_zip(a.get()), "format");
    // Names are stored in UTF-8 (and flagged so) whatever the system's code page.
    check(a.get(), archive_write_set_format_option(a.get(), "zip", "hdrcharset", "UTF-8"), "name encoding");
    check(a.get(), archive_write_set_bytes_in_last_block(a.get(), 1), "block");
    check(a.get(), archive_write_open2(a.get(), &bytes, nullptr, append, nullptr, nullptr), "open");
    for (const PackageEntry& e : entries) {
        const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        if (!entry) throw std::runtime_error("zip archive: out of memory");
        set_path(entry.get(), e.path);
        check(a.get(),
              e.stored ? archive_write_zip_set_compression_store(a.get())
                       : archive_write_zip_set_compression_deflate(a.get()),
              "compression");
        switch (e.kind) {
        case EntryKind::file:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.bytes.size()));
            break;
        case EntryKind::folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case EntryKind::link:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            set_link_target(entry.get(), e.link_target);
            break;
        }
        archive_entry_set_mtime(entry.get(), entry_time, 0);
        check(a.get(), archive_write_header(a.get(), entry.get()), e.path.c_str());
        if (e.kind == EntryKind::file && !e.bytes.empty()) {
            const la_ssize_t written = archive_write_data(a.get(), e.bytes.data(), e.bytes.size());
            if (written < 0 || static_cast<std::size_t>(written) != e.bytes.size())
                check(a.get(), ARCHIVE_FATAL, e.path.c_str());
        }
    }
    check(a.get(), archive_write_close(a.get()), "close");
    return bytes;
}

void write_zip_file(const std::filesystem::path& file, std::span<const PackageEntry> entries)
{
    const std::vector<std::uint8_t> zip = write_zip(entries);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + utf8_of_path(file));
}

} // namespace qpkg
