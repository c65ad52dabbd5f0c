// The simple-polygon check of mesh outlines. Every pair of edges that are not
// neighbours must keep apart, and neighbours must not fold back onto each
// other. Rather than testing every pair, a sweep from left to right keeps the
// edges that the sweep line crosses in their order along it and tests only
// edges that come next to each other in that order: the first place where
// two edges meet is always found so (n log n for n edges).
#include "polygon_split.hpp"

#include "plane_orientation.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

struct edge {
    plan_point a;
    plan_point b;
    std::size_t contour = 0;
    std::size_t position = 0;      // index within the contour
    std::size_t contour_size = 0;
    plan_point left;               // the lesser end by x, then y
    plan_point right;
};

bool before(const plan_point& p, const plan_point& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }

// The corners of one contour without a closing repeat of the first.
std::vector<plan_point> corners_of(std::span<const plan_point> contour)
{
    std::vector<plan_point> corners(contour.begin(), contour.end());
    if (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
    return corners;
}

bool on_segment(const plan_point& p, const plan_point& a, const plan_point& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Closed segments that share any point.
bool segments_meet(const plan_point& a, const plan_point& b, const plan_point& c, const plan_point& d)
{
    const int d1 = orientation(c, d, a);
    const int d2 = orientation(c, d, b);
    const int d3 = orientation(a, b, c);
    const int d4 = orientation(a, b, d);
    if (d1 != d2 && d3 != d4 && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0) return true;
    return (d1 == 0 && on_segment(a, c, d)) || (d2 == 0 && on_segment(b, c, d)) ||
           (d3 == 0 && on_segment(c, a, b)) || (d4 == 0 && on_segment(d, a, b));
}

bool neighbours(const edge& e, const edge& f)
{
    if (e.contour != f.contour) return false;
    const std::size_t n = e.contour_size;
    return (e.position + 1) % n == f.position || (f.position + 1) % n == e.position;
}

// Neighbouring edges share exactly their common corner: they must not fold
// back onto each other. `second` starts where `first` ends.
bool folds_back(const edge& first, const edge& second)
{
    return orientation(first.a, first.b, second.b) == 0 &&
           (first.b.x - first.a.x) * (second.b.x - second.a.x) + (first.b.y - first.a.y) * (second.b.y - second.a.y) <
               0.0;
}

// Where edge t lies against edge s, for a t that starts no earlier than s:
// 1 above s's line, -1 below, 0 on it.
int side(const edge& s, const edge& t)
{
    if (const int o = orientation(s.left, s.right, t.left); o != 0) return o;
    return orientation(s.left, s.right, t.right);
}

// The order of the edges along the sweep line, from below: each pair is
// compared where the later of the two starts. Edges on one line go by index.
class sweep_order {
public:
    explicit sweep_order(const std::vector<edge>& edges) : edges_(&edges) {}
    bool operator()(std::size_t i, std::size_t j) const
    {
        if (i == j) return false;
        const edge& s = (*edges_)[i];
        const edge& t = (*edges_)[j];
        if (!before(t.left, s.left)) {
            const int r = side(s, t);
            return r != 0 ? r > 0 : i < j;
        }
        const int r = side(t, s);
        return r != 0 ? r < 0 : i < j;
    }

private:
    const std::vector<edge>* edges_;
};

// True when two edges that are not neighbours meet anywhere.
bool any_edges_meet(const std::vector<edge>& edges)
{
    struct event {
        plan_point at;
        std::size_t edge;
        bool starts;
    };
    std::vector<event> events;
    events.reserve(2 * edges.size());
    for (std::size_t k = 0; k < edges.size(); ++k) {
        events.push_back({edges[k].left, k, true});
        events.push_back({edges[k].right, k, false});
    }
    // By position; where edges end and start at one point, the ending ones
    // leave first (they are the corner's own two edges).
    std::sort(events.begin(), events.end(), [](const event& p, const event& q) {
        if (before(p.at, q.at)) return true;
        if (before(q.at, p.at)) return false;
        return !p.starts && q.starts;
    });

    using order = std::set<std::size_t, sweep_order>;
    order crossed{sweep_order(edges)};
    std::vector<order::iterator> place(edges.size(), crossed.end());
    const auto meet = [&](order::iterator p, order::iterator q) {
        if (p == crossed.end() || q == crossed.end()) return false;
        const edge& e = edges[*p];
        const edge& f = edges[*q];
        return !neighbours(e, f) && segments_meet(e.a, e.b, f.a, f.b);
    };
    for (const event& ev : events) {
        if (ev.starts) {
            const order::iterator at = crossed.insert(ev.edge).first;
            place[ev.edge] = at;
            const order::iterator above = std::next(at);
            if (meet(at, above)) return true;
            if (at != crossed.begin() && meet(std::prev(at), at)) return true;
        } else {
            const order::iterator at = place[ev.edge];
            const order::iterator above = std::next(at);
            const order::iterator below = at == crossed.begin() ? crossed.end() : std::prev(at);
            crossed.erase(at);
            if (meet(below, above)) return true;
        }
    }
    return false;
}

} // namespace

bool is_simple_polygon(std::span<const plan_point> points, std::span<const std::int32_t> contour_ends)
{
    if (!contour_ends_valid(points.size(), contour_ends)) return false;
    std::vector<edge> edges;
    std::vector<plan_point> all_corners;
    std::size_t begin = 0;
    for (std::size_t c = 0; c < contour_ends.size(); ++c) {
        const auto end = static_cast<std::size_t>(contour_ends[c]);
        const std::vector<plan_point> corners = corners_of(points.subspan(begin, end - begin));
        begin = end;
        if (corners.size() < 3) return false;
        double area = 0.0;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const plan_point& a = corners[k];
            const plan_point& b = corners[(k + 1) % corners.size()];
            if (!std::isfinite(a.x) || !std::isfinite(a.y)) return false;
            area += a.x * b.y - b.x * a.y;
            edges.push_back({a, b, c, k, corners.size(), before(b, a) ? b : a, before(b, a) ? a : b});
        }
        if (area == 0.0) return false;
        all_corners.insert(all_corners.end(), corners.begin(), corners.end());
    }
    std::sort(all_corners.begin(), all_corners.end(), before);
    if (std::adjacent_find(all_corners.begin(), all_corners.end()) != all_corners.end()) return false;

    // Each edge with the next one of its contour.
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const edge& e = edges[k];
        const edge& next = edges[k - e.position + (e.position + 1) % e.contour_size];
        if (folds_back(e, next)) return false;
    }
    return !any_edges_meet(edges);
}
