// The environment requests on the project: the library list ('GLIB', 'SLIB',
// 'ALIB'), the library-part overwrite switch ('OWLP'), copying files into a
// folder ('CFIL') and the storeys (0x4753544F).
#include "versioned_slots.hpp"

#include "record_access.hpp"
#include "sim/control.hpp"

#include <filesystem>
#include <system_error>

namespace QUORVIK_SIM_VERSION_NS {
namespace {

namespace fs = std::filesystem;

using library_list = QZ::Array<API_LibraryInfo>;

// Replaces what the caller's list held. The second parameter is optional and receives the store's
// plugin_library number as a 32-bit integer.
host_error get_libraries(const HostSession& session, void* first, void* second)
{
    if (first == nullptr) return APIERR_BADPARS;
    auto& list = *static_cast<library_list*>(first);
    const LibraryStore& store = session.model().libraries();
    list.Clear();
    for (const library_entry& library : store.libraries()) {
        API_LibraryInfo info{};
        info.location = QF::Location(QZ::UniString(sim::paths::utf8(library.folder), CC_UTF8));
        info.kind = library.kind;
#if QUORVIK_HOST_VERSION >= 25
        info.name = QZ::UniString(library.name, CC_UTF8);
#endif
        list.Push(std::move(info));
    }
    if (second != nullptr) *static_cast<std::int32_t*>(second) = store.plugin_library();
    return NoError;
}

// Converts the entire list before handing it to the store, so one location without a usable path
// refuses the request and leaves the present libraries in place.
host_error set_libraries(HostSession& session, const void* first)
{
    if (first == nullptr) return APIERR_BADPARS;
    const auto& list = *static_cast<const library_list*>(first);
    std::vector<library_entry> libraries;
    for (const API_LibraryInfo& info : list) {
        const std::optional<fs::path> path = location_path(&info.location);
        if (!path) return APIERR_BADPARS;
        library_entry library;
        library.folder = *path;
        library.kind = info.kind;
#if QUORVIK_HOST_VERSION >= 25
        const QZ::HostString name = info.name.ToCStr(CC_UTF8);
        library.name = std::string(name.data(), name.size());
#endif
        // Falls back to the folder's last path part. Before host 25 the name is not read from the
        // record, so this applies to each library there.
        if (library.name.empty()) library.name = sim::paths::utf8(path->filename());
        libraries.push_back(std::move(library));
    }
    return session.model().libraries().set_libraries(std::move(libraries));
}

host_error add_library(HostSession& session, const void* first)
{
    const std::optional<fs::path> path = location_path(static_cast<const QF::Location*>(first));
    if (!path) return APIERR_BADPARS;
    return session.model().libraries().add_library(*path);
}

// Each file into the folder under its own name; a file of that name is
// replaced only when asked. Stops at the first file that cannot be copied.
host_error copy_files(const void* first, const void* second, const void* third)
{
    const std::optional<fs::path> folder = location_path(static_cast<const QF::Location*>(first));
    if (!folder || second == nullptr) return APIERR_BADPARS;
    // A missing third parameter means no overwriting.
    const bool overwrite = third != nullptr && *static_cast<const bool*>(third);
    std::error_code ec;
    if (!fs::is_directory(*folder, ec)) return QF_FolderNotFound;
    for (const QF::Location& file : *static_cast<const QZ::Array<QF::Location>*>(second)) {
        const std::optional<fs::path> source = location_path(&file);
        // Sources are checked one at a time within the loop, so files copied before a bad one stay
        // in the folder.
        if (!source || !fs::is_regular_file(*source, ec)) return QF_FileNotFound;
        const fs::path target = *folder / source->filename();
        if (fs::exists(target, ec) && !overwrite) return APIERR_NAMEALREADYUSED;
        // The overwrite option can be passed in both cases, since an existing target without
        // permission has already returned above.
        fs::copy_file(*source, target, fs::copy_options::overwrite_existing, ec);
        if (ec) return QF_CreationError;
    }
    return NoError;
}

// Accepts only a null or zero second parameter; another value is refused as a bad parameter.
host_error get_storeys(const HostSession& session, void* first, const void* second)
{
    if (first == nullptr) return APIERR_BADPARS;
    if (second != nullptr && *static_cast<const std::int32_t*>(second) != 0) return APIERR_BADPARS;
    auto& list = *static_cast<host_storey_list*>(first);
    const std::vector<storey_entry>& storeys = session.model().storeys();
    // Holds the new handle until release below passes it to the caller's list, after the records
    // are filled.
    handle_in_making records(new_handle_of<host_storey_record>(storeys.size()));
    if (records.get() == nullptr) return APIERR_MEMFULL;
    // A handle points to a pointer to its data, hence the second dereference.
    auto* out = reinterpret_cast<host_storey_record*>(*records.get());
    for (std::size_t k = 0; k < storeys.size(); ++k) {
        out[k].index = storeys[k].index;
        out[k].level = storeys[k].level;
#if QUORVIK_HOST_VERSION >= 25
        out[k].height = storeys[k].height;
#endif
        // The name goes into a fixed-size field, so its element count is passed along.
        set_field_text(out[k].name, std::size(out[k].name), storeys[k].name);
    }
    // The model keeps storeys in rising order and never empty after seed or load, so the front
    // entry has the lowest index.
    list.first = storeys.front().index;
    // The model keeps a position, the caller gets an index: with storeys -1, 0, 1 and position 1
    // the answer is 0.
    list.current = storeys[session.model().current_storey()].index;
    list.storeys = records.release();
    return NoError;
}

} // namespace

// An empty answer means the code is none of these requests, which differs from an error: a known
// request with bad parameters still returns a host_error.
std::optional<host_error> project_request(HostSession& session, std::uint32_t code, void* first, void* second,
                                          void* third)
{
    switch (code) {
    case host_request::GetLibraries:
        return get_libraries(session, first, second);
    case host_request::SetLibraries:
        return set_libraries(session, first);
    case host_request::AddLibrary:
        return add_library(session, first);
    case host_request::LibPartOverwrite:
        // The switch is read through the pointer, so null is refused first.
        if (first == nullptr) return APIERR_BADPARS;
        session.model().libraries().set_overwrite(*static_cast<const bool*>(first));
        return NoError;
    case host_request::CopyFiles:
        return copy_files(first, second, third);
    case host_request::Storeys:
        return get_storeys(session, first, second);
    default:
        return std::nullopt;
    }
}

} // namespace QUORVIK_SIM_VERSION_NS
