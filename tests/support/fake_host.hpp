// A host function table for unit tests of the plug-in's code: it records what
// the plug-in asks and answers as a test sets it up.
#pragma once

#include "element_records.hpp"
#include "function_table.hpp"
#include "geometry_records.hpp"
#include "records.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake_host {

// A mesh element as the plug-in handed it to the element creation, with the
// memo's handles read out (entry 0 of the coordinates and z values included).
struct mesh_element {
    host_element_record record;
    std::vector<API_Coord> coords;
    std::vector<std::int32_t> contour_ends;
    std::int64_t arcs_size = -1;              // bytes; -1 for no handle
    std::vector<double> z;
    std::vector<host_mesh_level_coord> level_coords;
    std::vector<std::int32_t> level_ends;
    host_error answer = NoError;              // what the creation answered
};

// A piece that 'REPO' hands out: points 1..k and the outline vertex each
// comes from (0: made by the split).
struct polygon_piece {
    std::vector<API_Coord> points;
    std::vector<std::int32_t> vertex_numbers;
};

struct menu_registration {
    std::int16_t menu_id;
    std::int16_t prompt_id;
    std::int32_t value;
    std::int32_t flags;
};

struct state {
    std::vector<menu_registration> menus;
    std::map<std::int16_t, MenuCommandHandler_fn> handlers;
    std::vector<std::string> reports;
    std::string language = "ENG";
    host_error application_info_error = NoError;
    // Per slot: the call number (from 1) from which the slot answers `code`.
    struct failure {
        int from_call;
        host_error code;
    };
    std::map<host_slot, failure> failures;
    std::map<host_slot, int> calls;
    void* token_seen = nullptr;

    // The project's location as 'GGEO'/'SGEO' (host 25, 26) or 'GPLA'/'CPLA'
    // (host 24) see it; a get answers location_get_error when it is set.
#if QUORVIK_HOST_VERSION >= 25
    host_geolocation_record geolocation{};
#else
    host_project_location_record project_location{};
#endif
    host_error location_get_error = NoError;
    int location_gets = 0;
    int location_sets = 0;

    // The 'SUCC' requests that made dialog items attribute choosers, in order.
    std::vector<host_attribute_control_record> attribute_controls;

    // Elements: the answers of the element creation, taken in order (then 0),
    // and every mesh handed to it.
    std::vector<host_error> create_answers;
    std::vector<mesh_element> meshes;
    host_error defaults_error = NoError;
    // Storeys: levels of the storeys from number `first_storey` on.
    std::vector<double> storey_levels;
    std::int16_t first_storey = 0;
    std::int16_t current_storey = 0;
    // 'REPO': the pieces it answers (or its error), the polygons it was
    // handed (coordinates read out, entry 0 included) and their reorder flag;
    // 'DRPL': the pieces disposed.
    std::vector<polygon_piece> pieces;
    host_error regularize_error = NoError;
    std::vector<std::vector<API_Coord>> regularized;
    std::vector<std::uint8_t> regularize_flags;
    int disposed_pieces = 0;
    // When set, the n-th handle request after a 'REPO' answer fails.
    std::size_t fail_handle_after_regularize = 0;
};

state& host();
// Clears the recorded state and answers a table filled with the fake's slots.
const void* reset_table();
// Fails a slot from its n-th call on.
void fail_slot(host_slot slot, int from_call, host_error code);

// The attribute index that the fake makes of an attribute number.
constexpr host_attribute_index attribute_index_of(std::int32_t number)
{
    return 0x10000u + static_cast<host_attribute_index>(number);
}

// Calls the handler installed for an id with a params record of this build.
host_error pick(std::uint16_t menu_id);

} // namespace fake_host
