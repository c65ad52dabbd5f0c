// File types for file dialogs: a list of (description, extension) whose ids
// count from 1 in the order the types were added.
#include "host/file_system.hpp"

namespace QM {

FileTypeManager::FileTypeManager(const char* name) : name_(name == nullptr ? "" : name) {}

FileTypeManager::~FileTypeManager() = default;

FileTypeId FileTypeManager::SearchForType(const FileType& type) const
{
    for (std::size_t i = 0; i < types_.GetSize(); ++i) {
        if (types_[i].extension.Compare(type.extension, 1) == 0) return static_cast<FileTypeId>(i + 1);
    }
    return UnknownType;
}

FileTypeId FileTypeManager::AddType(const FileType& type)
{
    if (const FileTypeId known = SearchForType(type); known != UnknownType) return known;
    types_.Push(type);
    return static_cast<FileTypeId>(types_.GetSize());
}

const FileType* FileTypeManager::GetType(FileTypeId id) const
{
    if (id < 1 || static_cast<std::size_t>(id) > types_.GetSize()) return nullptr;
    return &types_[static_cast<std::size_t>(id) - 1];
}

} // namespace QM
