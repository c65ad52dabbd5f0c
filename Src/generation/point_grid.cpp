#include "generation/point_grid.hpp"

#include <algorithm>

namespace {

// Cells beyond this number share the outermost cell: far-away points stay
// correct (the caller's exact test decides), they only share a bucket.
constexpr double max_cell = 1e15;

} // namespace

std::int64_t point_grid::cell_of(double v) const noexcept
{
    const double cell = std::floor(v / cell_);
    return static_cast<std::int64_t>(std::clamp(cell, -max_cell, max_cell));
}

void point_grid::insert(const vec3& p, std::size_t index)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    cells_[key{cell_of(p.x), cell_of(p.y)}].push_back(index);
}
