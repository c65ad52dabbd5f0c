#include "generation/outline_index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

// Cells per side at most, whatever the outline's size.
constexpr std::size_t max_side = 4096;
// Cell of the point grid: near the distances asked of it (0.01 to 1.0).
constexpr double point_cell = 1.0;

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
    // However steep: its slope test holds only within its x span and within
    // 0.01 of its width of its line, which the reach covers.
    return finite_xy(first) && finite_xy(second);
}

namespace {

// The cast's rounding, bounded per edge and per cast (see outline_index::cast).
constexpr double unit_round = 0x1p-53;
// Edges whose line lies within this angle of the ray's are tested by the
// cast by their direction, wherever they lie.
constexpr double parallel_reach = 1e-5;
// Fans kept at once.
constexpr std::size_t kept_fans = 8;
constexpr double pi = std::numbers::pi;

// The distance from the ray's line within which the edge from c to d (in the
// cast frame) can make the cast stop or count a crossing, leaving out the
// rounding of the ray's own line (ray_rounding); 0 when no finite bound holds.
double cast_reach(const vec3& c, const vec3& d) noexcept
{
    const double w = std::fabs(d.x - c.x), h = std::fabs(d.y - c.y);
    const double length = std::hypot(d.x - c.x, d.y - c.y);
    const double across = nearly_equal(c.x, d.x, 1e-5) ? h : w;
    const double size = std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(d.x), std::fabs(d.y)});
    const double offset = std::fabs(c.x * d.y) + std::fabs(d.x * c.y);
    const double rounding = 64.0 * unit_round * (size + offset / length);
    const double reach = 2e-5 + 2.0 * rounding * std::max(length / across, 1.0);
    return std::isfinite(reach) ? reach : 0.0;
}

// How far rounding may move the line through the target t and the point p
// (in the cast frame, `length` apart): its constant term's rounding over its
// length, with room to spare.
double ray_rounding(const vec3& t, const vec3& p, double length) noexcept
{
    return 8.0 * unit_round * (std::fabs(t.x * p.y) + std::fabs(p.x * t.y)) / length;
}

// ray_rounding of every cast through the target t at most: the redraws keep
// p 1.0 from t in x or y (less the frame's rounding), and |t.x p.y| + |p.x
// t.y| <= |t| |p| <= |t| (|t| + |p - t|).
double ray_allowance(const vec3& t) noexcept
{
    const double size = std::hypot(t.x, t.y) + 1.0;
    return 9.0 * unit_round * size * size;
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
    : outline_(outline), origin_(cast_frame_origin(outline)), points_(point_cell), edges_([&] {
          double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
          for (const vec3& p : outline) {
              if (!finite_xy(p)) continue;
              x0 = std::min(x0, p.x);
              y0 = std::min(y0, p.y);
              x1 = std::max(x1, p.x);
              y1 = std::max(y1, p.y);
          }
          if (x0 > x1) x0 = y0 = x1 = y1 = 0.0;
          return cell_grid(x0, y0, x1, y1, outline.size());
      }())
{
    frame_.reserve(outline.size());
    for (std::size_t i = 0; i < outline.size(); ++i) {
        points_.insert(outline[i], i);
        frame_.push_back(in_cast_frame(outline[i], origin_));
    }
    const std::size_t edges = outline.size() < 2 ? 0 : outline.size() - 1;
    seen_.assign(edges, 0);
    for (std::size_t i = 0; i < edges; ++i) {
        const auto edge = static_cast<std::uint32_t>(i);
        if (placeable_edge(outline[i], outline[i + 1])) {
            edges_.for_each_cell_near_segment(outline[i], outline[i + 1], on_edge_reach(outline[i], outline[i + 1]),
                                              [&](std::size_t cell) { edges_.add(cell, edge); });
        } else {
            everywhere_.push_back(edge);
        }
        // The casts see the edge in their frame.
        const vec3& a = frame_[i];
        const vec3& b = frame_[i + 1];
        if (short_edge(a, b)) continue;
        const double reach = finite_xy(a) && finite_xy(b) ? cast_reach(a, b) : 0.0;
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
    // Every distance from such a point fails its strict test.
    if (!finite_xy(p)) return false;
    bool at_point = false;
    points_.for_each_near(p, 0.01, [&](std::size_t i) {
        at_point = std::fabs(outline_[i].x - p.x) < 0.01 && std::fabs(outline_[i].y - p.y) < 0.01;
        return !at_point;
    });
    if (at_point) return true;
    if (outline_.size() < 2) return false;
    const auto on_edge = [&](std::uint32_t e) {
        ++visits_;
        return point_on_edge(p, outline_[e], outline_[e + 1]);
    };
    for (const std::uint32_t e : edges_.at(edges_.cell_of(p))) {
        if (on_edge(e)) return true;
    }
    for (const std::uint32_t e : everywhere_) {
        if (on_edge(e)) return true;
    }
    return false;
}

bool outline_index::in_polygon(const vec3& p) const
{
    const vec3 from = in_cast_frame(p, origin_);
    return point_in_polygon_by(
        p, outline_.size(), [&](const vec3& q) { return target_on_outline(q); },
        [&](const vec3& target, int& crossings) { return cast(from, target, crossings); });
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
    fan.at = in_cast_frame(target, origin_);
    fan.allowance = ray_allowance(fan.at);
    build_fan(fan);
    return fan;
}

void outline_index::build_fan(target_fan& fan) const
{
    // Each edge's directions: the lines through the target that pass within
    // its reach (and the allowance for the ray's rounding) of it, a fattened
    // segment seen from outside, so an interval of less than pi; folded into
    // 0 to pi, an interval may be cut in two.
    struct interval {
        double lo, hi;
        std::uint32_t edge;
    };
    QZ::HostVector<interval> intervals;
    intervals.reserve(fan_edges_.size() + fan_edges_.size() / 8);
    fan.around.clear();
    fan.nearest = INFINITY;
    const double tx = fan.at.x, ty = fan.at.y;
    // The direction and distance of every outline point from the target.
    QZ::HostVector<double> heading(frame_.size()), apart(frame_.size());
    for (std::size_t i = 0; i < frame_.size(); ++i) {
        const double dx = frame_[i].x - tx, dy = frame_[i].y - ty;
        heading[i] = std::atan2(dy, dx);
        apart[i] = std::sqrt(dx * dx + dy * dy);
    }
    for (std::size_t k = 0; k < fan_edges_.size(); ++k) {
        const std::uint32_t e = fan_edges_[k];
        const double reach = fan_reach_[k];
        const vec3& c = frame_[e];
        const vec3& d = frame_[e + 1];
        // The target's distance from the segment.
        const double vx = d.x - c.x, vy = d.y - c.y, wx = tx - c.x, wy = ty - c.y;
        const double t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0, 1.0);
        const double ax = wx - t * vx, ay = wy - t * vy;
        if (!(std::sqrt(ax * ax + ay * ay) > 2.0 * (reach + fan.allowance))) {
            fan.around.push_back(e);
            continue;
        }
        // Both ends are more than twice the reach away: asin(reach / r) is
        // below 1.05 reach / r. A hair more covers the rounding of the angles.
        const double r = std::min(apart[e], apart[e + 1]);
        fan.nearest = std::min(fan.nearest, r);
        const double widen = 1.05 * reach / r + 1e-12;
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
    const std::size_t buckets = fan.bounds.size();
    fan.leaves = std::bit_ceil(buckets);
    const std::size_t nodes = 2 * fan.leaves;
    // Calls add(node) for the nodes that cover the buckets first to last.
    const auto cover = [&](std::size_t first, std::size_t last, auto&& add) {
        for (std::size_t l = first + fan.leaves, r = last + fan.leaves + 1; l < r; l >>= 1, r >>= 1) {
            if (l & 1) add(l++);
            if (r & 1) add(--r);
        }
    };
    fan.starts.assign(nodes + 1, 0);
    QZ::HostVector<std::uint32_t> first(intervals.size()), last(intervals.size());
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        first[i] = std::uint32_t(bucket_of(fan, intervals[i].lo));
        last[i] = std::uint32_t(bucket_of(fan, intervals[i].hi));
        cover(first[i], last[i], [&](std::size_t node) { ++fan.starts[node + 1]; });
    }
    for (std::size_t n = 0; n < nodes; ++n) fan.starts[n + 1] += fan.starts[n];
    fan.edges.assign(fan.starts[nodes], 0);
    QZ::HostVector<std::uint32_t> fill(fan.starts.begin(), fan.starts.end() - 1);
    // In interval order, so in outline order within every node.
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        cover(first[i], last[i], [&](std::size_t node) { fan.edges[fill[node]++] = intervals[i].edge; });
    }
}

std::size_t outline_index::bucket_of(const target_fan& fan, double angle) noexcept
{
    return std::size_t(std::upper_bound(fan.bounds.begin(), fan.bounds.end(), angle) - fan.bounds.begin()) - 1;
}

void outline_index::take_directions(const target_fan& fan, double lo, double hi) const
{
    // An edge whose buckets meet lo to hi is in a node that meets them: the
    // nodes over those buckets and their ancestors, level by level.
    for (std::size_t l = bucket_of(fan, lo) + fan.leaves, r = bucket_of(fan, hi) + fan.leaves; l > 0; l >>= 1, r >>= 1) {
        for (std::size_t node = l; node <= r; ++node) {
            for (std::uint32_t k = fan.starts[node]; k < fan.starts[node + 1]; ++k) take(fan.edges[k]);
        }
    }
}

// The cast of point_in_polygon, over the edges that can matter. Scanning all
// edges in order, the cast stops at the first edge that abandons it and
// counts the crossings of the edges before that one; an edge that does
// neither changes nothing. So the cast may test, in outline order, any set
// of edges that holds every edge that stops it or is crossed.
//
// The cast is computed in the cast frame, near the outline, with the target
// T and the point P moved there. T is one of the few points drawn after the
// seeding of the second, so the lines of the casts run through few points: a
// fan per target sorts the edges by the directions of the lines through T
// that can reach them. An edge e (not short: short edges do nothing) is in
// the set when
// - its line lies within parallel_reach of the ray's direction, or the
//   parallel test can hold (parallel_candidates, by direction, wherever it
//   lies); or
// - it has no finite reach (an end not finite: cast_everywhere_); or
// - the line through P and T passes within reach(e) + r of the segment, r
//   the rounding of that line (ray_rounding): the fan's answer, its
//   directions widened by r over the nearest end (edges within twice their
//   reach and the fan's allowance for r of T are in every line's).
// The last rule is complete for the other edges. Their angle a to the line
// is above parallel_reach, so the parallel test fails, and the rounding of
// the intersection X comes from the two lines' positions, the determinant
// and the quotients, all of it over sin a (the first order holds: sin a >
// 1e-5). The ray's line off by r moves X along the edge's line, which a
// line within D of the segment reaches only for D < r (plus the rest). The
// edge's line is off by 2u(|c.x d.y| + |d.x c.y|) / L (u the unit roundoff,
// L the edge's length), and its direction, the determinant (relative 3u /
// sin a) and the quotients (u times the lines' distances from the frame's
// origin, below the edge's size plus D) move X by at most 8u(size + offset)
// over sin a in any direction. X lies D / sin a beyond the segment's nearer
// end along the edge: within 1e-5 of an end needs D < 1.42e-5 + rounding,
// and a crossing (X.x inside the edge's span, or X.y for a vertical edge)
// needs D < r + rounding * L / span across, the sin a cancelling both
// times. cast_reach bounds that with a factor of 16 to spare; in the frame
// the sizes are the outline's own, not the map's coordinates.
bool outline_index::cast(const vec3& p, const vec3& target, int& crossings) const
{
    const target_fan& fan = fan_of(target);
    const double ux = p.x - fan.at.x, uy = p.y - fan.at.y;
    const double norm = std::sqrt(ux * ux + uy * uy);
    const double slack = ray_rounding(fan.at, p, norm);
    if (!(slack <= fan.allowance)) return scan_cast(p, fan.at, crossings);
    crossings = 0;
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    candidates_.clear();
    const double direction = fold(std::atan2(uy, ux));
    parallel_candidates(direction, norm);
    for (const std::uint32_t e : cast_everywhere_) take(e);
    for (const std::uint32_t e : fan.around) take(e);
    // Within the allowance every end of the buckets' edges lies more than
    // twice reach + slack away: asin((reach + slack) / r) is below the
    // bucket's widening plus 1.05 slack / r.
    const double spread = slack > 0.0 ? 1.05 * slack / fan.nearest * (1.0 + 1e-9) : 0.0;
    if (!(spread < pi / 2)) {
        take_directions(fan, 0.0, pi);
    } else if (direction - spread < 0.0) {
        take_directions(fan, 0.0, direction + spread);
        take_directions(fan, direction - spread + pi, pi);
    } else if (direction + spread >= pi) {
        take_directions(fan, direction - spread, pi);
        take_directions(fan, 0.0, direction + spread - pi);
    } else {
        take_directions(fan, direction - spread, direction + spread);
    }
    // A bucket is in outline order: most casts take nothing else.
    if (!std::is_sorted(candidates_.begin(), candidates_.end())) std::sort(candidates_.begin(), candidates_.end());
    for (const std::uint32_t e : candidates_) {
        ++visits_;
        const edge_cast result = cast_long_edge(p, fan.at, frame_[e], frame_[e + 1]);
        if (result == edge_cast::abandons) return true;
        if (result == edge_cast::crosses) ++crossings;
    }
    return false;
}

// The cast over every edge, for a cast whose line's rounding the fans do not
// allow for.
bool outline_index::scan_cast(const vec3& p, const vec3& target, int& crossings) const
{
    crossings = 0;
    for (std::size_t e = 0; e + 1 < frame_.size(); ++e) {
        ++visits_;
        const edge_cast result = cast_edge(p, target, frame_[e], frame_[e + 1]);
        if (result == edge_cast::abandons) return true;
        if (result == edge_cast::crosses) ++crossings;
    }
    return false;
}
