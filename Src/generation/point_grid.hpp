// A bucket grid over plan points, so that "is any point within d in x and y"
// costs the points of a few cells instead of a scan of the whole list.
//
// The grid only narrows the search: it hands out candidates (their indices,
// in no particular order) and the caller applies its exact test. Points with
// a coordinate that is not finite are not kept, since no strict distance test
// can hold for them.
#pragma once

#include "generation/plane_geometry.hpp"
#include "host/memory.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

class point_grid {
public:
    // `cell` is the side of a cell: near the distances that are asked for.
    explicit point_grid(double cell) : per_cell_(1.0 / cell) {}

    void insert(const vec3& p, std::size_t index);

    // Calls visit(index) for every kept point that may lie within d of p in x
    // and y (a superset of those that do). visit answers false to stop.
    template <class Visit>
    void for_each_near(const vec3& p, double d, Visit&& visit) const
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || entries_.empty()) return;
        // A hair wider than asked, so that rounding cannot lose a point.
        const double reach = d * (1.0 + 1e-9) + 1e-12;
        const std::int64_t x0 = cell_of(p.x - reach), x1 = cell_of(p.x + reach);
        const std::int64_t y0 = cell_of(p.y - reach), y1 = cell_of(p.y + reach);
        for (std::int64_t cx = x0; cx <= x1; ++cx) {
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                const slot& s = slots_[find(cx, cy)];
                for (std::size_t e = s.head; e != none; e = entries_[e].next) {
                    if (!visit(entries_[e].index)) return;
                }
            }
        }
    }

private:
    static constexpr std::size_t none = ~std::size_t(0);
    // A cell of the open-addressed table: its key and its last entry.
    struct slot {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::size_t head = none;
    };
    // The points of a cell are a chain of entries, the newest first.
    struct entry {
        std::size_t index;
        std::size_t next;
    };

    std::int64_t cell_of(double v) const noexcept;
    // The slot of cell (x, y), or the empty slot where it would go.
    std::size_t find(std::int64_t x, std::int64_t y) const noexcept
    {
        const std::size_t mask = slots_.size() - 1;
        std::uint64_t h = std::uint64_t(x) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(y) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 31;
        for (std::size_t at = std::size_t(h) & mask;; at = (at + 1) & mask) {
            const slot& s = slots_[at];
            if (s.head == none || (s.x == x && s.y == y)) return at;
        }
    }
    void grow();

    // Cells per unit: the cell of v is floor(v * per_cell_), monotonic in v,
    // which is all the queries' margins rely on.
    double per_cell_;
    std::size_t used_ = 0;
    QZ::HostVector<slot> slots_;
    QZ::HostVector<entry> entries_;
};

// A k-d tree over a fixed list of plan points, some of them marked. The
// searches see the marked points whose index lies in a range; marking costs
// the depth of the tree, so the marked set can grow between searches. Points
// with a coordinate that is not finite are never found.
class marked_point_tree {
public:
    explicit marked_point_tree(std::span<const vec3> points);

    void mark(std::size_t index);

    // The smallest plan distance sqrt(dx^2 + dy^2) (as the builder computes
    // it) from p to a marked point i in [from, to) with |dx| < d and |dy| <
    // d, and the lowest index at that distance; false when there is none.
    bool nearest(const vec3& p, double d, std::size_t from, std::size_t to, double& distance,
                 std::size_t& index) const;
    // The highest index i in [from, to) of a marked point with |dx| < d and
    // |dy| < d; false when there is none.
    bool last_within(const vec3& p, double d, std::size_t from, std::size_t to, std::size_t& index) const;
    // Calls visit(i) for every marked point i in [from, to) with |dx| < d and
    // |dy| < d, in no order.
    template <class Visit>
    void for_each_within(const vec3& p, double d, std::size_t from, std::size_t to, Visit&& visit) const;

private:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    struct node {
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;  // the box of its points
        std::uint32_t begin = 0, end = 0;              // its points in order_
        std::uint32_t left = none, right = none, parent = none;
        std::uint32_t marked_low = none;               // lowest and highest marked index below it
        std::uint32_t marked_high = 0;
    };

    std::uint32_t build(std::uint32_t begin, std::uint32_t end, std::uint32_t parent);
    // Whether the node may hold a marked point in [from, to) within d of p.
    bool may_hold(const node& n, const vec3& p, double d, std::size_t from, std::size_t to) const noexcept;
    bool is_marked(std::size_t i) const noexcept { return marked_[i] != 0; }

    std::span<const vec3> points_;
    QZ::HostVector<std::uint32_t> order_;   // point indices, grouped by node
    QZ::HostVector<std::uint32_t> leaf_;    // the leaf of each point
    QZ::HostVector<node> nodes_;
    QZ::HostVector<std::uint8_t> marked_;
    std::uint32_t root_ = none;
};

template <class Visit>
void marked_point_tree::for_each_within(const vec3& p, double d, std::size_t from, std::size_t to,
                                        Visit&& visit) const
{
    if (root_ == none) return;
    std::uint32_t stack[64];
    std::size_t depth = 0;
    stack[depth++] = root_;
    while (depth > 0) {
        const node& n = nodes_[stack[--depth]];
        if (!may_hold(n, p, d, from, to)) continue;
        if (n.left == none) {
            for (std::uint32_t k = n.begin; k < n.end; ++k) {
                const std::uint32_t i = order_[k];
                if (i < from || i >= to || !is_marked(i)) continue;
                if (std::fabs(p.x - points_[i].x) < d && std::fabs(p.y - points_[i].y) < d) visit(std::size_t(i));
            }
            continue;
        }
        stack[depth++] = n.left;
        stack[depth++] = n.right;
    }
}
