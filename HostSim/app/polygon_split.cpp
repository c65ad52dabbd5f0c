/*
 * Splits a plan polygon into simple pieces by a Clipper union on whole micrometres.
 * split_into_simple_pieces cuts the point list into contours, noting each rounded point's vertex
 * number in a vertex_lookup, then walks the result tree. add_contour turns each result path back
 * into metres, closes it and appends it to a piece. The split does not check the contour ends
 * itself; contour_ends_valid can be called first for that.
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

// Rounds to the nearest micrometre: x = 1.2345678 becomes 1234568. Input points that round alike
// become one point to Clipper.
ClipperLib::IntPoint to_clipper(const plan_point& p)
{
    return {static_cast<ClipperLib::cInt>(std::llround(p.x * clipper_scale)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * clipper_scale))};
}

struct vertex_lookup {
    std::map<std::pair<ClipperLib::cInt, ClipperLib::cInt>, std::int32_t> numbers;   // lowest number of a point
    std::span<const plan_point> points;
};

void add_contour(polygon_piece& piece, const ClipperLib::Path& path, const vertex_lookup& lookup)
{
    if (path.empty()) return;
    const std::size_t first = piece.points.size();
    // A result point is an input vertex only if its rounded coordinates match exactly; vertex
    // numbers start at 1, which leaves 0 free for points made at crossings.
    for (const ClipperLib::IntPoint& p : path) {
        const auto found = lookup.numbers.find({p.X, p.Y});
        const std::int32_t number = found == lookup.numbers.end() ? 0 : found->second;
        // An input vertex keeps its own coordinates; a made one comes back from micrometres.
        piece.points.push_back(number != 0 ? lookup.points[static_cast<std::size_t>(number - 1)]
                                           : plan_point{double(p.X) / clipper_scale, double(p.Y) / clipper_scale});
        piece.vertex_numbers.push_back(number);
    }
    piece.points.push_back(piece.points[first]);
    piece.vertex_numbers.push_back(piece.vertex_numbers[first]);
    // The count after closing is the 1-based number of the last point: a square outer contour ends
    // at 5, a square hole after it at 10.
    piece.contour_ends.push_back(static_cast<std::int32_t>(piece.points.size()));
}

} // namespace

bool contour_ends_valid(std::size_t point_count, std::span<const std::int32_t> contour_ends)
{
    if (contour_ends.empty()) return false;
    // Starting from 0 makes the first end at least 1. For 8 points {4, 8} passes, while {4, 4} and
    // {4, 7} fail.
    std::int32_t previous = 0;
    for (const std::int32_t end : contour_ends) {
        if (end <= previous) return false;
        previous = end;
    }
    return static_cast<std::size_t>(previous) == point_count;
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
            // emplace leaves an existing entry alone, so a repeated closing point keeps the number
            // of the first one.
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
    // Non-zero winding merges overlaps that run the same way, while a contour running against the
    // one around it cancels to 0 and leaves a hole.
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    // Every outer contour with its holes is one piece; islands inside holes
    // are outer contours of their own.
    std::vector<polygon_piece> pieces;
    // The list grows while it is walked, so the loop goes by index; insert could invalidate
    // iterators.
    std::vector<const ClipperLib::PolyNode*> pending(tree.Childs.begin(), tree.Childs.end());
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
