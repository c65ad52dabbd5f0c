#include "fake_host.hpp"

#include "host/attribute_records.hpp"
#include "host/host_version.hpp"
#include "host/library_records.hpp"
#include "host/memory_handles.hpp"
#include "sim/control.hpp"
#include "host/uni_string.hpp"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

namespace fake_host {

namespace {

// Counts the call, then looks for a rule set by fail_slot. The count goes up even without a rule,
// so a rule set later still refers to calls since the reset. With from_call 2 the first call
// passes and the second and all later ones fail. The code is written only on failure.
bool failing(host_slot slot, host_error& code)
{
    const int call = ++host().calls[slot];
    const auto rule = host().failures.find(slot);
    if (rule == host().failures.end() || call < rule->second.from_call) return false;
    code = rule->second.code;
    return true;
}

host_error menu_register(std::int16_t menu, std::int16_t prompt, std::int32_t value, std::int32_t flags)
{
    // A refused registration leaves no entry in menus, so the list holds just the menus the
    // plug-in was told it has.
    if (host_error code = 0; failing(host_slot::menu_register, code)) return code;
    host().menus.push_back({menu, prompt, value, flags});
    return NoError;
}

host_error handler_install(void* token, std::int16_t menu, MenuCommandHandler_fn handler)
{
    // The token is noted before the failure check, so a test can look at it even when the install
    // is refused.
    host().token_seen = token;
    if (host_error code = 0; failing(host_slot::menu_handler_install, code)) return code;
    // A second install for the same menu replaces the first handler.
    host().handlers[menu] = handler;
    return NoError;
}

host_error report_write(void*, std::int32_t, const QZ::UniString* format, ...)
{
    // The record takes no host memory, so that a report made while the host's
    // memory fails is still seen. The plug-in's formats are ASCII.
    std::string format_text;
    // Units beyond ASCII become '?', one for each UTF-16 unit, so the format stays a plain byte
    // string for vsnprintf.
    for (const char16_t unit : format->View()) format_text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    char text[8192] = {};
    va_list args;
    va_start(args, format);
    // The arguments are read by the rules of the C library's printf and must match the format
    // accordingly. A text longer than 8191 characters is cut to fit.
    std::vsnprintf(text, sizeof text, format_text.c_str(), args);
    va_end(args);
    host().reports.emplace_back(text);
    return NoError;
}

// Copies the path out as UTF-8, so that the records keep it after the plug-in's location is gone.
std::string path_of(const QF::Location& location)
{
    QZ::UniString path;
    location.ToPath(&path);
    return std::string(path.ToCStr(CC_UTF8).c_str());
}

// Serves the six request codes that env_request passes on. The three pointers mean something
// different for each code and are cast without a check, so a new code needs its own branch before
// the end, where whatever remains is taken for LibPartOverwrite.
host_error library_request(std::uint32_t code, void* first, void* second, void* third)
{
    project& p = made();
    if (code == host_request::GetLibraries) {
        auto* list = static_cast<QZ::Array<API_LibraryInfo>*>(first);
        for (std::size_t i = 0; i < p.libraries.size(); ++i) {
            const std::string& path = p.libraries[i];
            API_LibraryInfo info{};
            // Libraries beyond the end of library_kinds count as local: with three libraries and
            // one kind given, the second and third are Local.
            info.kind = i < p.library_kinds.size() ? p.library_kinds[i] : host_library_kind::Local;
            info.location = QF::Location(QZ::UniString(path.c_str(), CC_UTF8));
            list->Push(info);
        }
        // The index is optional, and a caller that does not want it passes null.
        if (second != nullptr) *static_cast<std::int32_t*>(second) = p.library_index;
        return NoError;
    }
    if (code == host_request::SetLibraries) {
        // The new list is recorded for the test but does not replace p.libraries, so a later
        // GetLibraries still answers the old one.
        std::vector<library_set> list;
        for (const API_LibraryInfo& info : *static_cast<const QZ::Array<API_LibraryInfo>*>(first))
            list.push_back({path_of(info.location), info.kind});
        p.libraries_set.push_back(list);
        return NoError;
    }
    if (code == host_request::CopyFiles) {
        files_copied copy;
        copy.folder = path_of(*static_cast<const QF::Location*>(first));
        for (const QF::Location& file : *static_cast<const QZ::Array<QF::Location>*>(second))
            copy.files.push_back(path_of(file));
        copy.overwrite = *static_cast<const bool*>(third);
        // A file that cannot be copied (no such folder, say) fails the request.
        bool copied = true;
        // Without this switch the request is recorded and the disk is left alone, which lets tests
        // use paths that do not exist.
        if (p.copy_files_really) {
            for (const std::string& file : copy.files) {
                std::error_code error;
                // The error_code form reports a failure without throwing. The loop goes on after
                // one, so the remaining files are still copied.
                std::filesystem::copy_file(file, std::filesystem::path(copy.folder) / std::filesystem::path(file).filename(),
                                           std::filesystem::copy_options::overwrite_existing, error);
                if (error) copied = false;
            }
        }
        p.copies.push_back(copy);
        // A real copy that failed takes precedence over the prepared answer. The request has been
        // recorded either way.
        return copied ? p.copy_answer : APIERR_GENERAL;
    }
    if (code == host_request::Storeys) {
        auto* list = static_cast<host_storey_list*>(first);
        list->first = p.first_storey;
        list->current = p.current_storey;
        list->storeys = QWAllocateHandle(std::int64_t(p.storey_levels.size() * sizeof(host_storey_record)),
                                         QW_ClearHandle, 0);
        if (list->storeys == nullptr) return APIERR_MEMFULL;
        auto* storeys = reinterpret_cast<host_storey_record*>(*list->storeys);
        for (std::size_t i = 0; i < p.storey_levels.size(); ++i) {
            // Storeys are numbered upwards from the first one: with first_storey -1 and three
            // levels the indexes are -1, 0 and 1.
            storeys[i].index = static_cast<std::int16_t>(p.first_storey + std::int16_t(i));
            storeys[i].level = p.storey_levels[i];
        }
        return NoError;
    }
    if (code == host_request::AddLibrary) {
        const std::string path = path_of(*static_cast<const QF::Location*>(first));
        p.libraries_added.push_back(path);
        // An added folder is linked to the project, not one of its own.
        p.library_kinds.resize(p.libraries.size(), host_library_kind::Local);
        // The resize before this evens the kinds out with the libraries, so that the new kind
        // lands at the index of the new library. With two libraries and no kinds the list becomes
        // Local, Local, BuiltIn.
        p.library_kinds.push_back(host_library_kind::BuiltIn);
        p.libraries.push_back(path);
        return NoError;
    }
    // Reached for LibPartOverwrite. The switch keeps its latest value, which libpart_create notes
    // for each part, and both records keep the sequence of switches.
    p.overwrite = *static_cast<const bool*>(first);
    p.overwrite_switches.push_back(p.overwrite);
    host().overwrite_switches.push_back(p.overwrite);
    return NoError;
}

host_error env_request(void*, std::uint32_t code, void* first, void* second, void* third)
{
    if (host_error error = 0; failing(host_slot::env_request, error)) return error;
    const int call = ++host().request_calls[code];
    if (const auto rule = host().request_failures.find(code);
        rule != host().request_failures.end() && call >= rule->second.from_call)
        return rule->second.code;
    if (code == host_request::GetLibraries || code == host_request::AddLibrary ||
        code == host_request::LibPartOverwrite || code == host_request::SetLibraries ||
        code == host_request::CopyFiles || code == host_request::Storeys) {
        // As the host, memory that runs out is an answer, not a throw.
        try {
            return library_request(code, first, second, third);
        } catch (const std::bad_alloc&) {
            return APIERR_MEMFULL;
        }
    }
    if (code == host_request::ApplicationInfo) {
        if (host().application_info_error != NoError) return host().application_info_error;
        static_cast<host_application_info*>(first)->language = QZ::UniString(host().language.c_str(), CC_UTF8);
        return NoError;
    }
#if QUORVIK_HOST_VERSION >= 25
    using location_record = host_geolocation_record;
    constexpr std::uint32_t get_code = host_request::GetGeoLocation;
    constexpr std::uint32_t set_code = host_request::SetGeoLocation;
    location_record& location = host().geolocation;
#else
    using location_record = host_project_location_record;
    constexpr std::uint32_t get_code = host_request::GetProjectLocation;
    constexpr std::uint32_t set_code = host_request::SetProjectLocation;
    location_record& location = host().project_location;
#endif
    if (code == get_code) {
        ++host().location_gets;
        if (host().location_get_error != NoError) return host().location_get_error;
        *static_cast<location_record*>(first) = location;
        return NoError;
    }
    if (code == set_code) {
        ++host().location_sets;
        location = *static_cast<const location_record*>(first);
        return NoError;
    }
    if (code == host_request::SetupAttributeControl) {
        host().attribute_controls.push_back(*static_cast<const host_attribute_control_record*>(first));
        return NoError;
    }
    return APIERR_NOTSUPPORTED;
}

// ---- undoable commands and elements ----

host_error call_undoable_command(void*, const QZ::UniString* title, host_undoable_body_fn body, void* context)
{
    if (host_error code = 0; failing(host_slot::call_undoable_command, code)) return code;
    project& p = made();
    // The title doubles as the mark that a command is running: element_create and attribute_create
    // refuse elements and layers while it is empty, and note it with what they make.
    p.command = title->ToCStr(CC_UTF8).c_str();
    p.commands.push_back(p.command);
    // The body's answer is handed back as it is. Nothing is undone when it fails, so elements made
    // before the failure stay in the record.
    const host_error answer = body(context);
    p.command.clear();
    return answer;
}

host_error element_type_set(void*, host_element_record* element, std::int32_t type_id)
{
    element->header.type_id = type_id;
    return NoError;
}

// Recognisable defaults, so that a test can tell a default from a value set.
constexpr host_attribute_index default_layer = 7;
// 0.25 has an exact binary form, so a test can compare it for equality.
constexpr double default_angle = 0.25;

// Sets just these fields and leaves the rest of the record as the caller had it.
host_error element_defaults_get(void*, host_element_record* element, host_element_memo*)
{
    if (host_error code = 0; failing(host_slot::element_defaults_get, code)) return code;
    element->header.layer = default_layer;
    element->object.angle = default_angle;
    element->text.angle = default_angle;
    element->object.pen = 3;
    return NoError;
}

// Copies the entries, because the plug-in frees its handles later. The number comes from the size
// in bytes: 48 bytes of double are 6 entries. A null handle gives an empty list.
template <class T>
std::vector<T> handle_entries(QWHandle handle)
{
    if (handle == nullptr) return {};
    const std::size_t count = std::size_t(QWGetHandleSize(handle)) / sizeof(T);
    const T* first = reinterpret_cast<const T*>(*handle);
    return std::vector<T>(first, first + count);
}

host_error element_create(void*, host_element_record* element, const host_element_memo* memo)
{
    if (host_error code = 0; failing(host_slot::element_create, code)) return code;
    project& p = made();
    // This check comes before a prepared answer is taken, so a call outside a command neither uses
    // one up nor appears in elements.
    if (p.command.empty()) return APIERR_NEEDSUNDOSCOPE;
    host_error answer = NoError;
    // Prepared answers are used up one per call, from the front. With NoError followed by an error
    // code the first element is made, the second refused, and every later one succeeds again.
    if (!p.create_answers.empty()) {
        answer = p.create_answers.front();
        p.create_answers.erase(p.create_answers.begin());
    }
    element_made e{};
    // The element is recorded together with its answer, so refused elements are in the list too
    // and a test must look at the answer to tell them apart.
    e.answer = answer;
    e.record = *element;
    e.command = p.command;
    e.coords = handle_entries<API_Coord>(memo->coords);
    e.contour_ends = handle_entries<std::int32_t>(memo->contour_ends);
    // -1 stands for no handle and 0 for an empty one, a difference that handle_entries would lose.
    e.arcs_bytes = memo->arcs == nullptr ? -1 : QWGetHandleSize(memo->arcs);
    if (memo->text != nullptr) {
        e.text_bytes = QWGetHandleSize(memo->text);
        // The text is taken by the size of its handle and not up to a zero byte, so a closing zero
        // that is part of the handle is kept.
        e.text.assign(*memo->text, std::size_t(e.text_bytes));
    }
    e.params = handle_entries<host_parameter_record>(memo->params);
    e.mesh_z = handle_entries<double>(memo->mesh_z);
    e.level_coords = handle_entries<host_mesh_level_coord>(memo->level_coords);
    e.level_ends = handle_entries<std::int32_t>(memo->level_ends);
    p.elements.push_back(e);
    return answer;
}

host_error element_memo_dispose(host_element_memo* memo)
{
    // Counted on every call, so that a test can compare disposals with the memos it expects to be
    // released.
    ++made().memo_disposals;
    for (QWHandle* field : {&memo->coords, &memo->contour_ends, &memo->arcs, &memo->vertex_numbers, &memo->mesh_z,
                            &memo->level_coords, &memo->level_ends,
#if QUORVIK_HOST_VERSION >= 25
                            &memo->edge_settings,
#endif
                            &memo->params, &memo->text}) {
        // Each field is cleared after its handle is killed, so disposing the same memo again finds
        // nothing left to free.
        if (*field != nullptr) QWKillHandle(*field);
        *field = nullptr;
    }
    return NoError;
}

// ---- polygon regularisation ----

template <class T>
QWHandle handle_of(const std::vector<T>& items)
{
    // A failed allocation gives null, which goes on to the caller unchanged. For an empty list
    // there is nothing to copy and the memcpy is skipped.
    QWHandle handle = QWAllocateHandle(std::int64_t(items.size() * sizeof(T)), QW_ClearHandle, 0);
    if (handle != nullptr && !items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return handle;
}

host_error geometry_request(void*, std::uint32_t code, void* first, void* second, void* third)
{
    if (host_error error = 0; failing(host_slot::geometry_request, error)) return error;
    project& p = made();
    if (code == host_request::DisposeRegularizedPolygon) {
        auto* piece = static_cast<API_RegularizedPoly*>(first);
        for (QWHandle* field : {&piece->coords, &piece->contour_ends, &piece->arcs, &piece->vertex_numbers}) {
            QWKillHandle(*field);
            *field = nullptr;
        }
        // A test can compare this count with the number of pieces it prepared, to see whether each
        // was released.
        ++p.disposed_pieces;
        return NoError;
    }
    if (code != host_request::RegularizePolygon) return APIERR_NOTSUPPORTED;
    const auto* polygon = static_cast<const API_RegularizedPoly*>(first);
    // The input is recorded before the prepared error is answered, so a test can see what was
    // asked even in a refused call.
    p.regularized.push_back(handle_entries<API_Coord>(polygon->coords));
    p.regularize_flags.push_back(polygon->allow_reorder);
    if (p.regularize_error != NoError) return p.regularize_error;
    std::vector<API_RegularizedPoly> pieces(p.pieces.size());
    for (std::size_t i = 0; i < p.pieces.size(); ++i) {
        // Coordinates and vertex numbers start with an unused entry, because the points count from
        // 1. A piece of four points gets five coordinates and the contour ends {0, 4}, where 4 is
        // the index of its last point. The vertex numbers must keep the same shift to stay in step
        // with the points.
        std::vector<API_Coord> coords{API_Coord{}};
        coords.insert(coords.end(), p.pieces[i].points.begin(), p.pieces[i].points.end());
        std::vector<std::int32_t> numbers{0};
        numbers.insert(numbers.end(), p.pieces[i].vertex_numbers.begin(), p.pieces[i].vertex_numbers.end());
        pieces[i].coords = handle_of(coords);
        pieces[i].contour_ends = handle_of(std::vector<std::int32_t>{0, std::int32_t(p.pieces[i].points.size())});
        pieces[i].arcs = handle_of(std::vector<host_polygon_arc>{});
        pieces[i].vertex_numbers = handle_of(numbers);
    }
    *static_cast<std::int32_t*>(second) = std::int32_t(pieces.size());
    *static_cast<QWHandle*>(third) = handle_of(pieces);
    // Armed only after the handles of the result exist, so the failure hits a handle that the
    // plug-in asks for afterwards, counted from here.
    if (p.fail_handle_after_regularize != 0) sim::memory::fail_nth_handle(p.fail_handle_after_regularize);
    return NoError;
}

// ---- attributes ----

host_error attribute_search(void*, host_attribute_record* attribute)
{
    if (host_error code = 0; failing(host_slot::attribute_search, code)) return code;
    project& p = made();
    if (attribute->header.kind == host_attribute_kind::Material) {
        for (const auto& material : p.materials) {
            if (std::string_view(material.record.header.name) != attribute->header.name) continue;
            attribute->header.index = material.record.header.index;
            return NoError;
        }
        return APIERR_BADNAME;
    }
    p.layer_searches.emplace_back(attribute->header.name);
    const auto found = p.layers.find(attribute->header.name);
    if (attribute->header.kind != host_attribute_kind::Layer || found == p.layers.end()) return APIERR_BADNAME;
    attribute->header.index = found->second;
    return NoError;
}

host_error attribute_get(void*, host_attribute_record* attribute)
{
    if (host_error code = 0; failing(host_slot::attribute_get, code)) return code;
    project& p = made();
    p.attribute_gets.push_back(*attribute);
    // Subtracting the index of number 0 turns the index back into the plain pen number, which is
    // the key of p.pens.
    const auto found = p.pens.find(std::int32_t(attribute->header.index) - std::int32_t(attribute_index_of(0)));
    if (attribute->header.kind != host_attribute_kind::Pen || found == p.pens.end()) return APIERR_BADINDEX;
    attribute->pen.colour = found->second;
    return NoError;
}

host_error attribute_create(void*, host_attribute_record* attribute, host_attribute_defs_record* defs)
{
    if (host_error code = 0; failing(host_slot::attribute_create, code)) return code;
    project& p = made();
    if (attribute->header.kind == host_attribute_kind::Material) {
        // As the host, a second material of one name is refused.
        for (const auto& made : p.materials)
            if (std::string_view(made.record.header.name) == attribute->header.name) return APIERR_ATTREXIST;
        const QF::Location* image = attribute->material.texture.image;
        attribute->header.index = p.next_material_index++;
        p.materials.push_back({*attribute, image == nullptr ? std::string() : path_of(*image), defs != nullptr,
                               p.command});
        return NoError;
    }
    if (p.command.empty()) return APIERR_NEEDSUNDOSCOPE;
    if (p.layers.count(attribute->header.name) != 0) return APIERR_ATTREXIST;
    attribute->header.index = p.next_layer_index++;
    p.layers[attribute->header.name] = attribute->header.index;
    p.layers_created.push_back({attribute->header.name, attribute->header.index, p.command});
    return NoError;
}

host_error attribute_index_make(void*, std::int32_t number, host_attribute_index* index)
{
    *index = attribute_index_of(number);
    return NoError;
}

// Uses the same base as attribute_get, the index of number 0.
host_error attribute_index_value(void*, host_attribute_index index, std::int32_t* number)
{
    *number = std::int32_t(index) - std::int32_t(attribute_index_of(0));
    return NoError;
}

host_error attribute_defs_dispose(host_attribute_defs_record* defs)
{
    ++made().defs_disposals;
    for (QWHandle* field : {&defs->fill_lines, &defs->material_parameters,
#if QUORVIK_HOST_VERSION >= 25
                            &defs->custom_data,
#endif
                        }) {
        // As with the element memo, cleared fields make a second disposal find nothing to free.
        if (*field != nullptr) QWKillHandle(*field);
        *field = nullptr;
    }
    return NoError;
}

// ---- library parts ----

std::string utf8_of(const char16_t* units) { return QZ::UniString(units).ToCStr(CC_UTF8).c_str(); }

// At most one part is open, and it is the last in the list, since libpart_create refuses a new one
// until the last is saved. The pointer leads into the vector and must not be kept past the next
// libpart_create.
libpart_made* open_part()
{
    project& p = made();
    return p.libparts.empty() || p.libparts.back().saved ? nullptr : &p.libparts.back();
}

host_error libpart_create(void*, host_libpart_record* part)
{
    if (host_error code = 0; failing(host_slot::libpart_create, code)) return code;
    // As the host, no part is made while another one is still open.
    if (open_part() != nullptr) return APIERR_REFUSEDCMD;
    host().libparts_created.push_back(*part);
    project& p = made();
    libpart_made made_part;
    made_part.name = utf8_of(part->name);
    if (part->location != nullptr) made_part.folder = path_of(*part->location);
    made_part.kind = part->kind;
    made_part.setting = part->setting;
    // Keeps the overwrite switch as it stood at this moment, so a test can see whether it was set
    // before the part was made.
    made_part.overwrite_on_create = p.overwrite;
    p.libparts.push_back(made_part);
    return NoError;
}

host_error libpart_section_new(const host_libpart_section_header* header)
{
    if (host_error code = 0; failing(host_slot::libpart_section_new, code)) return code;
    // Sections are kept per part when a part is being made, and in the order
    // written in any case (the script writers' tests write without a part).
    if (libpart_made* part = open_part()) part->sections.push_back({header->code, {}, false});
    host().libpart_sections.push_back({header->code, {}, false});
    // Writing and ending a section depend on this flag, which works without an open part as well.
    host().section_open = true;
    return NoError;
}

host_error libpart_section_write(std::int32_t length, const char* text)
{
    if (host_error code = 0; failing(host_slot::libpart_section_write, code)) return code;
    if (!host().section_open || host().libpart_sections.empty()) return APIERR_GENERAL;
    // As the host, the text is buffered in host memory.
    std::string written;
    try {
        const QZ::HostString buffered(text, std::size_t(length));
        written.assign(buffered.data(), buffered.size());
    } catch (const std::bad_alloc&) {
        return APIERR_MEMFULL;
    }
    if (libpart_made* part = open_part(); part != nullptr && !part->sections.empty())
        part->sections.back().writes.push_back(written);
    host().libpart_sections.back().writes.push_back(written);
    return NoError;
}

host_error libpart_section_end(void*)
{
    if (host_error code = 0; failing(host_slot::libpart_section_end, code)) return code;
    if (!host().section_open) return APIERR_GENERAL;
    if (libpart_made* part = open_part(); part != nullptr && !part->sections.empty()) part->sections.back().ended = true;
    host().libpart_sections.back().ended = true;
    host().section_open = false;
    return NoError;
}

host_error libpart_section_add(void*, const host_libpart_section_header* header, QWHandle content,
                               const QZ::UniString*)
{
    if (host_error code = 0; failing(host_slot::libpart_section_add, code)) return code;
    // As the host, parameters come as the data that params_build made.
    if (content == nullptr) return APIERR_BADPARS;
    const added_section added{header->code, QWGetHandleSize(content)};
    if (libpart_made* part = open_part()) part->added.push_back(added);
    host().sections_added.push_back(added);
    return NoError;
}

host_error libpart_params_build(void*, const host_libpart_record*, QWHandle params, double* a, double* b, void*,
                                QWHandle* data, void*)
{
    if (host_error code = 0; failing(host_slot::libpart_params_build, code)) return code;
    params_build_call call;
    call.a = *a;
    call.b = *b;
    const auto count = static_cast<std::size_t>(QWGetHandleSize(params)) / sizeof(host_parameter_record);
    const auto* records = reinterpret_cast<const host_parameter_record*>(*params);
    for (std::size_t i = 0; i < count; ++i) {
        recorded_parameter parameter{records[i], {}};
        if (records[i].array_marker == host_parameter_array::Array && records[i].value.array != nullptr) {
            const char* begin = *records[i].value.array;
            parameter.array.assign(begin, begin + QWGetHandleSize(records[i].value.array));
        }
        call.parameters.push_back(parameter);
    }
    // The part's parameter data: a copy of the list stands in for it.
    if (const host_error copied = QWHandleToHandle(params, data); copied != NoError) return copied;
    if (libpart_made* part = open_part()) part->builds.push_back(call);
    host().params_builds.push_back(call);
    return NoError;
}

host_error libpart_details_set(void*, const host_libpart_record*, QWHandle data, const host_libpart_details_record* details)
{
    if (host_error code = 0; failing(host_slot::libpart_details_set, code)) return code;
    // As the host, the details are written into the data, which grows.
    if (data == nullptr) return APIERR_BADPARS;
    const std::int64_t size = QWGetHandleSize(data);
    if (QWReallocHandle(data, size + std::int64_t(sizeof *details)) != NoError) return APIERR_MEMFULL;
    std::memcpy(*data + size, details, sizeof *details);
    if (libpart_made* part = open_part()) part->details.push_back(*details);
    host().libpart_details.push_back(*details);
    return NoError;
}

host_error libpart_save(void*, host_libpart_record* part)
{
    if (host_error code = 0; failing(host_slot::libpart_save, code)) return code;
    host().libparts_saved.push_back(*part);
    host().section_open_at_save.push_back(host().section_open);
    host().section_open = false;
    libpart_made* open = open_part();
    if (open == nullptr) return APIERR_GENERAL;
    open->saved = true;
    if (made().save_answer != NoError) return made().save_answer;
    part->index = made().next_libpart_index++;
    return NoError;
}

host_error libpart_search(void*, host_libpart_record* part)
{
    if (host_error code = 0; failing(host_slot::libpart_search, code)) return code;
    project& p = made();
    const std::string name = utf8_of(part->name);
    p.libpart_searches.push_back(name);
    // Looks in the parts the test has named. Parts saved through libpart_save are not added there.
    const auto found = p.known_libparts.find(name);
    if (found == p.known_libparts.end()) return APIERR_BADNAME;
    part->index = found->second;
    return NoError;
}

host_error libpart_register(void*, host_libpart_record* part)
{
    if (host_error code = 0; failing(host_slot::libpart_register, code)) return code;
    // A part registered without a location is recorded with an empty path.
    made().registered.push_back({part->kind, part->location == nullptr ? std::string() : path_of(*part->location)});
    return NoError;
}

host_error libpart_params_get(void*, std::int32_t index, double* a, double* b, std::int32_t* count,
                              QWHandle* params)
{
    if (host_error code = 0; failing(host_slot::libpart_params_get, code)) return code;
    // A part saved here without a list of its own has no parameters.
    static const std::vector<host_parameter_record> no_parameters;
    const auto found = made().libpart_params.find(index);
    // Indexes below the next free one were handed out by libpart_save: with next_libpart_index at
    // 3, parts 1 and 2 are accepted without a parameter list. An index that is neither in that
    // range nor listed by the test is refused.
    const bool saved = index >= 1 && index < made().next_libpart_index;
    if (found == made().libpart_params.end() && !saved) return APIERR_BADINDEX;
    const std::vector<host_parameter_record>& records = found == made().libpart_params.end() ? no_parameters : found->second;
    *params = QWAllocateHandle(std::int64_t(records.size() * sizeof(host_parameter_record)), QW_ClearHandle, 0);
    if (*params == nullptr) return APIERR_MEMFULL;
    if (!records.empty()) std::memcpy(**params, records.data(), records.size() * sizeof(host_parameter_record));
    *count = std::int32_t(records.size());
    *a = 1.0;
    *b = 1.0;
    return NoError;
}

} // namespace

// One object for the whole process, built on first use. It carries over from test to test until
// reset_table() clears it.
project& made()
{
    static project p;
    return p;
}

state& host()
{
    static state s;
    return s;
}

const void* reset_table()
{
    // Assigning in place empties the records but keeps the objects, so references from host() and
    // made() stay valid. Failure rules go too, which is why fail_slot and fail_request must come
    // after this call.
    host() = state{};
    made() = project{};
    static std::array<void*, host_build::function_table_entries> table{};
    // Slots not set below hold null. The table itself is static, so every call returns the same
    // address, and a new slot function takes effect only once it is entered here.
    table.fill(nullptr);
    table[std::size_t(host_slot::menu_register)] = reinterpret_cast<void*>(&menu_register);
    table[std::size_t(host_slot::menu_handler_install)] = reinterpret_cast<void*>(&handler_install);
    table[std::size_t(host_slot::report_write)] = reinterpret_cast<void*>(&report_write);
    table[std::size_t(host_slot::env_request)] = reinterpret_cast<void*>(&env_request);
    const auto set = [](host_slot slot, auto* function) { table[std::size_t(slot)] = reinterpret_cast<void*>(function); };
    set(host_slot::call_undoable_command, &call_undoable_command);
    set(host_slot::element_type_set, &element_type_set);
    set(host_slot::element_defaults_get, &element_defaults_get);
    set(host_slot::element_create, &element_create);
    set(host_slot::element_memo_dispose, &element_memo_dispose);
    set(host_slot::attribute_search, &attribute_search);
    set(host_slot::attribute_create, &attribute_create);
    set(host_slot::attribute_index_make, &attribute_index_make);
    set(host_slot::attribute_index_value, &attribute_index_value);
    set(host_slot::attribute_get, &attribute_get);
    set(host_slot::attribute_defs_dispose, &attribute_defs_dispose);
    set(host_slot::libpart_register, &libpart_register);
    set(host_slot::geometry_request, &geometry_request);
    set(host_slot::libpart_create, &libpart_create);
    set(host_slot::libpart_section_new, &libpart_section_new);
    set(host_slot::libpart_section_write, &libpart_section_write);
    set(host_slot::libpart_section_end, &libpart_section_end);
    set(host_slot::libpart_section_add, &libpart_section_add);
    set(host_slot::libpart_params_build, &libpart_params_build);
    set(host_slot::libpart_details_set, &libpart_details_set);
    set(host_slot::libpart_save, &libpart_save);
    set(host_slot::libpart_search, &libpart_search);
    set(host_slot::libpart_params_get, &libpart_params_get);
    return table.data();
}

// A from_call of 1 fails every call after a reset. Calls are counted from the reset and not from
// here, and a second rule for the same slot replaces the first.
void fail_slot(host_slot slot, int from_call, host_error code) { host().failures[slot] = {from_call, code}; }

void fail_request(std::uint32_t request, int from_call, host_error code)
{
    // Works for the library requests that env_request counts by code, and has no effect on other
    // codes.
    host().request_failures[request] = {from_call, code};
}

host_error pick(std::uint16_t menu_id)
{
    host_menu_params params{};
    params.menu_id = menu_id;
    // Runs the handler of the first entry whatever id is picked; the id reaches it through the
    // params. With no handler installed the answer is APIERR_GENERAL.
    const auto handler = host().handlers.begin();
    return handler == host().handlers.end() ? APIERR_GENERAL : handler->second(&params);
}

} // namespace fake_host
