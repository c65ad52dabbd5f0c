// The file-system library of the stand-in runtime over the POSIX file system.
// Paths travel as UTF-8. Nothing here throws out of a call: every failure is
// answered with a file-system error code.
#include "host/file_system.hpp"

#include "sim/control.hpp"
#include "utf.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif


namespace stdfs = std::filesystem;

namespace {

// A switch for injected failures, counting the calls of one operation. Once the count reaches
// `from`, the fault holds for later calls too, until set() gives code NoError or a new start, or
// the whole struct is replaced.
struct Fault {
    host_error code = NoError;
    std::size_t from = 0;    // call number from which the fault holds
    std::size_t calls = 0;   // calls so far

    // Counts a call and answers the injected code, or NoError.
    host_error next() noexcept
    {
        // Calls are counted even while no fault is set, so `from` can be compared with a running
        // total.
        ++calls;
        return code != NoError && calls >= from ? code : NoError;
    }
    void set(host_error c, std::size_t from_call) noexcept
    {
        code = c;
        // from_call is relative to the calls already made. With calls at 5 and from_call 1, `from`
        // becomes 6, and the next call raises the count to 6 and fails. A from_call of 0 is taken
        // as 1.
        from = calls + std::max<std::size_t>(from_call, 1);
    }
};

// What the controls in sim::fs and sim::faults set and the QF calls below read. It is one state
// for the whole process, so a test's settings stay in force until the two reset functions clear
// them.
struct FsState {
    std::map<std::int32_t, std::string> special;
    // A multiset, since a name registered twice must make two deletions fail.
    std::multiset<std::string> failing_deletes;
    std::optional<std::uint64_t> free_space;
    // Init calls that succeeded minus End calls that succeeded; End refuses to take it below 0.
    int depth = 0;
    Fault init_fault;
    Fault end_fault;
    Fault open_fault;
    Fault read_fault;
    Fault write_fault;
    Fault move_throw;
};

// Built on first use, so it is ready even for a call made while other static objects are still
// being initialized. Nothing locks it: calls from several threads must not overlap.
FsState& state() noexcept
{
    static FsState s;
    return s;
}

// The answer of ToPath is not looked at: an empty location gives an empty string here, so callers
// test IsEmpty or their own status where an empty path matters.
std::string path_of(const QF::Location& location)
{
    QZ::UniString path;
    location.ToPath(&path);
    return sim::utf::to_utf8(path.View());
}

// What the system knows of a path: absent, a folder, or a file (any other entry).
enum class entry_kind { none, folder, file };

// Links are followed: a link to a folder counts as a folder, and a link whose target is gone
// counts as none. A path that cannot be queried, for example for lack of rights on a parent, is
// none as well.
entry_kind kind_of(const std::string& path) noexcept
{
    std::error_code error;
    const stdfs::file_status status = stdfs::status(sim::utf::native_path(path), error);
    if (error || !stdfs::exists(status)) return entry_kind::none;
    return stdfs::is_directory(status) ? entry_kind::folder : entry_kind::file;
}

// `missing` is the caller's answer for a path that does not exist, since the same errno means
// different things: Open passes QF_FileNotFound for the stream it wants, but QF_CreationError when
// it was making the file.
host_error error_from_errno(int error, host_error missing) noexcept
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return missing;
    case EACCES:
    case EPERM:
    case EROFS:
        return QF_AccessDenied;
    case EISDIR:
        return QF_NotAFile;
    case EMFILE:
    case ENFILE:
        return QF_NoMoreOSFile;
    default:
        return QF_CreationError;
    }
}

// Paths as the system writes them: "/a/b" on POSIX; "C:\a\b" or
// "\\server\share\a" on Windows, where '/' separates as well and new entries
// are joined with a backslash.
#ifdef _WIN32
constexpr char16_t native_separator = u'\\';
constexpr std::u16string_view separators = u"/\\";
#else
constexpr char16_t native_separator = u'/';
constexpr std::u16string_view separators = u"/";
#endif

// Depends on the platform: a backslash is an ordinary character of a name on POSIX and a separator
// on Windows.
bool is_separator(char16_t c) noexcept { return separators.find(c) != std::u16string_view::npos; }

// The length of the path's root ("/", "C:\", "\\server\share\"), 0 when
// the path is not absolute.
std::size_t root_length(std::u16string_view path) noexcept
{
#ifdef _WIN32
    // ASCII letters only, independent of the locale.
    const auto is_letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (path.size() >= 3 && is_letter(path[0]) && path[1] == u':' && is_separator(path[2])) return 3;
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // "\\server\share": the root runs to the separator after the share.
        const std::size_t server_end = path.find_first_of(separators, 2);
        if (server_end == std::u16string_view::npos || server_end == 2) return 0;
        // For "\\server\share\a", server_end is 8 and share_end 14, so the root is the first 15
        // characters, its last separator included. Without anything after the share, the whole
        // path is the root.
        const std::size_t share_end = path.find_first_of(separators, server_end + 1);
        // Two separators in a row leave the share without a name, so the path has no root.
        if (share_end == server_end + 1) return 0;
        return share_end == std::u16string_view::npos ? path.size() : share_end + 1;
    }
    return 0;
#else
    return !path.empty() && path.front() == u'/' ? 1 : 0;
#endif
}

std::size_t last_separator(std::u16string_view path) noexcept { return path.find_last_of(separators); }

// A name is one entry of a folder: not empty, no separator, no NUL, not "." or "..".
bool is_entry_name(std::u16string_view name) noexcept
{
    // "." and ".." would name the folder itself or its parent, letting a Name reach outside the
    // folder it is appended to.
    if (name.empty() || name == u"." || name == u"..") return false;
    return name.find_first_of(separators) == std::u16string_view::npos &&
           name.find(u'\0') == std::u16string_view::npos;
}

// Matches by name alone, whatever folder the entry is in, and uses up one registration: the same
// deletion tried again goes through unless the name was registered more than once.
bool consume_failing_delete(const std::string& name)
{
    auto& failing = state().failing_deletes;
    const auto it = failing.find(name);
    if (it == failing.end()) return false;
    failing.erase(it);
    return true;
}

} // namespace

namespace QF {

host_error Init(bool /*use_defaults*/, const QZ::UniString& /*log_name*/, std::int32_t /*log_level*/)
{
    // The fault is asked first, so a failed Init leaves the depth as it was and needs no matching
    // End.
    if (const host_error injected = state().init_fault.next(); injected != NoError) return injected;
    ++state().depth;
    return NoError;
}

host_error End()
{
    if (const host_error injected = state().end_fault.next(); injected != NoError) return injected;
    // An End without a successful Init before it is an error and leaves the depth at 0.
    if (state().depth == 0) return QF_FileSystemNotInit;
    --state().depth;
    return NoError;
}

// ---- Location ----

Location::Location(const QZ::UniString& path) : path_(path)
{
    // "/a/b/" and "/a/b" are the same location; the root keeps its separator.
    std::u16string_view view = path_.View();
    // At least one character is kept, even where root_length is 0, so a path of separators alone
    // does not become empty. "/a/b/" has root 1 and shrinks from 5 characters to 4; "C:\" has root
    // 3 and stays whole.
    const std::size_t root = std::max<std::size_t>(root_length(view), 1);
    std::size_t keep = view.size();
    while (keep > root && is_separator(view[keep - 1])) --keep;
    if (keep != view.size()) path_ = path_.GetSubstring(0, keep);
}

bool Location::IsEmpty() const noexcept { return path_.IsEmpty(); }

bool Location::IsLegalInNativeFileSystem() const
{
    const std::u16string_view view = path_.View();
    // Legal means absolute and without NUL; a NUL would end the path early in system calls that
    // take C strings. Whether the entry exists is not asked.
    return root_length(view) > 0 && view.find(u'\0') == std::u16string_view::npos;
}

host_error Location::AppendToLocal(const Name& name)
{
    if (name.IsEmpty()) return QF_NameMissing;
    // The name is checked before the path is touched, so a refused name leaves the location
    // unchanged.
    if (!is_entry_name(name.ToString().View())) return QF_BadLocation;
    const std::u16string_view view = path_.View();
    // A root already ends in a separator: "/" plus "a" gives "/a", while "/a" plus "b" needs one
    // put between.
    if (view.empty() || !is_separator(view.back())) path_ += QZ::UniString(std::u16string_view(&native_separator, 1));
    path_ += name.ToString();
    return NoError;
}

host_error Location::DeleteLastLocalName()
{
    const std::u16string_view view = path_.View();
    const std::size_t root = root_length(view);
    const std::size_t separator = last_separator(view);
    // A root has no last name to take away, nor has a relative path of a single name.
    if (view.empty() || view.size() == root || separator == std::u16string_view::npos) return QF_NameMissing;
    // The cut falls at the separator but never inside the root. "/a/b" has its last separator at 2
    // and becomes "/a"; "/a" has it at 0, and the root length 1 keeps "/"; "C:\a" has it at 2 and
    // keeps the 3 characters of "C:\".
    path_ = path_.GetSubstring(0, std::max(separator, root == 0 ? std::size_t{1} : root));
    return NoError;
}

host_error Location::GetLastLocalName(Name* name) const
{
    if (name == nullptr) return QF_BadLocation;
    const std::u16string_view view = path_.View();
    if (view.empty() || view.size() == root_length(view)) {
        *name = Name();
        return QF_NameMissing;
    }
    // Without a separator the whole path is the name; otherwise the name starts one past it, so
    // "/a/b" with its separator at 2 gives "b". The constructor has dropped trailing separators,
    // which would give an empty name here.
    const std::size_t separator = last_separator(view);
    *name = Name(separator == std::u16string_view::npos ? path_ : path_.GetSubstring(separator + 1, QZ::UniString::npos));
    return NoError;
}

host_error Location::ToDisplayText(QZ::UniString* text) const { return ToPath(text); }

host_error Location::ToPath(QZ::UniString* path) const
{
    // An empty location still overwrites the caller's text with an empty one, and answers
    // QF_BadLocation so that it is not taken for a path.
    if (path == nullptr) return QF_BadLocation;
    *path = path_;
    return path_.IsEmpty() ? QF_BadLocation : NoError;
}

void Location::Clear() noexcept
{
    path_.Clear();
    status_ = NoError;
}

// ---- File ----

File::File(const Location& location, std::int32_t on_not_found) : location_(location), on_not_found_(on_not_found)
{
    // An error found here stays with the object: Open and GetDataLength answer it from then on,
    // even if the file appears later.
    if (location_.IsEmpty()) {
        status_ = QF_BadLocation;
        return;
    }
    // A file that must exist and does not: the object reports it from the start.
    if (on_not_found_ == Fail && kind_of(path_of(location_)) == entry_kind::none) status_ = QF_FileNotFound;
}

// A failed flush is lost here; a caller who must know that the written bytes arrived calls Close
// itself and checks its answer.
File::~File() { Close(); }

host_error File::GetDataLength(std::uint64_t* length) const
{
    if (length == nullptr) return QF_BadLocation;
    *length = 0;
    if (status_ != NoError) return status_;
    // Bytes written but still in the stream's buffer are not yet part of the size the file system
    // reports.
    if (handle_ != nullptr) std::fflush(static_cast<std::FILE*>(handle_));
    const stdfs::path path = sim::utf::native_path(path_of(location_));
    std::error_code error;
    const stdfs::file_status status = stdfs::status(path, error);
    if (error || !stdfs::exists(status)) return QF_FileNotFound;
    if (!stdfs::is_regular_file(status)) return QF_NotAFile;
    const std::uintmax_t size = stdfs::file_size(path, error);
    if (error) return QF_FileNotFound;
    *length = static_cast<std::uint64_t>(size);
    return NoError;
}

host_error File::Open(std::int32_t open_mode, std::int32_t /*access_denied_treatment*/)
{
    if (status_ != NoError) return status_;
    // Asked before Close, so an injected failure leaves a stream opened earlier as it is. A File
    // that already carries an error returns above and does not count as a call.
    if (const host_error injected = state().open_fault.next(); injected != NoError) return injected;
    // Opening again starts afresh; without this the old stream would leak when handle_ is
    // overwritten.
    Close();
    const std::string path = path_of(location_);
    const entry_kind kind = kind_of(path);
    const bool exists = kind != entry_kind::none;
    if (kind == entry_kind::folder) return QF_NotAFile;
    if (!exists && on_not_found_ != Create) return QF_FileNotFound;
    std::FILE* stream = nullptr;
    if (open_mode == WriteMode) {
        // "wb" empties an existing file at once, before anything is written. The binary mode keeps
        // Windows from changing line ends.
        stream = sim::utf::open_file(path, "wb");
    } else {
        // Under Create, reading a missing file succeeds on a new empty one: it is made and closed
        // here, then opened for reading below.
        if (!exists) {
            std::FILE* made = sim::utf::open_file(path, "wb");
            if (made == nullptr) return error_from_errno(errno, QF_CreationError);
            std::fclose(made);
        }
        stream = sim::utf::open_file(path, "rb");
    }
    if (stream == nullptr) return error_from_errno(errno, QF_FileNotFound);
    handle_ = stream;
    return NoError;
}

host_error File::ReadBin(char* destination, std::uint64_t count, std::uint64_t* read)
{
    if (read != nullptr) *read = 0;
    if (handle_ == nullptr) return QF_FileNotOpen;
    // A request for no bytes succeeds before the pointer is looked at, so null is accepted with
    // count 0; it does not count as a call for the injected fault either.
    if (count == 0) return NoError;
    if (destination == nullptr) return QF_IllegalPosition;
    auto* stream = static_cast<std::FILE*>(handle_);
    const std::size_t got = std::fread(destination, 1, static_cast<std::size_t>(count), stream);
    // The end of the file is no error: asking for 10 bytes when 4 are left gives NoError and a
    // count of 4, so callers must compare the count.
    if (read != nullptr) *read = got;
    // The fault comes after the read on purpose: the bytes and their count are already with the
    // caller, as sim::faults promises.
    if (const host_error injected = state().read_fault.next(); injected != NoError) return injected;
    return std::ferror(stream) != 0 ? QF_AccessDenied : NoError;
}

host_error File::WriteBin(const char* source, std::uint64_t count, std::uint64_t* written)
{
    if (written != nullptr) *written = 0;
    if (handle_ == nullptr) return QF_FileNotOpen;
    if (count == 0) return NoError;
    if (source == nullptr) return QF_IllegalPosition;
    auto* stream = static_cast<std::FILE*>(handle_);
    const std::size_t put = std::fwrite(source, 1, static_cast<std::size_t>(count), stream);
    if (written != nullptr) *written = put;
    // As in ReadBin, the bytes have gone to the stream and their count is set before the injected
    // error is answered.
    if (const host_error injected = state().write_fault.next(); injected != NoError) return injected;
    // Success means that the stream took the bytes; a full disk may show only when the buffer is
    // flushed in Close.
    return put == count ? NoError : QF_AccessDenied;
}

host_error File::Close()
{
    if (handle_ == nullptr) return NoError;
    // fclose writes out what is buffered, so a late write error is reported here.
    const int closed = std::fclose(static_cast<std::FILE*>(handle_));
    // Cleared even when fclose failed: the stream is gone either way, and a second fclose on it
    // would be undefined behaviour.
    handle_ = nullptr;
    return closed == 0 ? NoError : QF_AccessDenied;
}

// ---- Folder ----

Folder::Folder(const Location& location) : location_(location)
{
    // The folder is looked up once, at construction; the methods below rely on this status and do
    // not look again.
    if (location_.IsEmpty()) {
        status_ = QF_BadLocation;
    } else if (kind_of(path_of(location_)) != entry_kind::folder) {
        status_ = QF_FolderNotFound;
    }
}

host_error Folder::CreateFolder(const Name& name, std::int32_t /*access_denied_treatment*/)
{
    if (status_ != NoError) return status_;
    Location made = location_;
    if (const host_error appended = made.AppendToLocal(name); appended != NoError) return appended;
    const std::string path = path_of(made);
    std::error_code error;
    // create_directory answers false for a folder that already exists, so the second test turns
    // that into success, also for a link to a folder. Missing parents are not made, unlike in
    // FileSystem::CreateFolder.
    if (stdfs::create_directory(sim::utf::native_path(path), error) || kind_of(path) == entry_kind::folder) return NoError;
    // The default error condition turns a Windows system code into the errno value that
    // error_from_errno understands.
    return error_from_errno(error.default_error_condition().value(), QF_FolderNotFound);
}

host_error Folder::Delete(const Name& name)
{
    if (status_ != NoError) return status_;
    Location entry = location_;
    if (const host_error appended = entry.AppendToLocal(name); appended != NoError) return appended;
    // The injected failure comes before the entry is looked up, so it is used up and answered even
    // when no such entry exists.
    if (consume_failing_delete(sim::utf::to_utf8(name.ToString().View()))) return QF_FolderDeleteFailed;
    const stdfs::path path = sim::utf::native_path(path_of(entry));
    std::error_code error;
    // symlink_status sees the link itself, so a link whose target is gone can still be deleted.
    if (!stdfs::exists(stdfs::symlink_status(path, error))) return QF_FileNotFound;
    // remove_all does not follow links: a link inside is removed, not its target.
    stdfs::remove_all(path, error);
    return error ? QF_FolderDeleteFailed : NoError;
}

bool Folder::IsWritable() const
{
    if (status_ != NoError) return false;
#ifdef _WIN32
    return _waccess(sim::utf::native_path(path_of(location_)).c_str(), 2) == 0;
#else
    return access(path_of(location_).c_str(), W_OK) == 0;
#endif
}

// ---- TreeEnumerator ----

bool TreeEnumerator::EntryFound(const Name& name, bool is_folder)
{
    // Splits entries that are not links into folders and files. A subclass overrides this to see
    // both kinds in one place, or the two handlers to see them apart.
    return is_folder ? folder_entry_found(name) : file_entry_found(name);
}

// The defaults answer false, which means go on; true from a handler ends the enumeration.
bool TreeEnumerator::file_entry_found(const Name&) { return false; }
bool TreeEnumerator::folder_entry_found(const Name&) { return false; }
bool TreeEnumerator::LinkFound(const Name&) { return false; }
bool TreeEnumerator::FolderEntered(const Name&) { return false; }
bool TreeEnumerator::FolderExited(const Name&) { return false; }

namespace {

struct listed_entry {
    std::string name;   // UTF-8
    stdfs::file_type type;
};

#ifdef _WIN32

// The folder's entries through the wide calls on its "\\?\" form, which
// reach past the 260 characters where the standard library's walk stops (a
// project unpacked below a deep import folder).
host_error list_entries(const std::string& folder, std::vector<listed_entry>& entries)
{
    // The path is normalized first, since Windows takes a "\\?\" path literally and would not
    // resolve ".", ".." or forward slashes in it.
    std::wstring pattern = stdfs::path(sim::utf::native_path(folder)).lexically_normal().make_preferred().wstring();
    if (pattern.starts_with(L"\\\\?\\")) {
        // Already in long form.
    } else if (pattern.starts_with(L"\\\\")) {
        // A share has its own long form: "\\server\share" becomes "\\?\UNC\server\share", its two
        // leading backslashes dropped.
        pattern = L"\\\\?\\UNC\\" + pattern.substr(2);
    } else if (stdfs::path(pattern).is_absolute()) {
        pattern = L"\\\\?\\" + pattern;
    }
    if (!pattern.ends_with(L'\\')) pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return QF_FolderNotFound;
    struct SearchClose {
        HANDLE handle;
        ~SearchClose() { FindClose(handle); }
    } closer{search};
    do {
        const std::wstring_view name(found.cFileName);
        if (name == L"." || name == L"..") continue;
        const DWORD attributes = found.dwFileAttributes;
        // dwReserved0 holds the tag only when the reparse attribute is set. Symbolic links and
        // mount points count as links; entries with other tags are listed as the folders or files
        // they appear to be.
        const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                          (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
        const stdfs::file_type type = link ? stdfs::file_type::symlink
                                      : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? stdfs::file_type::directory
                                                                                     : stdfs::file_type::regular;
        entries.push_back(listed_entry{sim::utf::utf8_of(stdfs::path(std::wstring(name))), type});
    } while (FindNextFileW(search, &found));
    // FindNextFileW also answers false at the plain end of the list, so the last error tells the
    // two apart. It is read before `closer` runs FindClose, which could change it.
    return GetLastError() == ERROR_NO_MORE_FILES ? NoError : QF_TreeEnumeratorErrors;
}

#else

host_error list_entries(const std::string& folder, std::vector<listed_entry>& entries)
{
    std::error_code error;
    stdfs::directory_iterator it(sim::utf::native_path(folder), error);
    if (error) return QF_FolderNotFound;
    for (; it != stdfs::directory_iterator(); it.increment(error)) {
        if (error) return QF_TreeEnumeratorErrors;
        // Kept apart from `error`, so that one entry whose type cannot be read does not end the
        // listing; it is then reported as neither link nor folder.
        std::error_code type_error;
        const stdfs::file_status status = it->symlink_status(type_error);
        entries.push_back(listed_entry{sim::utf::utf8_of(it->path().filename()), status.type()});
    }
    // A failed increment turns the iterator into the end iterator and so leaves the loop; without
    // this check a list cut short would pass as complete.
    return error ? QF_TreeEnumeratorErrors : NoError;
}

#endif

} // namespace

// Lists the folder's own entries and does not go down into subfolders. Being stopped by a handler
// is also NoError; an error means the list could not be read, and then no handler has been called.
host_error TreeEnumerator::Do()
{
    using Entry = listed_entry;
    // The list is complete before the first handler runs, so a handler may delete or add entries
    // without disturbing the walk.
    std::vector<Entry> entries;
    try {
        if (const host_error listed = list_entries(path_of(folder_), entries); listed != NoError) return listed;
    } catch (const std::bad_alloc&) {
        // Out of memory is not an unreadable folder: the caller must be able
        // to tell the two apart.
        return APIERR_MEMFULL;
    } catch (...) {
        return QF_TreeEnumeratorErrors;
    }
    // Byte order of the UTF-8 names, so that every run lists alike.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (const Entry& entry : entries) {
        const Name name(QZ::UniString(entry.name, CC_UTF8));
        bool stop = false;
        // Links are told apart before EntryFound, so a link to a folder is never reported as a
        // folder that a caller might descend into.
        if (entry.type == stdfs::file_type::symlink) {
            stop = LinkFound(name);
        } else {
            stop = EntryFound(name, entry.type == stdfs::file_type::directory);
        }
        if (stop) break;
    }
    return NoError;
}

// ---- FileSystem ----

host_error FileSystem::GetSpecialLocation(std::int32_t which, Location* location) const
{
    if (location == nullptr) return QF_BadLocation;
    // Cleared first, so an unset special location leaves the caller with an empty location and not
    // an older path.
    location->Clear();
    const auto it = state().special.find(which);
    if (it == state().special.end()) return QF_FolderNotFound;
    *location = Location(QZ::UniString(it->second, CC_UTF8));
    return NoError;
}

host_error FileSystem::CreateFolder(const Location& location) const
{
    if (location.IsEmpty()) return QF_BadLocation;
    std::error_code error;
    const stdfs::path path = sim::utf::native_path(path_of(location));
    // Makes missing parents as well. It answers false when nothing had to be made, so `error`
    // decides and not the result.
    stdfs::create_directories(path, error);
    if (!error) return NoError;
    if (stdfs::is_directory(path, error)) return NoError;
    return error_from_errno(EACCES, QF_FolderNotFound);
}

host_error FileSystem::CreateFolder(const Location& location, std::int32_t /*access_denied_treatment*/) const
{
    return CreateFolder(location);
}

host_error FileSystem::Move(const Location& from, const Location& to, std::int32_t /*data_safety*/) const
{
    // The code set by throw_in_move is just a switch; it is never answered, and what the caller
    // sees is the exception.
    if (state().move_throw.next() != NoError) throw std::bad_alloc();
    if (from.IsEmpty() || to.IsEmpty()) return QF_BadLocation;
    const stdfs::path source = sim::utf::native_path(path_of(from));
    const stdfs::path target = sim::utf::native_path(path_of(to));
    std::error_code error;
    // The source is looked at without following links, so a link is moved as a link, even a
    // dangling one.
    if (!stdfs::exists(stdfs::symlink_status(source, error))) return QF_FileNotFound;
    // A file or folder is not moved onto an existing folder (nor into it), and
    // a folder onto no entry at all (a file, a link).
    if (stdfs::is_directory(target, error)) return QF_MoveFailed;
    // What passes here is a move to a free name, or a file or link onto an existing file or link,
    // which the rename replaces.
    if (stdfs::is_directory(stdfs::symlink_status(source, error)) && stdfs::exists(stdfs::symlink_status(target, error))) {
        return QF_MoveFailed;
    }
    stdfs::rename(source, target, error);
    if (!error) return NoError;
    if (error != std::errc::cross_device_link) return QF_MoveFailed;
    // Across file systems: copy, then remove the source only when the copy is whole.
    stdfs::copy(source, target, stdfs::copy_options::recursive | stdfs::copy_options::overwrite_existing, error);
    if (error) return QF_MoveFailed;
    // When the removal fails, the copy at the target is already whole, so QF_MoveFailed can leave
    // the entry in both places.
    stdfs::remove_all(source, error);
    return error ? QF_MoveFailed : NoError;
}

host_error FileSystem::Copy(const Location& from, const Location& to) const
{
    if (from.IsEmpty() || to.IsEmpty()) return QF_BadLocation;
    const stdfs::path source = sim::utf::native_path(path_of(from));
    std::error_code error;
    if (!stdfs::exists(source, error)) return QF_FileNotFound;
    // Files that exist at the target are overwritten, and a folder copied onto an existing folder
    // is merged with it: entries found only in the target stay.
    stdfs::copy(source, sim::utf::native_path(path_of(to)),
                stdfs::copy_options::recursive | stdfs::copy_options::overwrite_existing, error);
    return error ? QF_CreationError : NoError;
}

namespace {
FileSystem the_file_system;
}
FileSystem& fileSystem = the_file_system;

} // namespace QF

namespace sim::fs {

void set_special_location(std::int32_t which, const std::string& path) { state().special[which] = path; }
void fail_delete_of(const std::string& name) { state().failing_deletes.insert(name); }
int init_depth() noexcept { return state().depth; }
void set_free_space(std::optional<std::uint64_t> bytes) noexcept { state().free_space = bytes; }
std::optional<std::uint64_t> free_space() noexcept { return state().free_space; }

// Injected faults are not part of this; sim::faults::reset clears those, and a test that used both
// needs both.
void reset() noexcept
{
    state().special.clear();
    state().failing_deletes.clear();
    state().free_space.reset();
    state().depth = 0;
}

} // namespace sim::fs

namespace sim::faults {

void fail_fs_init(std::int32_t code, std::size_t from_call) noexcept { state().init_fault.set(code, from_call); }
void fail_fs_end(std::int32_t code, std::size_t from_call) noexcept { state().end_fault.set(code, from_call); }
void fail_file_open(std::int32_t code, std::size_t from_call) noexcept { state().open_fault.set(code, from_call); }
void fail_file_read(std::int32_t code, std::size_t from_call) noexcept { state().read_fault.set(code, from_call); }
void fail_file_write(std::int32_t code, std::size_t from_call) noexcept { state().write_fault.set(code, from_call); }
void throw_in_move(std::size_t from_call) noexcept { state().move_throw.set(APIERR_MEMFULL, from_call); }

void reset() noexcept
{
    // Replacing the struct also sets the call count back to 0, whereas switching a fault off with
    // code 0 keeps counting.
    state().init_fault = Fault{};
    state().end_fault = Fault{};
    state().open_fault = Fault{};
    state().read_fault = Fault{};
    state().write_fault = Fault{};
    state().move_throw = Fault{};
}

} // namespace sim::faults
