#include "generation/outline_index.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Cells per side at most, whatever the outline's size.
constexpr std::size_t max_side = 4096;
// Cell of the point grid: near the distances asked of it (0.01 to 1.0).
constexpr double point_cell = 1.0;
// Edges whose direction lies within this angle of a ray's are tested by the
// cast whatever their place: near-parallel lines meet far off and with a
// rounded intersection.
constexpr double parallel_reach = 1e-3;

bool finite(const vec3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

cell_grid::cell_grid(double x0, double y0, double x1, double y1, std::size_t cells)
    : x0_(x0), y0_(y0), x1_(x1), y1_(y1)
{
    const double w = std::max(x1 - x0, 0.0), h = std::max(y1 - y0, 0.0);
    const double area = std::max(w * h, 0.0);
    cell_ = std::sqrt(area / double(std::max<std::size_t>(cells, 1)));
    // A thin box: cells as long as the box is wide would be too many.
    cell_ = std::max({cell_, w / double(max_side), h / double(max_side)});
    if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = std::max({w, h, 1.0});
    columns_ = std::clamp<std::size_t>(std::size_t(w / cell_) + 1, 1, max_side);
    rows_ = std::clamp<std::size_t>(std::size_t(h / cell_) + 1, 1, max_side);
    cells_.resize(columns_ * rows_);
}

std::size_t cell_grid::column_of(double x) const noexcept
{
    const double c = std::floor((x - x0_) / cell_);
    if (!(c > 0.0)) return 0;   // also NaN
    return c >= double(columns_ - 1) ? columns_ - 1 : std::size_t(c);
}

std::size_t cell_grid::row_of(double y) const noexcept
{
    const double r = std::floor((y - y0_) / cell_);
    if (!(r > 0.0)) return 0;
    return r >= double(rows_ - 1) ? rows_ - 1 : std::size_t(r);
}

bool cell_grid::clip_line(const vec3& a, const vec3& b, double margin, vec3& from, vec3& to) const noexcept
{
    // The line a + t (b - a), clipped to the widened box (Liang-Barsky).
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = -INFINITY, t1 = INFINITY;
    const auto clip = [&](double d, double lo, double hi) {
        if (d == 0.0) return lo <= 0.0 && 0.0 <= hi;
        double u = lo / d, v = hi / d;
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        return t0 <= t1;
    };
    if (!clip(dx, x0_ - margin - a.x, x1_ + margin - a.x)) return false;
    if (!clip(dy, y0_ - margin - a.y, y1_ + margin - a.y)) return false;
    from = {a.x + t0 * dx, a.y + t0 * dy, 0.0};
    to = {a.x + t1 * dx, a.y + t1 * dy, 0.0};
    return std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) && std::isfinite(to.y);
}

double on_edge_reach(const vec3& first, const vec3& second) noexcept
{
    // Vertical and horizontal edges: 0.01 across; slanted ones: 0.01 of
    // their width in y (the slope test). Rounding adds a hair of the extent.
    const double w = std::fabs(second.x - first.x), h = std::fabs(second.y - first.y);
    return 0.0101 + 0.01 * w * (1.0 + 1e-9) + 1e-9 * (w + h);
}

bool placeable_edge(const vec3& first, const vec3& second) noexcept
{
    if (!finite(first) || !finite(second)) return false;
    const double w = std::fabs(second.x - first.x), h = std::fabs(second.y - first.y);
    // Width 1e-5 or more makes the edge slanted (its crossing is read off x);
    // with a slope beyond 1e4 the rounded intersection's x may fall within
    // it from anywhere along the line.
    return w < 1e-5 || h <= 1e4 * w;
}

outline_index::outline_index(std::span<const vec3> outline)
    : outline_(outline), points_(point_cell), edges_([&] {
          double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
          for (const vec3& p : outline) {
              if (!finite(p)) continue;
              x0 = std::min(x0, p.x);
              y0 = std::min(y0, p.y);
              x1 = std::max(x1, p.x);
              y1 = std::max(y1, p.y);
          }
          if (x0 > x1) x0 = y0 = x1 = y1 = 0.0;
          return cell_grid(x0, y0, x1, y1, outline.size());
      }())
{
    for (std::size_t i = 0; i < outline.size(); ++i) {
        points_.insert(outline[i], i);
        if (finite(outline[i])) magnitude_ = std::max({magnitude_, std::fabs(outline[i].x), std::fabs(outline[i].y)});
    }
    const std::size_t edges = outline.size() < 2 ? 0 : outline.size() - 1;
    seen_.assign(edges, 0);
    for (std::size_t i = 0; i < edges; ++i) {
        const vec3& a = outline[i];
        const vec3& b = outline[i + 1];
        const auto edge = static_cast<std::uint32_t>(i);
        if (!placeable_edge(a, b)) {
            everywhere_.push_back(edge);
            continue;
        }
        edges_.for_each_cell_near_segment(a, b, on_edge_reach(a, b), [&](std::size_t cell) { edges_.add(cell, edge); });
        if (short_edge(a, b)) continue;
        // Direction classes for the parallel test of the casts.
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int k = std::ilogb(length);
        double angle = std::atan2(b.y - a.y, b.x - a.x);
        if (angle < 0) angle += std::numbers::pi;
        if (angle >= std::numbers::pi) angle -= std::numbers::pi;
        const double shortest = std::ldexp(1.0, k);
        auto found = std::find_if(directions_.begin(), directions_.end(),
                                  [&](const direction_class& c) { return c.shortest == shortest; });
        if (found == directions_.end()) {
            directions_.push_back(direction_class{shortest, {}, {}});
            found = directions_.end() - 1;
        }
        found->angles.push_back(angle);
        found->edges.push_back(edge);
    }
    for (direction_class& c : directions_) {
        QZ::HostVector<std::size_t> order(c.angles.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return c.angles[x] < c.angles[y]; });
        QZ::HostVector<double> angles(order.size());
        QZ::HostVector<std::uint32_t> ids(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            angles[i] = c.angles[order[i]];
            ids[i] = c.edges[order[i]];
        }
        c.angles = std::move(angles);
        c.edges = std::move(ids);
    }
}

bool outline_index::on_outline(const vec3& p) const
{
    bool at_point = false;
    points_.for_each_near(p, 0.01, [&](std::size_t i) {
        at_point = std::fabs(outline_[i].x - p.x) < 0.01 && std::fabs(outline_[i].y - p.y) < 0.01;
        return !at_point;
    });
    if (at_point) return true;
    if (outline_.size() < 2) return false;
    for (const std::uint32_t e : edges_.at(edges_.cell_of(p))) {
        if (point_on_edge(p, outline_[e], outline_[e + 1])) return true;
    }
    for (const std::uint32_t e : everywhere_) {
        if (point_on_edge(p, outline_[e], outline_[e + 1])) return true;
    }
    return false;
}

bool outline_index::in_polygon(const vec3& p) const
{
    visits_ = 0;
    return point_in_polygon_by(
        p, outline_.size(), [&](const vec3& q) { return on_outline(q); },
        [&](const vec3& target, int& crossings) { return cast(p, target, crossings); });
}

void outline_index::take(std::uint32_t edge) const
{
    if (seen_[edge] == stamp_) return;
    seen_[edge] = stamp_;
    candidates_.push_back(edge);
}

void outline_index::parallel_candidates(const vec3& p, const vec3& target) const
{
    // lines_parallel(target, p, ...) holds when |u x v| < 1e-5 with u = p -
    // target: for an edge of length L at the angle a to the ray, when
    // |sin a| < 1e-5 / (|u| L). Within a length class L is at least its
    // shortest, so the class's edges within that angle (and parallel_reach
    // more) are taken.
    const double ux = p.x - target.x, uy = p.y - target.y;
    const double norm = std::hypot(ux, uy);
    double ray = std::atan2(uy, ux);
    if (ray < 0) ray += std::numbers::pi;
    constexpr double pi = std::numbers::pi;
    for (const direction_class& c : directions_) {
        const double s = 1e-5 / (norm * c.shortest) * (1.0 + 1e-9);
        const double reach = (s >= 1.0 ? pi : std::asin(s)) + parallel_reach;
        if (reach >= pi / 2 || !std::isfinite(reach)) {
            for (const std::uint32_t e : c.edges) take(e);
            continue;
        }
        const auto take_range = [&](double lo, double hi) {
            auto it = std::lower_bound(c.angles.begin(), c.angles.end(), lo);
            for (; it != c.angles.end() && *it <= hi; ++it) take(c.edges[std::size_t(it - c.angles.begin())]);
        };
        take_range(std::max(ray - reach, 0.0), std::min(ray + reach, pi));
        if (ray - reach < 0.0) take_range(ray - reach + pi, pi);
        if (ray + reach > pi) take_range(0.0, ray + reach - pi);
    }
}

// The cast of point_in_polygon, over the edges that can matter. Scanning all
// edges in order, the cast stops at the first edge that abandons it and
// counts the crossings of the edges before that one. An edge can do
// something only when
// - it is parallel to the ray's line (within the parallel test): such edges
//   are found by direction (parallel_candidates), wherever they lie; or
// - the ray's line meets its line at one of its ends (within 1e-5 in x and
//   y): then that end lies within 1.5e-5 of the ray's line, or, rounding of
//   the intersection included, within `corridor`; or
// - the ray crosses it: the intersection lies on the edge, and so the edge
//   touches the corridor.
// Edges too steep for the grid, or not finite, are always taken. The edges
// in the cells along the corridor (the ray's whole line across the outline's
// box, both ways), the parallel ones and those are tested in outline order,
// with the test of the scan, so the first abandoning edge and the crossings
// before it are the scan's. Near-parallel edges meet the line with the most
// rounding; those within parallel_reach of the ray's direction are taken by
// direction, which bounds the rounding of all others.
bool outline_index::cast(const vec3& p, const vec3& target, int& crossings) const
{
    crossings = 0;
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    candidates_.clear();
    parallel_candidates(p, target);
    for (const std::uint32_t e : everywhere_) take(e);
    const double scale = std::max({magnitude_, std::fabs(p.x), std::fabs(p.y), 10.0});
    const double corridor = 4e-5 + 1e-12 * scale * scale;
    vec3 from, to;
    if (edges_.clip_line(p, target, corridor + edges_.cell_size(), from, to)) {
        edges_.for_each_cell_near_segment(from, to, corridor, [&](std::size_t cell) {
            for (const std::uint32_t e : edges_.at(cell)) take(e);
        });
    }
    std::sort(candidates_.begin(), candidates_.end());
    for (const std::uint32_t e : candidates_) {
        ++visits_;
        const edge_cast result = cast_edge(p, target, outline_[e], outline_[e + 1]);
        if (result == edge_cast::abandons) return true;
        if (result == edge_cast::crosses) ++crossings;
    }
    return false;
}
