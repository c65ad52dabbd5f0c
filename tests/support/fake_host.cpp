#include "fake_host.hpp"

#include "host_version.hpp"
#include "library_records.hpp"
#include "memory_handles.hpp"
#include "sim/control.hpp"
#include "uni_string.hpp"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace fake_host {

namespace {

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
    if (host_error code = 0; failing(host_slot::menu_register, code)) return code;
    host().menus.push_back({menu, prompt, value, flags});
    return NoError;
}

host_error handler_install(void* token, std::int16_t menu, MenuCommandHandler_fn handler)
{
    host().token_seen = token;
    if (host_error code = 0; failing(host_slot::menu_handler_install, code)) return code;
    host().handlers[menu] = handler;
    return NoError;
}

host_error report_write(void*, std::int32_t, const QZ::UniString* format, ...)
{
    char text[8192] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format->ToCStr(CC_UTF8).c_str(), args);
    va_end(args);
    host().reports.emplace_back(text);
    return NoError;
}

host_error env_request(void*, std::uint32_t code, void* first, void*)
{
    if (host_error error = 0; failing(host_slot::env_request, error)) return error;
    if (code == host_request::ApplicationInfo) {
        if (host().application_info_error != NoError) return host().application_info_error;
        static_cast<host_application_info*>(first)->language = QZ::UniString(host().language.c_str(), CC_UTF8);
        return NoError;
    }
    if (code == host_request::Storeys) {
        auto* list = static_cast<host_storey_list*>(first);
        list->first = host().first_storey;
        list->current = host().current_storey;
        const auto& levels = host().storey_levels;
        list->storeys = QWAllocateHandle(std::int64_t(levels.size() * sizeof(host_storey_record)), QW_ClearHandle, 0);
        if (list->storeys == nullptr) return APIERR_MEMFULL;
        auto* storeys = reinterpret_cast<host_storey_record*>(*list->storeys);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            storeys[i].index = static_cast<std::int16_t>(host().first_storey + std::int16_t(i));
            storeys[i].level = levels[i];
        }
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

template <class T>
std::vector<T> read_handle(QWHandle handle)
{
    if (handle == nullptr) return {};
    const std::size_t count = std::size_t(QWGetHandleSize(handle)) / sizeof(T);
    const T* data = reinterpret_cast<const T*>(*handle);
    return std::vector<T>(data, data + count);
}

template <class T>
QWHandle make_handle(const std::vector<T>& items)
{
    QWHandle handle = QWAllocateHandle(std::int64_t(items.size() * sizeof(T)), QW_ClearHandle, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return handle;
}

host_error element_type_set(void*, host_element_record* element, std::int32_t type)
{
    element->header.type_id = type;
    return NoError;
}

host_error element_defaults_get(void*, host_element_record*, host_element_memo*)
{
    if (host_error code = 0; failing(host_slot::element_defaults_get, code)) return code;
    return host().defaults_error;
}

host_error element_create(void*, host_element_record* element, const host_element_memo* memo)
{
    host_error answer = NoError;
    auto& answers = host().create_answers;
    if (!answers.empty()) {
        answer = answers.front();
        answers.erase(answers.begin());
    }
    if (element->header.type_id == host_element_type::Mesh) {
        mesh_element mesh;
        mesh.record = *element;
        mesh.coords = read_handle<API_Coord>(memo->coords);
        mesh.contour_ends = read_handle<std::int32_t>(memo->contour_ends);
        mesh.arcs_size = memo->arcs == nullptr ? -1 : QWGetHandleSize(memo->arcs);
        mesh.z = read_handle<double>(memo->mesh_z);
        mesh.level_coords = read_handle<host_mesh_level_coord>(memo->level_coords);
        mesh.level_ends = read_handle<std::int32_t>(memo->level_ends);
        mesh.answer = answer;
        host().meshes.push_back(std::move(mesh));
    }
    return answer;
}

void kill_polygon(API_RegularizedPoly& polygon)
{
    QWKillHandle(polygon.coords);
    QWKillHandle(polygon.contour_ends);
    QWKillHandle(polygon.arcs);
    QWKillHandle(polygon.vertex_numbers);
    polygon.coords = polygon.contour_ends = polygon.arcs = polygon.vertex_numbers = nullptr;
}

host_error element_memo_dispose(host_element_memo* memo)
{
    for (QWHandle* slot : {&memo->coords, &memo->contour_ends, &memo->arcs, &memo->vertex_numbers, &memo->mesh_z,
                           &memo->level_coords, &memo->level_ends,
#if QUORVIK_HOST_VERSION >= 25
                           &memo->edge_settings,
#endif
                           &memo->params, &memo->text}) {
        QWKillHandle(*slot);
        *slot = nullptr;
    }
    return NoError;
}

host_error attribute_index_make(void*, std::int32_t number, host_attribute_index* index)
{
    *index = attribute_index_of(number);
    return NoError;
}

host_error geometry_request(void*, std::uint32_t code, void* first, void* second, void* third)
{
    if (host_error error = 0; failing(host_slot::geometry_request, error)) return error;
    if (code == host_request::DisposeRegularizedPolygon) {
        kill_polygon(*static_cast<API_RegularizedPoly*>(first));
        ++host().disposed_pieces;
        return NoError;
    }
    if (code != host_request::RegularizePolygon) return APIERR_NOTSUPPORTED;
    const auto* polygon = static_cast<const API_RegularizedPoly*>(first);
    host().regularized.push_back(read_handle<API_Coord>(polygon->coords));
    host().regularize_flags.push_back(polygon->allow_reorder);
    if (host().regularize_error != NoError) return host().regularize_error;
    const auto& pieces = host().pieces;
    std::vector<API_RegularizedPoly> made(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::vector<API_Coord> coords{API_Coord{}};
        coords.insert(coords.end(), pieces[i].points.begin(), pieces[i].points.end());
        std::vector<std::int32_t> numbers{0};
        numbers.insert(numbers.end(), pieces[i].vertex_numbers.begin(), pieces[i].vertex_numbers.end());
        made[i].coords = make_handle(coords);
        made[i].contour_ends = make_handle(std::vector<std::int32_t>{0, std::int32_t(pieces[i].points.size())});
        made[i].arcs = make_handle(std::vector<host_polygon_arc>{});
        made[i].vertex_numbers = make_handle(numbers);
    }
    *static_cast<std::int32_t*>(second) = std::int32_t(pieces.size());
    *static_cast<QWHandle*>(third) = make_handle(made);
    if (host().fail_handle_after_regularize != 0) sim::memory::fail_nth_handle(host().fail_handle_after_regularize);
    return NoError;
}

} // namespace

state& host()
{
    static state s;
    return s;
}

const void* reset_table()
{
    host() = state{};
    static std::array<void*, host_build::function_table_entries> table{};
    table.fill(nullptr);
    table[std::size_t(host_slot::menu_register)] = reinterpret_cast<void*>(&menu_register);
    table[std::size_t(host_slot::menu_handler_install)] = reinterpret_cast<void*>(&handler_install);
    table[std::size_t(host_slot::report_write)] = reinterpret_cast<void*>(&report_write);
    table[std::size_t(host_slot::env_request)] = reinterpret_cast<void*>(&env_request);
    table[std::size_t(host_slot::element_type_set)] = reinterpret_cast<void*>(&element_type_set);
    table[std::size_t(host_slot::element_defaults_get)] = reinterpret_cast<void*>(&element_defaults_get);
    table[std::size_t(host_slot::element_create)] = reinterpret_cast<void*>(&element_create);
    table[std::size_t(host_slot::element_memo_dispose)] = reinterpret_cast<void*>(&element_memo_dispose);
    table[std::size_t(host_slot::attribute_index_make)] = reinterpret_cast<void*>(&attribute_index_make);
    table[std::size_t(host_slot::geometry_request)] = reinterpret_cast<void*>(&geometry_request);
    return table.data();
}

void fail_slot(host_slot slot, int from_call, host_error code) { host().failures[slot] = {from_call, code}; }

host_error pick(std::uint16_t menu_id)
{
    host_menu_params params{};
    params.menu_id = menu_id;
    const auto handler = host().handlers.begin();
    return handler == host().handlers.end() ? APIERR_GENERAL : handler->second(&params);
}

} // namespace fake_host
