// The archive reader of the stand-in runtime: unpacks a zip archive (untrusted
// input) into a folder, whole or not at all. Only files and folders with
// relative paths of portable names that stay below the folder are taken;
// links and every other kind of entry fail the archive. Files are written
// under a temporary name and renamed once complete; on any failure everything
// made so far is removed.
#include "host/archive.hpp"

#include "host/diagnostics.hpp"
#include "portable_name.hpp"
#include "sim/control.hpp"
#include "utf.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <locale.h>
#include <unistd.h>
#endif

namespace stdfs = std::filesystem;

namespace {

constexpr std::uint64_t expansion_factor = 64;
constexpr std::uint64_t largest_unpacked = std::uint64_t{16} << 30;
// Left free on the disk after the extraction.
constexpr std::uint64_t free_space_margin = std::uint64_t{64} << 20;

// The test control that ends the process midway through an extraction.
std::size_t stop_after_files = 0;
std::size_t files_written = 0;

struct ReaderClose {
    void operator()(archive* a) const noexcept { archive_read_free(a); }
};

#ifdef _WIN32

// On Windows the archive library keeps entry names wide; its UTF-8 form goes
// through the C locale there and fails beyond U+00FF, so the wide form is
// taken. A name that was not UTF-8 in the archive comes with a warning and
// replacement characters.
class Utf8Names {};

std::optional<std::string> entry_name(archive_entry* entry, int header)
{
    const wchar_t* wide = archive_entry_pathname_w(entry);
    if (wide == nullptr) return std::nullopt;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(wide), std::char_traits<wchar_t>::length(wide));
    if (header == ARCHIVE_WARN && text.find(u'\uFFFD') != std::u16string_view::npos) return std::nullopt;
    return sim::utf::to_utf8(text);
}

// A new file for writing, never one that exists; binary, so no byte changes.
int create_new_file(const stdfs::path& path)
{
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int open_archive(archive* reader, const stdfs::path& file)
{
    return archive_read_open_filename_w(reader, file.c_str(), 64 * 1024);
}

#else

int create_new_file(const stdfs::path& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644); }

int open_archive(archive* reader, const stdfs::path& file)
{
    return archive_read_open_filename(reader, file.c_str(), 64 * 1024);
}

std::optional<std::string> entry_name(archive_entry* entry, int /*header*/)
{
    const char* utf8 = archive_entry_pathname_utf8(entry);
    if (utf8 == nullptr) return std::nullopt;
    return std::string(utf8);
}

// Entry names come as UTF-8 whatever the process locale is: the archive
// library converts names through the current locale of the thread.
class Utf8Names {
public:
    Utf8Names() noexcept
    {
        utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(utf8_);
    }
    ~Utf8Names()
    {
        if (utf8_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(utf8_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_ = static_cast<locale_t>(nullptr);
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

#endif

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }
    bool close() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

bool is_separator(char c) noexcept { return c == '/' || c == '\\'; }

// The path's components, "." and empty ones dropped; false when the path is
// absolute ("/", "\\") or a component is not a portable name: "..", a drive
// ("C:" anywhere, which would replace the path joined so far on Windows),
// trailing dots and spaces, device names.
bool relative_components(std::string_view path, std::vector<std::string_view>& parts)
{
    parts.clear();
    if (path.empty() || is_separator(path.front())) return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end])) ++end;
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!sim::names::is_portable_name(part)) return false;
            parts.push_back(part);
        }
        start = end + 1;
    }
    return true;
}

// Whether the compression of the entry just read is one the reader takes on
// every platform (stored or deflate); the zip reader names it in the format
// name, "ZIP 2.0 (deflation)".
bool is_portable_method(archive* reader)
{
    const char* format = archive_format_name(reader);
    const std::string_view name = format != nullptr ? format : "";
    return name.ends_with("(deflation)") || name.ends_with("(uncompressed)");
}

// The bytes one archive may write into `top`.
std::uint64_t ceiling_for(const stdfs::path& archive_file, const stdfs::path& top)
{
    std::error_code error;
    const std::uintmax_t archive_size = stdfs::file_size(archive_file, error);
    if (error) return 0;
    std::uint64_t ceiling = largest_unpacked;
    if (archive_size < largest_unpacked / expansion_factor) ceiling = std::min(ceiling, archive_size * expansion_factor);
    std::uint64_t available = 0;
    if (const std::optional<std::uint64_t> set = sim::fs::free_space()) {
        available = *set;
    } else {
        const stdfs::space_info space = stdfs::space(top, error);
        if (error) return 0;
        available = space.available;
    }
    return available > free_space_margin ? std::min(ceiling, available - free_space_margin) : 0;
}

// One extraction: what it made, so that a failure can take it all back.
class Extraction {
public:
    Extraction(archive* reader, stdfs::path top, std::uint64_t ceiling)
        : reader_(reader), top_(std::move(top)), ceiling_(ceiling)
    {
    }
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;
    ~Extraction()
    {
        if (!complete_) remove_made();
    }

    host_error run();

private:
    host_error entry(archive_entry* entry, int header);
    bool lies_below_top(const stdfs::path& path) const;
    host_error folders(const std::vector<std::string_view>& parts, std::size_t count);
    host_error file(archive_entry* entry, const stdfs::path& destination);
    host_error copy_data(int fd, std::uint64_t declared);
    void remove_made() noexcept;

    archive* reader_;
    stdfs::path top_;
    std::uint64_t ceiling_;
    std::uint64_t written_ = 0;
    std::vector<stdfs::path> made_;    // in the order made
    std::size_t temporaries_ = 0;
    bool complete_ = false;
};

host_error refused(std::string_view name, const char* why, host_error answer = QF_ArchiveEntryRefused)
{
    QJPrintf("QAExtractArchive: entry \"%.*s\" refused: %s", static_cast<int>(name.size()), name.data(), why);
    return answer;
}

host_error Extraction::run()
{
    for (;;) {
        archive_entry* next = nullptr;
        const int header = archive_read_next_header(reader_, &next);
        if (header == ARCHIVE_EOF) break;
        // A warning of the header is about its name, checked below.
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN) {
            QJPrintf("QAExtractArchive: %s", archive_error_string(reader_));
            return QF_ArchiveUnreadable;
        }
        if (const host_error failed = entry(next, header); failed != NoError) return failed;
    }
    complete_ = true;
    return NoError;
}

host_error Extraction::entry(archive_entry* entry, int header)
{
    const std::optional<std::string> utf8 = entry_name(entry, header);
    if (!utf8) {
        QJPrintf("QAExtractArchive: an entry name is not UTF-8");
        return QF_ArchiveNameUnreadable;
    }
    const std::string_view name(*utf8);
    std::vector<std::string_view> parts;
    if (!relative_components(name, parts) || parts.empty()) {
        return refused(name, "it would lead outside the folder, or a part of it is not a name Windows keeps");
    }
    const mode_t type = archive_entry_filetype(entry);
    if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr) return refused(name, "it is a link");
    if (type != AE_IFDIR && type != AE_IFREG) return refused(name, "it is neither a file nor a folder", QF_ArchiveEntryKind);
    if (archive_entry_is_encrypted(entry) != 0) return refused(name, "it is encrypted", QF_ArchiveEncrypted);
    stdfs::path destination = top_;
    for (const std::string_view part : parts) destination /= sim::utf::native_path(part);
    // Every part is a plain name, so this holds by construction; it is checked
    // all the same before anything is made.
    if (!lies_below_top(destination)) return refused(name, "it would lead outside the folder");
    if (type == AE_IFDIR) return folders(parts, parts.size());
    if (!is_portable_method(reader_)) {
        return refused(name, "it is compressed with a method other than deflate", QF_ArchiveMethodUnsupported);
    }
    if (const host_error failed = folders(parts, parts.size() - 1); failed != NoError) return failed;
    return file(entry, destination);
}

bool Extraction::lies_below_top(const stdfs::path& path) const
{
    if (path.root_name() != top_.root_name() || path.root_directory() != top_.root_directory()) return false;
    const stdfs::path relative = path.lexically_normal().lexically_relative(top_.lexically_normal());
    return !relative.empty() && !relative.is_absolute() && *relative.begin() != "..";
}

// Makes the first `count` components as folders below the top; an existing
// entry on the way must be a real folder (a link is not followed).
host_error Extraction::folders(const std::vector<std::string_view>& parts, std::size_t count)
{
    stdfs::path folder = top_;
    for (std::size_t i = 0; i < count; ++i) {
        folder /= sim::utf::native_path(parts[i]);
        std::error_code error;
        const stdfs::file_status status = stdfs::symlink_status(folder, error);
        if (stdfs::is_directory(status)) continue;
        if (stdfs::exists(status) || !stdfs::create_directory(folder, error) || error) {
            QJPrintf("QAExtractArchive: folder \"%s\" cannot be made", sim::utf::utf8_of(folder).c_str());
            return QF_CreationError;
        }
        made_.push_back(folder);
    }
    return NoError;
}

host_error Extraction::file(archive_entry* entry, const stdfs::path& destination)
{
    std::error_code error;
    if (stdfs::is_directory(stdfs::symlink_status(destination, error))) return QF_CreationError;
    const std::uint64_t declared = archive_entry_size_is_set(entry) != 0
                                       ? static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0))
                                       : 0;
    if (declared > ceiling_ - written_) return QF_ArchiveTooLarge;

    // A name of our own beside the destination, made new (never an entry that
    // exists, a link included).
    stdfs::path temporary;
    int fd = -1;
    while (fd < 0) {
        temporary = destination.parent_path() / (".unpacking-" + std::to_string(++temporaries_));
        fd = create_new_file(temporary);
        if (fd < 0 && errno != EEXIST) return QF_CreationError;
    }
    made_.push_back(temporary);
    Descriptor out(fd);
    if (const host_error failed = copy_data(out.get(), declared); failed != NoError) return failed;
    if (!out.close()) return QF_CreationError;
    stdfs::rename(temporary, destination, error);
    if (error) return QF_CreationError;
    made_.back() = destination;
    if (stop_after_files != 0 && ++files_written == stop_after_files) std::_Exit(sim::archive::stopped_exit_code);
    return NoError;
}

// The entry's data in order; a short entry, a checksum mismatch (a warning of
// the library) or bytes past the ceiling fail.
host_error Extraction::copy_data(int fd, std::uint64_t declared)
{
    std::uint64_t position = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader_, &block, &size, &offset);
        if (read == ARCHIVE_EOF) break;
        if (read != ARCHIVE_OK || offset < 0 || static_cast<std::uint64_t>(offset) != position) {
            QJPrintf("QAExtractArchive: %s", read != ARCHIVE_OK ? archive_error_string(reader_) : "data out of order");
            return QF_ArchiveUnreadable;
        }
        if (size > ceiling_ - written_) return QF_ArchiveTooLarge;
        const char* bytes = static_cast<const char*>(block);
        for (std::size_t done = 0; done < size;) {
            const ssize_t put = ::write(fd, bytes + done, size - done);
            if (put <= 0) return QF_CreationError;
            done += static_cast<std::size_t>(put);
        }
        written_ += size;
        position += size;
    }
    if (declared != 0 && position != declared) return QF_ArchiveUnreadable;
    return NoError;
}

void Extraction::remove_made() noexcept
{
    std::error_code error;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) stdfs::remove(*it, error);
    made_.clear();
}

} // namespace

namespace sim::archive {

void stop_after(std::size_t files) noexcept
{
    stop_after_files = files;
    files_written = 0;
}

} // namespace sim::archive

host_error QAExtractArchive(const QF::Location& archive_location, const QF::Location& target_folder)
{
    try {
        QZ::UniString text;
        if (archive_location.ToPath(&text) != NoError) return QF_BadLocation;
        const stdfs::path source = sim::utf::native_path(sim::utf::to_utf8(text.View()));
        if (target_folder.ToPath(&text) != NoError) return QF_BadLocation;
        std::error_code error;
        if (!stdfs::exists(source, error)) return QF_FileNotFound;
        // Links above the folder are the user's own; the folder itself must be
        // a real one.
        stdfs::path target = sim::utf::native_path(sim::utf::to_utf8(text.View()));
        if (!target.has_filename()) target = target.parent_path();    // a trailing separator would follow a link
        if (!stdfs::is_directory(stdfs::symlink_status(target, error))) return QF_FolderNotFound;
        const stdfs::path top = stdfs::canonical(target.parent_path(), error) / target.filename();
        if (error) return QF_FolderNotFound;

        [[maybe_unused]] const Utf8Names names;
        std::unique_ptr<archive, ReaderClose> reader(archive_read_new());
        if (!reader) return APIERR_MEMFULL;
        // The central directory is the archive's own list of what it holds:
        // an archive without it (cut short) is not read at all.
        archive_read_support_format_zip_seekable(reader.get());
        // Names are read as UTF-8 on every system (not in the DOS code page
        // when an entry lacks the UTF-8 mark), so that a name that is not
        // UTF-8 is refused alike everywhere.
        archive_read_set_format_option(reader.get(), "zip", "hdrcharset", "UTF-8");
        if (open_archive(reader.get(), source) != ARCHIVE_OK) {
            return QF_ArchiveUnreadable;
        }
        Extraction extraction(reader.get(), top, ceiling_for(source, top));
        return extraction.run();
    } catch (...) {
        // Out of memory while building paths: the extraction has taken back
        // what it made.
        return APIERR_MEMFULL;
    }
}
