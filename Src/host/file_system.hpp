// The host's file-system library: locations, names, files, folders, the file
// system with its special locations, the tree enumerator and file types.
// Every call answers a host error code (file-system codes of error_codes.hpp).
#pragma once

#include "host/error_codes.hpp"
#include "host/uni_string.hpp"

#include <cstdint>

namespace QF {

// Starts and ends the library around each command.
host_error Init(bool use_defaults, const QZ::UniString& log_name, std::int32_t log_level);
host_error End();

class Name {
public:
    Name() = default;
    explicit Name(const QZ::UniString& text) : text_(text) {}
    const QZ::UniString& ToString() const noexcept { return text_; }
    bool IsEmpty() const noexcept { return text_.IsEmpty(); }

private:
    QZ::UniString text_;
};

class Location {
public:
    Location() = default;
    // A location from a path text; an empty text gives an empty location.
    explicit Location(const QZ::UniString& path);

    host_error GetStatus() const noexcept { return status_; }
    bool IsEmpty() const noexcept;
    bool IsLegalInNativeFileSystem() const;
    host_error AppendToLocal(const Name& name);
    host_error DeleteLastLocalName();
    host_error GetLastLocalName(Name* name) const;
    host_error ToDisplayText(QZ::UniString* text) const;
    host_error ToPath(QZ::UniString* path) const;
    void Clear() noexcept;
    friend bool operator==(const Location& a, const Location& b) noexcept { return a.path_ == b.path_; }

private:
    QZ::UniString path_;
    host_error status_ = NoError;
};

class File {
public:
    // Not-found treatment: 0 the file must exist, 1 it is created on opening.
    enum OnNotFound : std::int32_t { Fail = 0, Create = 1 };
    // Open modes: 0 read, 2 write (an older content is cut).
    enum OpenMode : std::int32_t { ReadMode = 0, WriteMode = 2 };

    File(const Location& location, std::int32_t on_not_found);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    host_error GetStatus() const noexcept { return status_; }
    host_error GetDataLength(std::uint64_t* length) const;
    host_error Open(std::int32_t open_mode, std::int32_t access_denied_treatment);
    host_error ReadBin(char* destination, std::uint64_t count, std::uint64_t* read);
    host_error WriteBin(const char* source, std::uint64_t count, std::uint64_t* written);
    host_error Close();
    bool IsOpen() const noexcept { return handle_ != nullptr; }

private:
    Location location_;
    std::int32_t on_not_found_ = Fail;
    host_error status_ = NoError;
    void* handle_ = nullptr;
};

class Folder {
public:
    explicit Folder(const Location& location);
    // NoError when the folder exists.
    host_error GetStatus() const noexcept { return status_; }
    const Location& GetLocation() const noexcept { return location_; }
    host_error CreateFolder(const Name& name, std::int32_t access_denied_treatment);
    // Deletes a file or (with its whole content) a sub-folder.
    host_error Delete(const Name& name);
    bool IsWritable() const;

private:
    Location location_;
    host_error status_ = NoError;
};

// Calls its overrides back for every entry of one folder (not of its
// sub-folders). An answer true from a callback stops the walk.
class TreeEnumerator {
public:
    explicit TreeEnumerator(const Folder& folder) : folder_(folder.GetLocation()) {}
    virtual ~TreeEnumerator() = default;

    virtual bool EntryFound(const Name& name, bool is_folder);
    virtual bool file_entry_found(const Name& name);
    virtual bool folder_entry_found(const Name& name);
    virtual bool LinkFound(const Name& name);
    virtual bool FolderEntered(const Name& name);
    virtual bool FolderExited(const Name& name);
    virtual host_error Do();

protected:
    Location folder_;
};

class FileSystem {
public:
    // Special locations: the common documents folder, and the parent of the
    // default import folder.
    enum Special : std::int32_t { CommonDocuments = 9, ImportParent = 13 };

    host_error GetSpecialLocation(std::int32_t which, Location* location) const;
    // Creates the folder (and missing parents); NoError when it exists already.
    host_error CreateFolder(const Location& location) const;
    host_error CreateFolder(const Location& location, std::int32_t access_denied_treatment) const;
    host_error Move(const Location& from, const Location& to, std::int32_t data_safety) const;
    host_error Copy(const Location& from, const Location& to) const;
};

extern FileSystem& fileSystem;

} // namespace QF

// File types for file dialogs.
namespace QM {

using FileTypeId = std::int32_t;
constexpr FileTypeId UnknownType = 0;

struct FileType {
    QZ::UniString description;
    QZ::UniString extension;
};

class FileTypeManager {
public:
    explicit FileTypeManager(const char* name);
    ~FileTypeManager();
    FileTypeManager(const FileTypeManager&) = delete;
    FileTypeManager& operator=(const FileTypeManager&) = delete;

    // The type's id within the root group, or UnknownType.
    FileTypeId SearchForType(const FileType& type) const;
    FileTypeId AddType(const FileType& type);
    const FileType* GetType(FileTypeId id) const;

private:
    QZ::HostString name_;
    QZ::Array<FileType> types_;
};

} // namespace QM
