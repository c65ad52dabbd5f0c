// Plan polygons as the host keeps them in memory handles, and the polygon
// record of the host's regularisation ('REPO' splits, 'DRPL' releases).
//
// Handle formats, shared by the mesh and polyline memos and the pieces:
// - coordinates: entries of API_Coord, entry 0 unused, entries 1..n the points;
// - contour ends: std::int32_t, entry 0 is 0, entry k the number of the last
//   point of contour k;
// - arcs: host_polygon_arc entries, none for straight edges;
// - vertex numbers: std::int32_t, entry 0 unused, entry k the number of the
//   outline vertex that point k comes from, 0 for a point the host made.
#pragma once

#include "host/host_version.hpp"
#include "host/memory_handles.hpp"
#include "host/records.hpp"

#include <cstdint>

// An edge of a polygon drawn as an arc: from point `begin` to point `end`.
struct host_polygon_arc {
    std::int32_t begin;
    std::int32_t end;
    double angle;          // radians, positive counter-clockwise
};
static_assert(sizeof(host_polygon_arc) == 16);

struct API_RegularizedPoly {
#if QUORVIK_HOST_VERSION >= 25
    std::uint32_t record_size;   // added in 25; 0 is taken as the size of this layout
#endif
    QWHandle coords;
    QWHandle contour_ends;
    QWHandle arcs;
    QWHandle vertex_numbers;
#if QUORVIK_HOST_VERSION == 26
    QWHandle edge_ids;           // added in 26; not read by 'REPO'
#endif
    // Set to 1 on a polygon handed to 'REPO': the host may reorder contours.
    std::uint8_t allow_reorder;
};
