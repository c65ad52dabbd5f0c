/*
 * Decides whether contours form a simple polygon, and rebuilds one that is not as simple pieces by
 * a Clipper union. The test works on the plan's own doubles with exact comparisons, while the
 * split works on whole micrometres. Neither calls the other, and the split indexes the points by
 * the contour ends without checking them. Clipper hands back bare coordinates, so a map from
 * rounded position to input number is filled on the way in and read on the way out.
 */
#include "polygon_split.hpp"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// Clipper works on integers: the plan's metres in micrometres.
constexpr double clipper_scale = 1.0e6;

// A directed edge from a to b. Contour and position let neighbours be told by their place, without
// comparing coordinates.
struct edge {
    plan_point a;
    plan_point b;
    std::size_t contour;
    std::size_t position;      // index within the contour
    std::size_t contour_size;
};

// The corners of one contour without a closing repeat of the first.
std::vector<plan_point> corners_of(std::span<const plan_point> contour)
{
    std::vector<plan_point> corners(contour.begin(), contour.end());
    if (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
    return corners;
}

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a, 0 when the three are in line. For (0,0), (1,0), (0,1) it is 1.
double cross(const plan_point& o, const plan_point& a, const plan_point& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Tests the bounding box only, so it answers correctly only for a p already known to lie on the
// line through a and b.
bool on_segment(const plan_point& p, const plan_point& a, const plan_point& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

int sign(double value) { return value > 0.0 ? 1 : value < 0.0 ? -1 : 0; }

// Closed segments that share any point.
bool segments_meet(const plan_point& a, const plan_point& b, const plan_point& c, const plan_point& d)
{
    const int d1 = sign(cross(c, d, a));
    const int d2 = sign(cross(c, d, b));
    const int d3 = sign(cross(a, b, c));
    const int d4 = sign(cross(a, b, d));
    // A true crossing: the ends of each segment lie strictly on opposite sides of the other. The
    // return below takes the touching cases, where an end lies on the other segment, and overlaps
    // in one line.
    if (d1 != d2 && d3 != d4 && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0) return true;
    return (d1 == 0 && on_segment(a, c, d)) || (d2 == 0 && on_segment(b, c, d)) ||
           (d3 == 0 && on_segment(c, a, b)) || (d4 == 0 && on_segment(d, a, b));
}

bool neighbours(const edge& e, const edge& f)
{
    if (e.contour != f.contour) return false;
    const std::size_t n = e.contour_size;
    // The modulo joins the last edge to the first: with n = 4, positions 3 and 0 are neighbours.
    return (e.position + 1) % n == f.position || (f.position + 1) % n == e.position;
}

// Neighbouring edges share exactly their common corner: they must not fold
// back onto each other.
bool folds_back(const edge& first, const edge& second)
{
    // second starts where first ends
    return sign(cross(first.a, first.b, second.b)) == 0 &&
           (first.b.x - first.a.x) * (second.b.x - second.a.x) + (first.b.y - first.a.y) * (second.b.y - second.a.y) <
               0.0;
}

ClipperLib::IntPoint to_clipper(const plan_point& p)
{
    // Rounds to the nearest micrometre, so 1.2345678 becomes 1234568. Points that round to the
    // same pair are one point to Clipper.
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * clipper_scale)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * clipper_scale))};
}

// Leads from a rounded position back to the input vertex. The points are only viewed, so the
// caller's array must outlive the lookup.
struct vertex_lookup {
    std::map<std::pair<ClipperLib::cInt, ClipperLib::cInt>, std::int32_t> numbers;   // lowest number of a point
    std::span<const plan_point> points;
};

void add_contour(polygon_piece& piece, const ClipperLib::Path& path, const vertex_lookup& lookup)
{
    // Without this return the closing step below would read a first point that does not exist.
    if (path.empty()) return;
    const std::size_t first = piece.points.size();
    for (const ClipperLib::IntPoint& p : path) {
        const auto found = lookup.numbers.find({p.X, p.Y});
        const std::int32_t number = found == lookup.numbers.end() ? 0 : found->second;
        // An input vertex keeps its own coordinates; a made one comes back from micrometres.
        piece.points.push_back(number != 0 ? lookup.points[static_cast<std::size_t>(number - 1)]
                                           : plan_point{double(p.X) / clipper_scale, double(p.Y) / clipper_scale});
        piece.vertex_numbers.push_back(number);
    }
    // Clipper's paths do not repeat their first point, so the repeat is added with the same vertex
    // number. The ends count through the whole piece: a square with a square hole has ends 5 and
    // 10.
    piece.points.push_back(piece.points[first]);
    piece.vertex_numbers.push_back(piece.vertex_numbers[first]);
    piece.contour_ends.push_back(static_cast<std::int32_t>(piece.points.size()));
}

} // namespace

bool contour_ends_valid(std::size_t point_count, std::span<const std::int32_t> contour_ends)
{
    if (contour_ends.empty()) return false;
    // Starting from 0 refuses a first end of 0 or less, and the rising rule refuses empty
    // contours, so the later casts to std::size_t never see a negative number.
    std::int32_t previous = 0;
    for (const std::int32_t end : contour_ends) {
        if (end <= previous) return false;
        previous = end;
    }
    return static_cast<std::size_t>(previous) == point_count;
}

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
            // Each corner is a once, so testing a alone covers them all. This has to come before
            // the sort, whose ordering a NaN would break.
            if (!std::isfinite(a.x) || !std::isfinite(a.y)) return false;
            // The shoelace sum, twice the signed area: a unit square gives 2 or -2 by its
            // direction. Only 0 is refused, so both directions pass.
            area += a.x * b.y - b.x * a.y;
            edges.push_back({a, b, c, k, corners.size()});
        }
        if (area == 0.0) return false;
        all_corners.insert(all_corners.end(), corners.begin(), corners.end());
    }
    // Sorting brings equal corners side by side, also those of different contours, so one pass
    // finds every repeat.
    std::sort(all_corners.begin(), all_corners.end(),
              [](const plan_point& a, const plan_point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (std::adjacent_find(all_corners.begin(), all_corners.end()) != all_corners.end()) return false;

    for (std::size_t i = 0; i < edges.size(); ++i) {
        for (std::size_t j = i + 1; j < edges.size(); ++j) {
            const edge& e = edges[i];
            const edge& f = edges[j];
            if (neighbours(e, f)) {
                // folds_back needs the edges in running order, which is not always index order: in
                // a triangle, edge 2 runs into edge 0.
                const bool e_first = (e.position + 1) % e.contour_size == f.position;
                if (e_first ? folds_back(e, f) : folds_back(f, e)) return false;
                continue;
            }
            if (segments_meet(e.a, e.b, f.a, f.b)) return false;
        }
    }
    return true;
}

std::vector<polygon_piece> split_into_simple_pieces(std::span<const plan_point> points,
                                                    std::span<const std::int32_t> contour_ends)
{
    vertex_lookup lookup;
    lookup.points = points;
    ClipperLib::Paths paths;
    std::size_t begin = 0;
    for (const std::int32_t end_number : contour_ends) {
        const auto end = static_cast<std::size_t>(end_number);
        ClipperLib::Path path;
        for (std::size_t k = begin; k < end; ++k) {
            const ClipperLib::IntPoint p = to_clipper(points[k]);
            // emplace keeps the entry already there, so a repeated point goes by its lowest
            // number. In a square given with five points, the closing fifth is found as number 1.
            lookup.numbers.emplace(std::make_pair(p.X, p.Y), static_cast<std::int32_t>(k + 1));
            path.push_back(p);
        }
        begin = end;
        paths.push_back(std::move(path));
    }

    ClipperLib::Clipper clipper;
    clipper.StrictlySimple(true);
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    // Non-zero winding keeps both lobes of a bow tie though they turn opposite ways: (0,0), (2,2),
    // (2,0), (0,2) becomes two triangles that share the made point (1,1), numbered 0.
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    // Every outer contour with its holes is one piece; islands inside holes
    // are outer contours of their own.
    std::vector<polygon_piece> pieces;
    std::vector<const ClipperLib::PolyNode*> pending(tree.Childs.begin(), tree.Childs.end());
    // Walked by index because the loop appends to the list, which may move its storage and
    // invalidate iterators.
    for (std::size_t next = 0; next < pending.size(); ++next) {
        const ClipperLib::PolyNode* outer = pending[next];
        polygon_piece piece;
        add_contour(piece, outer->Contour, lookup);
        for (const ClipperLib::PolyNode* hole : outer->Childs) {
            add_contour(piece, hole->Contour, lookup);
            pending.insert(pending.end(), hole->Childs.begin(), hole->Childs.end());
        }
        if (!piece.points.empty()) pieces.push_back(std::move(piece));
    }
    return pieces;
}
