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
#include <functional>
#include <unordered_map>
#include <utility>

class point_grid {
public:
    // `cell` is the side of a cell: near the distances that are asked for.
    explicit point_grid(double cell) : cell_(cell) {}

    void insert(const vec3& p, std::size_t index);

    // Calls visit(index) for every kept point that may lie within d of p in x
    // and y (a superset of those that do). visit answers false to stop.
    template <class Visit>
    void for_each_near(const vec3& p, double d, Visit&& visit) const
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || cells_.empty()) return;
        // A hair wider than asked, so that rounding cannot lose a point.
        const double reach = d * (1.0 + 1e-9) + 1e-12;
        const std::int64_t x0 = cell_of(p.x - reach), x1 = cell_of(p.x + reach);
        const std::int64_t y0 = cell_of(p.y - reach), y1 = cell_of(p.y + reach);
        for (std::int64_t cx = x0; cx <= x1; ++cx) {
            for (std::int64_t cy = y0; cy <= y1; ++cy) {
                const auto found = cells_.find(key{cx, cy});
                if (found == cells_.end()) continue;
                for (const std::size_t index : found->second) {
                    if (!visit(index)) return;
                }
            }
        }
    }

private:
    struct key {
        std::int64_t x;
        std::int64_t y;
        bool operator==(const key&) const noexcept = default;
    };
    struct key_hash {
        std::size_t operator()(const key& k) const noexcept
        {
            return std::hash<std::int64_t>()(k.x) ^ (std::hash<std::int64_t>()(k.y) * 0x9E3779B97F4A7C15ull);
        }
    };
    using bucket = QZ::HostVector<std::size_t>;

    std::int64_t cell_of(double v) const noexcept;

    double cell_;
    std::unordered_map<key, bucket, key_hash, std::equal_to<key>, QZ::HostAllocator<std::pair<const key, bucket>>>
        cells_;
};
