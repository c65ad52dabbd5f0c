// The archive reader of the stand-in runtime: unpacks a zip archive (untrusted
// input) into a folder. An entry is refused, and not written, when its path is
// absolute or has a ".." component, when it is a link whose target leads
// outside the folder, or when it is neither a file, a folder nor a link.
// libarchive's own guards stay on as well, so that nothing is ever written
// through a link on disk.
#include "archive.hpp"

#include "diagnostics.hpp"
#include "utf.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <memory>
#include <string_view>

namespace stdfs = std::filesystem;

namespace {

struct ReaderClose {
    void operator()(archive* a) const noexcept { archive_read_free(a); }
};
struct WriterClose {
    void operator()(archive* a) const noexcept { archive_write_free(a); }
};

bool is_separator(char c) noexcept { return c == '/' || c == '\\'; }

// The path's components, "." and empty ones dropped; false when a component
// is ".." or the path is absolute (also "C:" and "\\" forms).
bool relative_components(std::string_view path, std::vector<std::string_view>& parts)
{
    parts.clear();
    if (path.empty() || is_separator(path.front())) return false;
    if (path.size() >= 2 && path[1] == ':') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return true;
}

// A link at entry path `where` with target `target` stays inside the folder:
// the target is relative and, read from the link's own folder, never climbs
// above the top. (Links on disk are never followed while writing, so the
// folder of the link is a real folder.)
bool link_stays_inside(const std::vector<std::string_view>& where, std::string_view target)
{
    if (target.empty() || is_separator(target.front()) || (target.size() >= 2 && target[1] == ':')) return false;
    std::ptrdiff_t depth = static_cast<std::ptrdiff_t>(where.size()) - 1;   // the link's folder
    std::size_t start = 0;
    while (start <= target.size()) {
        std::size_t end = start;
        while (end < target.size() && !is_separator(target[end])) ++end;
        const std::string_view part = target.substr(start, end - start);
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

std::string joined(const std::string& top, const std::vector<std::string_view>& parts)
{
    std::string path = top;
    for (const std::string_view part : parts) {
        path += '/';
        path += part;
    }
    return path;
}

const char* entry_path(archive_entry* entry) noexcept
{
    const char* utf8 = archive_entry_pathname_utf8(entry);
    return utf8 != nullptr ? utf8 : archive_entry_pathname(entry);
}

} // namespace

host_error QAExtractArchive(const QF::Location& archive_location, const QF::Location& target_folder)
{
    QZ::UniString text;
    if (archive_location.ToPath(&text) != NoError) return QF_BadLocation;
    const std::string source = sim::utf::to_utf8(text.View());
    if (target_folder.ToPath(&text) != NoError) return QF_BadLocation;
    std::error_code error;
    if (!stdfs::exists(stdfs::path(source), error)) return QF_FileNotFound;
    // The real path of the folder, so that a link above it does not trip the
    // writer's check against writing through links.
    const stdfs::path target = stdfs::canonical(stdfs::path(sim::utf::to_utf8(text.View())), error);
    if (error || !stdfs::is_directory(target, error)) return QF_FolderNotFound;
    const std::string top = target.string();

    std::unique_ptr<archive, ReaderClose> reader(archive_read_new());
    std::unique_ptr<archive, WriterClose> writer(archive_write_disk_new());
    if (!reader || !writer) return APIERR_MEMFULL;
    archive_read_support_format_zip(reader.get());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    if (archive_read_open_filename(reader.get(), source.c_str(), 64 * 1024) != ARCHIVE_OK) return QF_ArchiveUnreadable;

    bool refused = false;
    std::vector<std::string_view> parts;
    std::vector<std::string_view> link_parts;
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF) break;
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN) return QF_ArchiveUnreadable;
        const char* name = entry_path(entry);
        const std::string original = name == nullptr ? std::string() : std::string(name);
        const mode_t type = archive_entry_filetype(entry);
        bool take = relative_components(original, parts) && !parts.empty();
        take = take && (type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK);
        const char* symlink = archive_entry_symlink(entry);
        if (take && type == AE_IFLNK) take = symlink != nullptr && link_stays_inside(parts, symlink);
        const char* hardlink = archive_entry_hardlink(entry);
        std::string hardlink_path;
        if (take && hardlink != nullptr) {
            take = relative_components(hardlink, link_parts) && !link_parts.empty();
            hardlink_path = joined(top, link_parts);
        }
        if (!take) {
            refused = true;
            QJPrintf("QAExtractArchive: entry \"%s\" refused: it would lead outside the folder", original.c_str());
            archive_read_data_skip(reader.get());
            continue;
        }
        const std::string destination = joined(top, parts);
        archive_entry_set_pathname(entry, destination.c_str());
        if (hardlink != nullptr) archive_entry_set_hardlink(entry, hardlink_path.c_str());
        if (const int written = archive_write_header(writer.get(), entry);
            written != ARCHIVE_OK && written != ARCHIVE_WARN) {
            refused = true;
            QJPrintf("QAExtractArchive: entry \"%s\" not written: %s", original.c_str(),
                     archive_error_string(writer.get()));
            archive_read_data_skip(reader.get());
            continue;
        }
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF) break;
            if (read != ARCHIVE_OK && read != ARCHIVE_WARN) return QF_ArchiveUnreadable;
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) return QF_CreationError;
        }
        if (const int finished = archive_write_finish_entry(writer.get());
            finished != ARCHIVE_OK && finished != ARCHIVE_WARN) {
            return QF_CreationError;
        }
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return QF_CreationError;
    return refused ? QF_ArchiveEntryRefused : NoError;
}
