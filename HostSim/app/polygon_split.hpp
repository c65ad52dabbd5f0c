// Plan polygons as the stand-in host checks and splits them: a mesh outline
// must be a simple closed polygon, and 'REPO' splits one that is not into
// simple pieces.
//
// A polygon is given as its points (vertex number k is points[k - 1]) and the
// number of the last point of each contour. A contour may repeat its first
// point at its end; it is closed either way.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct plan_point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const plan_point&, const plan_point&) = default;
};

// True when the contour ends are well formed (rising, the last one the number
// of points) and every contour is simple: at least three distinct corners,
// no corner twice, no two edges that meet except neighbours at their common
// corner, a non-zero area. Contours must not cross or touch one another.
bool is_simple_polygon(std::span<const plan_point> points, std::span<const std::int32_t> contour_ends);

// One simple piece: its contours closed (the last point repeats the first),
// the outer one counter-clockwise first, then its holes; for each point the
// number of the input vertex it is, or 0 for a point the split made.
struct polygon_piece {
    std::vector<plan_point> points;
    std::vector<std::int32_t> contour_ends;      // number of the last point of each contour
    std::vector<std::int32_t> vertex_numbers;    // one per point
};

// The simple pieces that cover what the polygon encloses (non-zero winding).
// Well-formed contour ends are the caller's to check (is_simple_polygon's rule).
std::vector<polygon_piece> split_into_simple_pieces(std::span<const plan_point> points,
                                                    std::span<const std::int32_t> contour_ends);

// True when the ends are rising, start above 0 and the last is points.size().
bool contour_ends_valid(std::size_t point_count, std::span<const std::int32_t> contour_ends);
