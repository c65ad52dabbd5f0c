/*
 * Builds, chains and applies affine maps of the plan. insert_placement makes the map of one
 * reference, after folds an inner map into an outer one so that a nested point needs a single
 * apply, and similarity_of reads scale, turn and mirroring back out of the linear part.
 */
#include "generation/placement_2d.hpp"

#include <cmath>
#include <numbers>

API_Coord placement_2d::apply(double x, double y) const noexcept
{
    if (moves_only()) return {tx + x, ty + y};
    return {xx * x + xy * y + tx, yx * x + yy * y + ty};
}

API_Coord placement_2d::apply_linear(double dx, double dy) const noexcept
{
    if (moves_only()) return {dx, dy};
    return {xx * dx + xy * dy, yx * dx + yy * dy};
}

placement_2d placement_2d::after(const placement_2d& inner) const noexcept
{
    // The inner shift is a point to the outer map: with an outer scale of 2 and shift of 5 along
    // x, an inner shift of 3 becomes 2 * 3 + 5 = 11.
    const API_Coord shift = apply(inner.tx, inner.ty);
    if (inner.moves_only()) return {xx, xy, yx, yy, shift.x, shift.y};
    if (moves_only()) return {inner.xx, inner.xy, inner.yx, inner.yy, shift.x, shift.y};
    return {xx * inner.xx + xy * inner.yx, xx * inner.xy + xy * inner.yy,
            yx * inner.xx + yy * inner.yx, yx * inner.xy + yy * inner.yy, shift.x, shift.y};
}

placement_2d insert_placement(double base_x, double base_y, double scale_x, double scale_y, double rotation_degrees,
                              double at_x, double at_y) noexcept
{
    const double sx = scale_x == 0.0 ? 1.0 : scale_x;
    const double sy = scale_y == 0.0 ? 1.0 : scale_y;
    const double turn = rotation_degrees * std::numbers::pi / 180.0;
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    // The scales multiply whole columns, so they act before the turn.
    placement_2d map{c * sx, -s * sy, s * sx, c * sy, 0.0, 0.0};
    // The base point lands on the insertion point.
    const API_Coord base = map.apply_linear(base_x, base_y);
    // Solved so that apply(base) gives the insertion point: if the linear part takes the base to
    // (0, 2), inserting at (10, 10) needs the shift (10, 8).
    map.tx = at_x - base.x;
    map.ty = at_y - base.y;
    return map;
}

std::optional<similarity_2d> similarity_of(const placement_2d& p) noexcept
{
    if (p.moves_only()) return similarity_2d{};
    const double scale = std::hypot(p.xx, p.yx);
    // The second column is the first turned by +90 degrees (a turn) or by
    // -90 degrees (a mirror), of the same length.
    const double tolerance = 1e-9 * scale;
    // + 0.0 makes a -0 of a mirrored axis +0: a half turn is +180, not -180.
    const double degrees = std::atan2(p.yx + 0.0, p.xx) * 180.0 / std::numbers::pi;
    // A turn has yy = xx and xy = -yx, a mirror the opposite signs. Scales -1 and 1 without
    // rotation give xx = -1, yy = 1: mirrored, at 180 degrees.
    if (std::fabs(p.xy + p.yx) <= tolerance && std::fabs(p.yy - p.xx) <= tolerance)
        return similarity_2d{scale, degrees, false};
    if (std::fabs(p.xy - p.yx) <= tolerance && std::fabs(p.yy + p.xx) <= tolerance)
        return similarity_2d{scale, degrees, true};
    return std::nullopt;
}
