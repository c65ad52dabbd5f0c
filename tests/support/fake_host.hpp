// A host function table for unit tests of the plug-in's code: it records what
// the plug-in asks and answers as a test sets it up.
#pragma once

#include "host/element_records.hpp"
#include "host/function_table.hpp"
#include "host/geometry_records.hpp"
#include "host/libpart_records.hpp"
#include "host/records.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake_host {

struct menu_registration {
    std::int16_t menu_id;
    std::int16_t prompt_id;
    std::int32_t value;
    std::int32_t flags;
};

// One script section of a library part: every write in order.
struct libpart_section {
    std::uint32_t code = 0;
    std::vector<std::string> writes;
    bool ended = false;
};

// A parameter record handed to params_build, with the content of its array
// handle when it is an array.
struct recorded_parameter {
    host_parameter_record record;
    std::vector<char> array;
};

struct params_build_call {
    std::vector<recorded_parameter> parameters;
    double a = 0.0;
    double b = 0.0;
};

// A section added whole: its code and the size of its content handle.
struct added_section {
    std::uint32_t code = 0;
    std::int64_t content_size = -1;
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
    // The same per environment request code ('GLIB', 'ALIB', 'OWLP', 'SGEO').
    std::map<std::uint32_t, failure> request_failures;
    std::map<std::uint32_t, int> request_calls;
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

    // Library parts: what was created, written, built and saved, in order.
    std::vector<host_libpart_record> libparts_created;
    std::vector<libpart_section> libpart_sections;
    bool section_open = false;
    std::vector<params_build_call> params_builds;
    std::vector<host_libpart_details_record> libpart_details;
    std::vector<added_section> sections_added;
    std::vector<host_libpart_record> libparts_saved;
    // Whether a script section was open at each save.
    std::vector<bool> section_open_at_save;
    // Every 'OWLP' request's switch, in order.
    std::vector<bool> overwrite_switches;
};

// An element the plug-in created, with what its memo's handles held.
struct element_made {
    host_element_record record;
    std::string command;                      // the undoable command it was made in
    std::vector<API_Coord> coords;            // entry 0 included
    std::vector<std::int32_t> contour_ends;
    std::int64_t arcs_bytes = -1;             // size of the arcs handle, -1 for none
    std::int64_t text_bytes = -1;             // size of the text handle, -1 for none
    std::string text;                         // the text handle's bytes
    std::vector<host_parameter_record> params;
    // A mesh's heights (entry 0 included) and level lines.
    std::vector<double> mesh_z;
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

// A material created through attribute_create, with the path of its
// texture's image (empty for none) and whether definitions came with it.
struct material_made {
    host_attribute_record record;
    std::string image;
    bool with_defs = false;
    std::string command;
};

// A 'CFIL' request: the folder, the files and the overwrite switch.
struct files_copied {
    std::string folder;
    std::vector<std::string> files;
    bool overwrite = false;
};

// A library as 'SLIB' handed it over.
struct library_set {
    std::string path;
    std::int32_t kind = 0;
};

// A file made known through libpart_register.
struct file_registered {
    std::uint32_t kind = 0;
    std::string path;
};

struct layer_made {
    std::string name;
    host_attribute_index index;
    std::string command;
};

// A library part opened by QLAPI_LibPart_Create, its sections and whether it
// was saved.
struct libpart_made {
    std::string name;
    std::string folder;                       // path of the record's location
    std::uint32_t kind = 0;
    std::uint16_t setting = 0;
    bool overwrite_on_create = false;
    struct section {
        std::uint32_t code = 0;
        std::vector<std::string> writes;
        bool ended = false;
    };
    std::vector<section> sections;
    // The parameter builds, details and sections added while it was open.
    std::vector<params_build_call> builds;
    std::vector<host_libpart_details_record> details;
    std::vector<added_section> added;
    bool saved = false;
};

// Elements, attributes, library parts and libraries as the fake host keeps
// them; a test sets the starting content and reads what was made.
struct project {
    std::string command;                      // the undoable command running, empty outside
    std::vector<std::string> commands;        // every command run, in order
    std::vector<element_made> elements;
    int memo_disposals = 0;
    // Answers of the element creation taken in order (then the usual one);
    // an element is recorded with every answer taken from here.
    std::vector<host_error> create_answers;

    // Storeys: the levels of the storeys numbered from first_storey on.
    std::vector<double> storey_levels{0.0};   // a project has one storey at least
    std::int16_t first_storey = 0;
    std::int16_t current_storey = 0;

    // 'REPO': the pieces it answers (or its error), the polygons it was
    // handed (coordinates, entry 0 included) and their reorder flags; 'DRPL':
    // the pieces disposed. When set, the n-th handle request after a 'REPO'
    // answer fails.
    std::vector<polygon_piece> pieces;
    host_error regularize_error = NoError;
    std::vector<std::vector<API_Coord>> regularized;
    std::vector<std::uint8_t> regularize_flags;
    int disposed_pieces = 0;
    std::size_t fail_handle_after_regularize = 0;

    std::map<std::string, host_attribute_index> layers;   // existing layers by name
    host_attribute_index next_layer_index = 100;
    std::vector<std::string> layer_searches;
    std::vector<layer_made> layers_created;

    std::vector<std::string> libraries;       // paths of the project's libraries
    std::int32_t library_index = 0;           // the library the plug-in writes into ('GLIB')
    std::vector<std::string> libraries_added; // 'ALIB'
    std::vector<bool> overwrite_switches;     // 'OWLP'
    bool overwrite = false;

    std::vector<libpart_made> libparts;
    std::int32_t next_libpart_index = 1;
    host_error save_answer = NoError;
    std::map<std::string, std::int32_t> known_libparts;   // found by host_libpart_search
    std::vector<std::string> libpart_searches;
    std::map<std::int32_t, std::vector<host_parameter_record>> libpart_params;

    // The kind of each library of `libraries` by position ('GLIB'); a library
    // without an entry here is a writable project folder (kind 4), one added
    // by 'ALIB' is linked (kind 1).
    std::vector<std::int32_t> library_kinds;
    std::vector<std::vector<library_set>> libraries_set;   // every 'SLIB', in order
    std::vector<files_copied> copies;                       // every 'CFIL', in order
    host_error copy_answer = NoError;
    bool copy_files_really = false;                         // 'CFIL' also copies the files
    std::vector<file_registered> registered;
    // Pens by number (attribute_get of kind 1); a pen not here is not found.
    std::map<std::int32_t, host_colour> pens;
    std::vector<host_attribute_record> attribute_gets;
    std::vector<material_made> materials;
    host_attribute_index next_material_index = 300;
    int defs_disposals = 0;
};

state& host();
project& made();
// Clears the recorded state and answers a table filled with the fake's slots.
const void* reset_table();
// Fails a slot from its n-th call on.
void fail_slot(host_slot slot, int from_call, host_error code);
// Fails one environment request from its n-th call on.
void fail_request(std::uint32_t request, int from_call, host_error code);

// The attribute index that the fake makes of a plain number: number + 1000.
constexpr host_attribute_index attribute_index_of(std::int32_t number) { return host_attribute_index(number + 1000); }

// Calls the handler installed for an id with a params record of this build.
host_error pick(std::uint16_t menu_id);

} // namespace fake_host
