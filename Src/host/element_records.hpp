// Element records as each host version lays them out: a header common to all
// kinds and the fields of each kind the plug-in makes. A record is
// zero-filled, given its type (host_element_type_set), filled with the host's
// defaults (host_element_defaults_get) and then set field by field; the
// variable data travels in the memo's handles.
#pragma once

#include "host/attribute_records.hpp"
#include "host/geometry_records.hpp"
#include "host/host_version.hpp"
#include "host/memory_handles.hpp"
#include "host/records.hpp"

#include <cstdint>

namespace host_element_type {
constexpr std::int32_t Object = 6;
constexpr std::int32_t Mesh = 10;
constexpr std::int32_t Text = 15;
constexpr std::int32_t Line = 19;
constexpr std::int32_t Polyline = 20;
constexpr std::int32_t Arc = 21;
constexpr std::int32_t Circle = 22;
} // namespace host_element_type

struct host_element_header {
#if QUORVIK_HOST_VERSION == 26
    std::uint8_t guid[16];             // added in 26: set by the host on creation
#endif
    std::int32_t type_id;
#if QUORVIK_HOST_VERSION == 24
    std::int16_t storey;               // moved behind the layer in 25
    host_attribute_index layer;
#else
    std::int32_t variation;            // added in 25
    host_attribute_index layer;
    std::int16_t storey;
#endif
};

// Type 6: a library part placed in the plan.
struct host_object_record {
    std::int32_t libpart_index;
    API_Coord position;
#if QUORVIK_HOST_VERSION == 24
    double angle;                      // radians; moved behind the level in 25
    double level;                      // from the storey's level
#else
    double level;
    double angle;
#endif
    std::uint8_t settings[2];          // two settings of the host
    std::uint16_t pen;
#if QUORVIK_HOST_VERSION >= 25
    std::int32_t owner_id;             // added in 25
#endif
};

// Type 10: a terrain mesh. The outline, its heights and the level lines are in
// the memo (coords, contour_ends, arcs, mesh_z, level_coords, level_ends).
struct host_mesh_record {
    std::uint16_t contour_pen;
    std::uint16_t level_pen;
    std::uint16_t side_pen;
    std::uint8_t side_switch;
    std::uint16_t bottom_pen;
    std::uint32_t surface_material;
    std::uint8_t settings[2];          // two one-byte settings of the host
    std::uint16_t reserved16;
    double level;                      // from the storey's level
    std::uint16_t fill_pen;
    std::uint16_t background_pen;
    host_attribute_index fill;
    std::int32_t coordinate_count;
    std::int32_t contour_count;
    std::int32_t arc_count;
    std::int32_t level_coordinate_count;
    std::int32_t level_line_count;
#if QUORVIK_HOST_VERSION >= 25
    std::int32_t smoothing;            // added in 25
#endif
    double skirt_depth;
};

// Type 15: a text; its content is the memo's text handle (8-bit, with its
// terminating zero).
struct host_text_record {
    API_Coord position;
    double angle;
    std::uint8_t setting_byte;         // a one-byte setting of the host
    std::int32_t setting_word;         // a 32-bit setting of the host
#if QUORVIK_HOST_VERSION >= 26
    double width_factor;               // added in 26
#endif
};

// Type 19.
struct host_line_record {
    API_Coord begin;
    API_Coord end;
};

// Type 20: the points, parts and arcs are in the memo (coords, contour_ends,
// arcs); the counts say how many entries each holds.
struct host_polyline_record {
    std::int32_t point_count;
    std::int32_t part_count;
    std::int32_t arc_count;
};

// Type 21; angles in radians.
struct host_arc_record {
    API_Coord centre;
    double radius;
    double begin_angle;
    double end_angle;
};

// Type 22.
struct host_circle_record {
    API_Coord centre;
    double radius;
};

// One record serves every kind: the header's type says which part of it the
// host reads.
struct host_element_record {
    host_element_header header;
    host_object_record object;
    host_mesh_record mesh;
    host_text_record text;
    host_line_record line;
    host_polyline_record polyline;
    host_arc_record arc;
    host_circle_record circle;
};

// Level-line coordinate of a mesh (32 bytes): a point with its height and its
// number counted from 1.
struct host_mesh_level_coord {
    double x;
    double y;
    double z;
    std::int32_t number;
    std::int32_t reserved;
};
static_assert(sizeof(host_mesh_level_coord) == 32);

// The variable data of an element, in memory handles. The host's defaults may
// put handles here; host_element_memo_dispose kills every handle it holds, so
// the plug-in never kills a handle it has put into a memo.
struct host_element_memo {
    QWHandle coords;                   // API_Coord entries, entry 0 unused
    QWHandle contour_ends;             // std::int32_t
    QWHandle arcs;                     // host_polygon_arc
    QWHandle vertex_numbers;           // std::int32_t
    QWHandle mesh_z;                   // double per point, entry 0 unused
    QWHandle level_coords;             // host_mesh_level_coord
    QWHandle level_ends;               // std::int32_t: number of each line's last coordinate
#if QUORVIK_HOST_VERSION >= 25
    QWHandle edge_settings;            // added in 25; not used by the plug-in
#endif
    QWHandle params;                   // host_parameter_record entries of an object
    QWHandle text;                     // 8-bit text with its terminating zero
};
