// Indexes of the area outline, so that the plan tests of the terrain builder
// (on the outline, inside it) look at the edges near the point or the ray
// instead of scanning the whole outline. Each index answers exactly what the
// scans of plane_geometry answer: the grids only narrow the candidates, and
// the candidates go through the same edge tests in outline order.
#pragma once

#include "generation/plane_geometry.hpp"
#include "generation/point_grid.hpp"
#include "host/memory.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

// A uniform grid of cells over a fixed box, each cell a list of numbers.
// Cell coordinates outside the box are clamped to its border cells; a
// segment is entered in every cell that its fattened shape touches, the
// border cells standing for everything beyond, so a query clamped the same
// way finds it.
class cell_grid {
public:
    // The box from (x0, y0) to (x1, y1) in about `cells` cells.
    cell_grid(double x0, double y0, double x1, double y1, std::size_t cells);

    // Calls visit(cell) for every cell that a point within `margin` (in x and
    // y) of the segment from a to b lies in.
    template <class Visit>
    void for_each_cell_near_segment(const vec3& a, const vec3& b, double margin, Visit&& visit) const;

    std::size_t cell_of(const vec3& p) const noexcept { return row_of(p.y) * columns_ + column_of(p.x); }
    void add(std::size_t cell, std::uint32_t value) { cells_[cell].push_back(value); }
    std::span<const std::uint32_t> at(std::size_t cell) const noexcept { return cells_[cell]; }
    double cell_size() const noexcept { return cell_; }

private:
    std::size_t column_of(double x) const noexcept;
    std::size_t row_of(double y) const noexcept;

    double x0_, y0_, x1_, y1_;
    double cell_;
    std::size_t columns_, rows_;
    QZ::HostVector<QZ::HostVector<std::uint32_t>> cells_;
};

// The outline after its refinement (fixed in x and y from then on; the
// heights may change): on_outline is point_on_outline and in_polygon is
// point_in_polygon on the same outline, the same answers, draws and all.
class outline_index {
public:
    // Keeps a view of `outline`, which must outlive the index and keep its
    // points' x and y.
    explicit outline_index(std::span<const vec3> outline);

    bool on_outline(const vec3& p) const;
    bool in_polygon(const vec3& p) const;

    // Calls visit(i) for outline points i that may lie within d of p in x
    // and y (a superset, in no order); visit answers false to stop.
    template <class Visit>
    void for_each_point_near(const vec3& p, double d, Visit&& visit) const
    {
        points_.for_each_near(p, d, visit);
    }

    // Edge tests made by all queries so far, casts and on_outline (for the
    // cost tests).
    std::size_t edge_visits() const noexcept { return visits_; }

private:
    // The edges that the lines through one target can meet, by the lines'
    // direction (0 to pi): bucket b covers the directions from bounds[b] to
    // bounds[b + 1], and the tree finds every edge whose interval of
    // directions overlaps a bucket.
    struct target_fan {
        double x = 0.0, y = 0.0;                // the target, as drawn
        vec3 at;                                // the target in the cast frame
        double allowance = 0.0;                 // ray_rounding of its casts at most
        double nearest = 0.0;                   // the nearest end of an edge in its buckets
        QZ::HostVector<double> bounds;
        // A segment tree over the buckets: node n (1 to 2 leaves - 1; bucket
        // b is the leaf `leaves + b`) holds edges[starts[n]] to
        // edges[starts[n + 1]], in outline order, each edge in the nodes
        // that cover its buckets exactly, so that heavily overlapping
        // intervals cost O(log n) each.
        std::size_t leaves = 1;
        QZ::HostVector<std::uint32_t> starts;
        QZ::HostVector<std::uint32_t> edges;
        QZ::HostVector<std::uint32_t> around;   // edges so near the target that every line may meet them
    };

    // The edges of one length class (lengths from 2^k to 2^(k+1)) by the
    // direction of their line, 0 to pi.
    struct direction_class {
        double shortest = 0.0;
        QZ::HostVector<double> angles;          // sorted
        QZ::HostVector<std::uint32_t> edges;    // in step with angles
    };

    // on_outline of a drawn target, remembered for the few targets drawn.
    bool target_on_outline(const vec3& target) const;
    // The casts, from p towards target in the cast frame.
    bool cast(const vec3& p, const vec3& target, int& crossings) const;
    bool scan_cast(const vec3& p, const vec3& target, int& crossings) const;
    // Takes the edges of the fan's buckets over the directions lo to hi
    // (0 <= lo <= hi <= pi).
    void take_directions(const target_fan& fan, double lo, double hi) const;
    static std::size_t bucket_of(const target_fan& fan, double angle) noexcept;
    const target_fan& fan_of(const vec3& target) const;
    void build_fan(target_fan& fan) const;
    // The edges the parallel test may stop a cast at: ray is the direction of
    // the line (0 to pi), norm the distance from the target to the point.
    void parallel_candidates(double ray, double norm) const;
    void take(std::uint32_t edge) const;

    std::span<const vec3> outline_;
    // The outline in the frame of the casts (cast_frame_origin).
    vec3 origin_;
    QZ::HostVector<vec3> frame_;
    point_grid points_;
    cell_grid edges_;
    QZ::HostVector<std::uint32_t> everywhere_;       // edges the grid cannot place: tested by every on_outline
    QZ::HostVector<std::uint32_t> cast_everywhere_;  // edges without a finite reach: tested by every cast
    QZ::HostVector<std::uint32_t> fan_edges_;        // edges found through the fans, with their reach
    QZ::HostVector<double> fan_reach_;
    QZ::HostVector<direction_class> directions_;
    // The fans of the last targets (the targets repeat within a second).
    mutable QZ::HostVector<target_fan> fans_;
    mutable std::size_t next_fan_ = 0;
    struct target_answer {
        double x, y;
        bool on_outline;
    };
    mutable QZ::HostVector<target_answer> target_answers_;
    mutable std::size_t next_answer_ = 0;
    // Scratch of the queries.
    mutable QZ::HostVector<std::uint32_t> candidates_;
    mutable QZ::HostVector<std::uint32_t> seen_;
    mutable std::uint32_t stamp_ = 0;
    mutable std::size_t visits_ = 0;
};

// The distance in x and y from an edge within which point_on_edge can hold,
// with room for rounding.
double on_edge_reach(const vec3& first, const vec3& second) noexcept;
// Whether the grids can place the edge: its ends are finite.
bool placeable_edge(const vec3& first, const vec3& second) noexcept;

template <class Visit>
void cell_grid::for_each_cell_near_segment(const vec3& a, const vec3& b, double margin, Visit&& visit) const
{
    const double sx0 = a.x < b.x ? a.x : b.x, sx1 = a.x < b.x ? b.x : a.x;
    const double sy0 = a.y < b.y ? a.y : b.y, sy1 = a.y < b.y ? b.y : a.y;
    const std::size_t c0 = column_of(sx0 - margin), c1 = column_of(sx1 + margin);
    const double dx = b.x - a.x;
    // Over one column the segment's y runs between its values at the
    // column's sides; a segment no wider than a cell takes its whole y range.
    const bool narrow = !(sx1 - sx0 > cell_);
    const double slope = narrow ? 0.0 : (b.y - a.y) / dx;
    // Rounding of the interpolation.
    const double slack = 1e-9 * (sy1 - sy0 + cell_) + 1e-12 * (sx1 - sx0);
    for (std::size_t c = c0; c <= c1; ++c) {
        double ylo = sy0, yhi = sy1;
        if (!narrow) {
            double l = c == 0 ? sx0 : x0_ + double(c) * cell_ - margin;
            double r = c + 1 == columns_ ? sx1 : x0_ + double(c + 1) * cell_ + margin;
            l = l < sx0 ? sx0 : (l > sx1 ? sx1 : l);
            r = r < sx0 ? sx0 : (r > sx1 ? sx1 : r);
            const double yl = a.y + (l - a.x) * slope, yr = a.y + (r - a.x) * slope;
            ylo = (yl < yr ? yl : yr) - slack;
            yhi = (yl < yr ? yr : yl) + slack;
        }
        const std::size_t r0 = row_of(ylo - margin), r1 = row_of(yhi + margin);
        for (std::size_t r = r0; r <= r1; ++r) visit(r * columns_ + c);
    }
}
