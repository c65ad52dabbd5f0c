#include "generation/outline_index.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Cells per side at most, whatever the outline's size.
constexpr std::size_t max_side = 4096;
// Cell of the point grid: near the distances asked of it (0.01 to 1.0).
constexpr double point_cell = 1.0;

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

namespace {

// The cast's rounding, bounded per edge (see outline_index::cast).
constexpr double unit_round = 0x1p-53;
// A target lies in the square 0 to 10: the bound of its coordinates' sizes.
constexpr double target_size = 16.0;
// Edges whose line lies within this angle of the ray's are tested by the
// cast by their direction, wherever they lie.
constexpr double parallel_reach = 1e-5;
// Edges more upright than this (x tested) or flatter (y tested) are tested
// by every cast: their crossing test reads a coordinate that hardly moves
// along them.
constexpr double steepest = 1e6;
// Fans kept at once.
constexpr std::size_t kept_fans = 8;
constexpr double pi = std::numbers::pi;

// The distance from the ray's line within which the edge from c to d can
// make the cast stop or count a crossing, or 0 when no such bound holds.
double cast_reach(const vec3& c, const vec3& d) noexcept
{
    const double w = std::fabs(d.x - c.x), h = std::fabs(d.y - c.y);
    const double length = std::hypot(d.x - c.x, d.y - c.y);
    const double across = nearly_equal(c.x, d.x, 1e-5) ? h : w;
    if (!(across * steepest > length)) return 0.0;
    const double size = std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(d.x), std::fabs(d.y)});
    const double offset = std::fabs(c.x * d.y) + std::fabs(d.x * c.y);
    const double rounding = 64.0 * unit_round * (size + offset / length + target_size);
    const double reach = 2e-5 + 2.0 * rounding * std::max(length / across, 1.0);
    return std::isfinite(reach) ? reach : 0.0;
}

// An angle folded into 0 to pi (a line's direction).
double fold(double angle) noexcept
{
    if (angle < 0.0) angle += pi;
    if (angle >= pi) angle -= pi;
    return angle < 0.0 || angle >= pi ? 0.0 : angle;
}

} // namespace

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
    for (std::size_t i = 0; i < outline.size(); ++i) points_.insert(outline[i], i);
    const std::size_t edges = outline.size() < 2 ? 0 : outline.size() - 1;
    seen_.assign(edges, 0);
    for (std::size_t i = 0; i < edges; ++i) {
        const vec3& a = outline[i];
        const vec3& b = outline[i + 1];
        const auto edge = static_cast<std::uint32_t>(i);
        if (!placeable_edge(a, b)) everywhere_.push_back(edge);
        else edges_.for_each_cell_near_segment(a, b, on_edge_reach(a, b), [&](std::size_t cell) { edges_.add(cell, edge); });
        if (short_edge(a, b)) continue;
        const double reach = finite(a) && finite(b) ? cast_reach(a, b) : 0.0;
        if (reach > 0.0) {
            fan_edges_.push_back(edge);
            fan_reach_.push_back(reach);
        } else {
            cast_everywhere_.push_back(edge);
            continue;
        }
        // Direction classes for the parallel test of the casts.
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int k = std::ilogb(length);
        const double angle = fold(std::atan2(b.y - a.y, b.x - a.x));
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
        p, outline_.size(), [&](const vec3& q) { return target_on_outline(q); },
        [&](const vec3& target, int& crossings) { return cast(p, target, crossings); });
}

bool outline_index::target_on_outline(const vec3& target) const
{
    for (const target_answer& a : target_answers_) {
        if (a.x == target.x && a.y == target.y) return a.on_outline;
    }
    const target_answer answer{target.x, target.y, on_outline(target)};
    if (target_answers_.size() < kept_fans) {
        target_answers_.push_back(answer);
    } else {
        target_answers_[next_answer_] = answer;
        next_answer_ = (next_answer_ + 1) % kept_fans;
    }
    return answer.on_outline;
}

void outline_index::take(std::uint32_t edge) const
{
    if (seen_[edge] == stamp_) return;
    seen_[edge] = stamp_;
    candidates_.push_back(edge);
}

void outline_index::parallel_candidates(double ray, double norm) const
{
    // lines_parallel(target, p, ...) holds when |u x v| < 1e-5 with u = p -
    // target: for an edge of length L at the angle a to the ray, when
    // |sin a| < 1e-5 / (|u| L). Within a length class L is at least its
    // shortest, so the class's edges within that angle (and parallel_reach
    // more) are taken.
    for (const direction_class& c : directions_) {
        const double s = 1e-5 / (norm * c.shortest) * (1.0 + 1e-9);
        // asin(s) < 1.05 s below 0.5.
        const double reach = (s >= 0.5 ? (s >= 1.0 ? pi : std::asin(s)) : 1.05 * s) + parallel_reach;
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

const outline_index::target_fan& outline_index::fan_of(const vec3& target) const
{
    for (const target_fan& fan : fans_) {
        if (fan.x == target.x && fan.y == target.y) return fan;
    }
    if (fans_.size() < kept_fans) fans_.emplace_back();
    target_fan& fan = fans_[fans_.size() < kept_fans ? fans_.size() - 1 : next_fan_];
    if (fans_.size() == kept_fans) next_fan_ = (next_fan_ + 1) % kept_fans;
    fan.x = target.x;
    fan.y = target.y;
    build_fan(fan);
    return fan;
}

void outline_index::build_fan(target_fan& fan) const
{
    // Each edge's directions: the lines through the target that pass within
    // its reach of it, a fattened segment seen from outside, so an interval
    // of less than pi; folded into 0 to pi, an interval may be cut in two.
    struct interval {
        double lo, hi;
        std::uint32_t edge;
    };
    QZ::HostVector<interval> intervals;
    intervals.reserve(fan_edges_.size() + fan_edges_.size() / 8);
    fan.around.clear();
    const double tx = fan.x, ty = fan.y;
    // The direction and distance of every outline point from the target.
    QZ::HostVector<double> heading(outline_.size()), apart(outline_.size());
    for (std::size_t i = 0; i < outline_.size(); ++i) {
        const double dx = outline_[i].x - tx, dy = outline_[i].y - ty;
        heading[i] = std::atan2(dy, dx);
        apart[i] = std::sqrt(dx * dx + dy * dy);
    }
    for (std::size_t k = 0; k < fan_edges_.size(); ++k) {
        const std::uint32_t e = fan_edges_[k];
        const double reach = fan_reach_[k];
        const vec3& c = outline_[e];
        const vec3& d = outline_[e + 1];
        // The target's distance from the segment.
        const double vx = d.x - c.x, vy = d.y - c.y, wx = tx - c.x, wy = ty - c.y;
        const double t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0, 1.0);
        const double ax = wx - t * vx, ay = wy - t * vy;
        if (!(std::sqrt(ax * ax + ay * ay) > 2.0 * reach)) {
            fan.around.push_back(e);
            continue;
        }
        // Both ends are more than twice the reach away: asin(reach / r) is
        // below 1.05 reach / r. A hair more covers the rounding of the angles.
        const double widen = 1.05 * reach / std::min(apart[e], apart[e + 1]) + 1e-12;
        const double first = heading[e], second = heading[e + 1];
        double turn = second - first;
        if (turn > pi) turn -= 2 * pi;
        if (turn < -pi) turn += 2 * pi;
        const double length = std::fabs(turn) + 2 * widen;
        if (!(length < pi)) {
            fan.around.push_back(e);
            continue;
        }
        double lo = (turn >= 0 ? first : second) - widen;
        if (lo < -pi) lo += 2 * pi;
        lo = fold(lo);
        const double hi = lo + length;
        if (hi < pi) {
            intervals.push_back({lo, hi, e});
        } else {
            intervals.push_back({lo, pi, e});
            intervals.push_back({0.0, hi - pi, e});
        }
    }
    // Buckets start at 0 and at every interval's start.
    fan.bounds.clear();
    fan.bounds.reserve(intervals.size() + 1);
    fan.bounds.push_back(0.0);
    for (const interval& i : intervals) fan.bounds.push_back(i.lo);
    std::sort(fan.bounds.begin(), fan.bounds.end());
    fan.bounds.erase(std::unique(fan.bounds.begin(), fan.bounds.end()), fan.bounds.end());
    const auto bucket = [&](double angle) {
        return std::size_t(std::upper_bound(fan.bounds.begin(), fan.bounds.end(), angle) - fan.bounds.begin()) - 1;
    };
    const std::size_t buckets = fan.bounds.size();
    fan.starts.assign(buckets + 1, 0);
    QZ::HostVector<std::uint32_t> first(intervals.size()), last(intervals.size());
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        first[i] = std::uint32_t(bucket(intervals[i].lo));
        last[i] = std::uint32_t(bucket(intervals[i].hi));
        for (std::size_t b = first[i]; b <= last[i]; ++b) ++fan.starts[b + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) fan.starts[b + 1] += fan.starts[b];
    fan.edges.assign(fan.starts[buckets], 0);
    QZ::HostVector<std::uint32_t> fill(fan.starts.begin(), fan.starts.end() - 1);
    // In interval order, so in outline order within every bucket.
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        for (std::size_t b = first[i]; b <= last[i]; ++b) fan.edges[fill[b]++] = intervals[i].edge;
    }
}

// The cast of point_in_polygon, over the edges that can matter. Scanning all
// edges in order, the cast stops at the first edge that abandons it and
// counts the crossings of the edges before that one; an edge that does
// neither changes nothing. So the cast may test, in outline order, any set
// of edges that holds every edge that stops it or is crossed.
//
// The target T is one of the few points drawn after the seeding of the
// second, so the lines of the casts run through few points: a fan per
// target sorts the edges by the directions of the lines through T that can
// reach them. An edge e (not short: short edges do nothing) is in the set
// when
// - its line lies within parallel_reach of the ray's direction, or the
//   parallel test can hold (parallel_candidates, by direction, wherever it
//   lies); or
// - it is not finite or too upright for its crossing test (cast_everywhere_);
//   or
// - the line through P and T passes within reach(e) of the segment, the
//   fan's answer (edges within twice their reach of T are in every line's).
// The last rule is complete for the other edges. Their angle a to the line
// is above parallel_reach, so the parallel test fails and the rounding of
// the intersection X is that of the two lines' positions: the edge line's
// offset is off by about 2u(|c.x d.y| + |d.x c.y|) / L (u the unit
// roundoff, L the edge's length), the ray line's by 40u at most (|T| < 16,
// and |P - T| >= 1, which the redraws ensure), and the directions and the
// division add u|X| each; all of it over sin a along the line. With D the
// distance from the segment to the line, X lies D / sin a beyond the
// segment's nearer end along the edge: within 1e-5 of an end needs D <
// 1.42e-5 + rounding, and a crossing (X.x inside the edge's span, or X.y for
// a vertical edge) needs D < rounding * L / span across, the sin a
// cancelling both times. cast_reach bounds that with a factor of 32 to
// spare. The determinant's relative rounding, 2u / sin a, moves X by a part
// of its distance that, times L / span across (at most `steepest`), stays
// below 1e-4; more upright edges are tested by every cast.
bool outline_index::cast(const vec3& p, const vec3& target, int& crossings) const
{
    if (!finite(p)) return scan_cast(p, target, crossings);
    crossings = 0;
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    candidates_.clear();
    const double ux = p.x - target.x, uy = p.y - target.y;
    const double direction = fold(std::atan2(uy, ux));
    parallel_candidates(direction, std::sqrt(ux * ux + uy * uy));
    for (const std::uint32_t e : cast_everywhere_) take(e);
    const target_fan& fan = fan_of(target);
    for (const std::uint32_t e : fan.around) take(e);
    const std::size_t b =
        std::size_t(std::upper_bound(fan.bounds.begin(), fan.bounds.end(), direction) - fan.bounds.begin()) - 1;
    for (std::uint32_t k = fan.starts[b]; k < fan.starts[b + 1]; ++k) take(fan.edges[k]);
    // A bucket is in outline order: most casts take nothing else.
    if (!std::is_sorted(candidates_.begin(), candidates_.end())) std::sort(candidates_.begin(), candidates_.end());
    for (const std::uint32_t e : candidates_) {
        ++visits_;
        const edge_cast result = cast_long_edge(p, target, outline_[e], outline_[e + 1]);
        if (result == edge_cast::abandons) return true;
        if (result == edge_cast::crosses) ++crossings;
    }
    return false;
}

// The cast over every edge, for a point that is not finite.
bool outline_index::scan_cast(const vec3& p, const vec3& target, int& crossings) const
{
    crossings = 0;
    for (std::size_t e = 0; e + 1 < outline_.size(); ++e) {
        ++visits_;
        const edge_cast result = cast_edge(p, target, outline_[e], outline_[e + 1]);
        if (result == edge_cast::abandons) return true;
        if (result == edge_cast::crosses) ++crossings;
    }
    return false;
}
