/*
 * Two indexes over plan points. point_grid hashes square cells into a table and chains the points
 * of each cell. marked_point_tree builds its tree once, in the constructor; mark then updates
 * index bounds from a leaf up to the root, and the searches use those bounds and the nodes' boxes
 * to skip whole subtrees.
 */
#include "generation/point_grid.hpp"

#include <algorithm>

namespace {

// Cells beyond this number share the outermost cell: far-away points stay
// correct (the caller's exact test decides), they only share a bucket.
constexpr double max_cell = 1e15;

} // namespace

std::int64_t point_grid::cell_of(double v) const noexcept
{
    const double q = v * per_cell_;
    // The limits come before the cast, which is undefined for values outside the 64-bit range.
    if (!(q > -max_cell)) return std::int64_t(-max_cell);   // also NaN
    if (!(q < max_cell)) return std::int64_t(max_cell);
    // Truncation is corrected to a floor: -2.5 becomes -2, which is above q, so the cell is -3;
    // 2.5 stays at 2.
    const auto cell = static_cast<std::int64_t>(q);     // towards 0
    return double(cell) > q ? cell - 1 : cell;
}

void point_grid::insert(const vec3& p, std::size_t index)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Keeps at least half the slots empty, so that find always meets an end. With 16 slots, an
    // insert while 8 are used grows the table first; the very first insert creates it.
    if (2 * (used_ + 1) > slots_.size()) grow();
    const std::int64_t x = cell_of(p.x), y = cell_of(p.y);
    slot& s = slots_[find(x, y)];
    if (s.head == none) {
        // find may return an unclaimed slot, whose key is not yet that of the cell.
        s.x = x;
        s.y = y;
        ++used_;
    }
    entries_.push_back(entry{index, s.head});
    s.head = entries_.size() - 1;
}

void point_grid::grow()
{
    // Sizes run 16, 32, 64 and so on: find masks with size - 1 and needs a power of two. Cells are
    // looked up anew because the mask changes, while the chains stay valid as they are indices
    // into entries_.
    QZ::HostVector<slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    for (const slot& s : old) {
        if (s.head != none) slots_[find(s.x, s.y)] = s;
    }
}

namespace {

constexpr std::uint32_t leaf_size = 8;

// The plan distance as the builder computes it.
double plan_distance(double dx, double dy) noexcept { return std::sqrt(dx * dx + dy * dy); }

// How far p lies outside [lo, hi] on one axis (0 inside). Rounding is
// monotonic, so no point of the range lies nearer, as computed.
double gap(double v, double lo, double hi) noexcept
{
    if (v < lo) return lo - v;
    if (v > hi) return v - hi;
    return 0.0;
}

} // namespace

// Only a view of the points is kept, so they must outlive the tree and stay unchanged.
marked_point_tree::marked_point_tree(std::span<const vec3> points) : points_(points)
{
    // Points that are not finite keep none here, which makes the walk in mark end at once for
    // them.
    leaf_.assign(points.size(), none);
    marked_.assign(points.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) order_.push_back(std::uint32_t(i));
    }
    if (!order_.empty()) root_ = build(0, std::uint32_t(order_.size()), none);
}

// Reserves its id before the children are built, then fills a local copy: the recursion appends to
// nodes_ and may move it, so a reference held across the calls could dangle. The copy is stored at
// the end.
std::uint32_t marked_point_tree::build(std::uint32_t begin, std::uint32_t end, std::uint32_t parent)
{
    const auto id = std::uint32_t(nodes_.size());
    nodes_.emplace_back();
    node n;
    n.begin = begin;
    n.end = end;
    n.parent = parent;
    n.x0 = n.y0 = INFINITY;
    n.x1 = n.y1 = -INFINITY;
    for (std::uint32_t k = begin; k < end; ++k) {
        const vec3& q = points_[order_[k]];
        n.x0 = std::min(n.x0, q.x);
        n.y0 = std::min(n.y0, q.y);
        n.x1 = std::max(n.x1, q.x);
        n.y1 = std::max(n.y1, q.y);
    }
    if (end - begin > leaf_size) {
        const bool by_x = n.x1 - n.x0 >= n.y1 - n.y0;
        const std::uint32_t middle = begin + (end - begin) / 2;
        // Only order_[begin, end) is rearranged, so the ranges of finished nodes stay valid.
        // Splitting at the middle position, not at a coordinate, leaves both halves non-empty even
        // when all points coincide: 9 points become 4 and 5.
        std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                         [&](std::uint32_t a, std::uint32_t b) {
                             return by_x ? points_[a].x < points_[b].x : points_[a].y < points_[b].y;
                         });
        n.left = build(begin, middle, id);
        n.right = build(middle, end, id);
    } else {
        for (std::uint32_t k = begin; k < end; ++k) leaf_[order_[k]] = id;
    }
    nodes_[id] = n;
    return id;
}

void marked_point_tree::mark(std::size_t index)
{
    if (index >= points_.size() || marked_[index] != 0) return;
    marked_[index] = 1;
    const auto i = std::uint32_t(index);
    for (std::uint32_t at = leaf_[index]; at != none; at = nodes_[at].parent) {
        node& n = nodes_[at];
        n.marked_low = n.marked_low == none ? i : std::min(n.marked_low, i);
        n.marked_high = std::max(n.marked_high, i);
    }
}

bool marked_point_tree::may_hold(const node& n, const vec3& p, double d, std::size_t from,
                                 std::size_t to) const noexcept
{
    // Only a coarse filter: marks 5 and 9 pass for the range [6, 9) although neither is in it, so
    // the leaf loops test each index again.
    if (n.marked_low == none || n.marked_high < from || n.marked_low >= to) return false;
    return gap(p.x, n.x0, n.x1) < d && gap(p.y, n.y0, n.y1) < d;
}

bool marked_point_tree::nearest(const vec3& p, double d, std::size_t from, std::size_t to, double& distance,
                                std::size_t& index) const
{
    if (root_ == none) return false;
    bool found = false;
    double best = INFINITY;
    std::size_t best_index = 0;
    // Each level leaves at most one waiting sibling, and halving a 32-bit count ends well before
    // 64 levels.
    std::uint32_t stack[64];
    std::size_t depth = 0;
    stack[depth++] = root_;
    while (depth > 0) {
        const node& n = nodes_[stack[--depth]];
        if (!may_hold(n, p, d, from, to)) continue;
        // Ties are kept: the lowest index at the smallest distance is asked for.
        if (plan_distance(gap(p.x, n.x0, n.x1), gap(p.y, n.y0, n.y1)) > best) continue;
        if (n.left == none) {
            for (std::uint32_t k = n.begin; k < n.end; ++k) {
                const std::uint32_t i = order_[k];
                if (i < from || i >= to || !is_marked(i)) continue;
                const double dx = p.x - points_[i].x, dy = p.y - points_[i].y;
                // The negated form also rejects a p that is NaN, for which gap returns 0 and the
                // boxes filter nothing.
                if (!(std::fabs(dx) < d && std::fabs(dy) < d)) continue;
                const double r = plan_distance(dx, dy);
                if (r < best || (r == best && i < best_index)) {
                    best = r;
                    best_index = i;
                    found = true;
                }
            }
            continue;
        }
        // The nearer child last, so that it is searched first.
        const node& l = nodes_[n.left];
        const node& r = nodes_[n.right];
        const double dl = plan_distance(gap(p.x, l.x0, l.x1), gap(p.y, l.y0, l.y1));
        const double dr = plan_distance(gap(p.x, r.x0, r.x1), gap(p.y, r.y0, r.y1));
        stack[depth++] = dl < dr ? n.right : n.left;
        stack[depth++] = dl < dr ? n.left : n.right;
    }
    // With no hit these are infinity and 0; for an empty tree the early return leaves both
    // arguments untouched.
    distance = best;
    index = best_index;
    return found;
}

bool marked_point_tree::last_within(const vec3& p, double d, std::size_t from, std::size_t to,
                                    std::size_t& index) const
{
    if (root_ == none) return false;
    bool found = false;
    std::size_t best = 0;
    std::uint32_t stack[64];
    std::size_t depth = 0;
    stack[depth++] = root_;
    while (depth > 0) {
        const node& n = nodes_[stack[--depth]];
        // Once index 12 is found, a subtree whose highest mark is 12 or less cannot improve the
        // answer.
        if (!may_hold(n, p, d, from, to) || (found && n.marked_high <= best)) continue;
        if (n.left == none) {
            for (std::uint32_t k = n.begin; k < n.end; ++k) {
                const std::uint32_t i = order_[k];
                if (i < from || i >= to || !is_marked(i) || (found && i <= best)) continue;
                if (std::fabs(p.x - points_[i].x) < d && std::fabs(p.y - points_[i].y) < d) {
                    best = i;
                    found = true;
                }
            }
            continue;
        }
        stack[depth++] = n.left;
        stack[depth++] = n.right;
    }
    index = best;
    return found;
}
