#include "generation/placement_2d.hpp"

#include <cmath>
#include <numbers>

namespace {

// a b, or 0 when either is 0: a zero entry of a map ignores even an infinite
// height or z scale, so that those reach the plan only through a tilted plane.
double times(double a, double b) noexcept { return a == 0.0 || b == 0.0 ? 0.0 : a * b; }

vec3 unit(const vec3& v) noexcept
{
    const double length = std::hypot(v.x, v.y, v.z);
    return {v.x / length, v.y / length, v.z / length};
}

vec3 cross(const vec3& a, const vec3& b) noexcept
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

API_Coord placement_2d::apply(double x, double y) const noexcept
{
    if (plan_is_identity()) return {tx + x, ty + y};
    return {xx * x + xy * y + tx, yx * x + yy * y + ty};
}

API_Coord placement_2d::apply(double x, double y, double z) const noexcept
{
    if (!lifts()) return apply(x, y);
    return {xx * x + xy * y + times(xz, z) + tx, yx * x + yy * y + times(yz, z) + ty};
}

API_Coord placement_2d::apply_linear(double dx, double dy, double dz) const noexcept
{
    if (moves_only()) return {dx, dy};
    return {xx * dx + xy * dy + times(xz, dz), yx * dx + yy * dy + times(yz, dz)};
}

placement_2d placement_2d::after(const placement_2d& inner) const noexcept
{
    placement_2d r;
    // The plan part as a 2D map composes it; heights add to it only where
    // this map lifts them into the plan.
    if (inner.plan_is_identity()) {
        r.xx = xx, r.xy = xy, r.yx = yx, r.yy = yy;
    } else if (plan_is_identity()) {
        r.xx = inner.xx, r.xy = inner.xy, r.yx = inner.yx, r.yy = inner.yy;
    } else {
        r.xx = xx * inner.xx + xy * inner.yx;
        r.xy = xx * inner.xy + xy * inner.yy;
        r.yx = yx * inner.xx + yy * inner.yx;
        r.yy = yx * inner.xy + yy * inner.yy;
    }
    if (lifts()) {
        r.xx += times(xz, inner.zx);
        r.xy += times(xz, inner.zy);
        r.yx += times(yz, inner.zx);
        r.yy += times(yz, inner.zy);
    }
    const API_Coord shift = apply(inner.tx, inner.ty, inner.tz);
    r.tx = shift.x;
    r.ty = shift.y;
    r.xz = times(xx, inner.xz) + times(xy, inner.yz) + times(xz, inner.zz);
    r.yz = times(yx, inner.xz) + times(yy, inner.yz) + times(yz, inner.zz);
    r.zx = times(zx, inner.xx) + times(zy, inner.yx) + times(zz, inner.zx);
    r.zy = times(zx, inner.xy) + times(zy, inner.yy) + times(zz, inner.zy);
    r.zz = times(zx, inner.xz) + times(zy, inner.yz) + times(zz, inner.zz);
    r.tz = times(zx, inner.tx) + times(zy, inner.ty) + times(zz, inner.tz) + tz;
    return r;
}

std::optional<placement_2d> plane_placement(const vec3& normal) noexcept
{
    const double length = std::hypot(normal.x, normal.y, normal.z);
    if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
    const vec3 az{normal.x / length, normal.y / length, normal.z / length};
    if (az.x == 0.0 && az.y == 0.0 && az.z > 0.0) return std::nullopt;
    // The arbitrary-axis rule: the plane's x axis is the world's y axis (for
    // a normal near the z axis) or z axis crossed with the normal.
    constexpr double near_z = 1.0 / 64.0;
    const vec3 ax = unit(std::fabs(az.x) < near_z && std::fabs(az.y) < near_z ? cross({0.0, 1.0, 0.0}, az)
                                                                             : cross({0.0, 0.0, 1.0}, az));
    const vec3 ay = unit(cross(az, ax));
    placement_2d plane;
    plane.xx = ax.x, plane.xy = ay.x, plane.xz = az.x;
    plane.yx = ax.y, plane.yy = ay.y, plane.yz = az.y;
    plane.zx = ax.z, plane.zy = ay.z, plane.zz = az.z;
    return plane;
}

placement_2d in_plane(const placement_2d& placement, const vec3& normal) noexcept
{
    const std::optional<placement_2d> plane = plane_placement(normal);
    return plane ? placement.after(*plane) : placement;
}

placement_2d insert_placement(const vec3& base, const vec3& scale, double rotation_degrees, const vec3& at,
                              const vec3& normal, API_Coord grid_offset) noexcept
{
    const double sx = scale.x == 0.0 ? 1.0 : scale.x;
    const double sy = scale.y == 0.0 ? 1.0 : scale.y;
    const double sz = scale.z == 0.0 ? 1.0 : scale.z;
    const double turn = rotation_degrees * std::numbers::pi / 180.0;
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    placement_2d map{c * sx, -s * sy, s * sx, c * sy, 0.0, 0.0};
    map.zz = sz;
    double at_x = at.x;
    double at_y = at.y;
    if (grid_offset.x != 0.0 || grid_offset.y != 0.0) {
        at_x += c * grid_offset.x - s * grid_offset.y;
        at_y += s * grid_offset.x + c * grid_offset.y;
    }
    // The base point lands on the insertion point.
    const API_Coord base_xy = map.apply_linear(base.x, base.y);
    map.tx = at_x - base_xy.x;
    map.ty = at_y - base_xy.y;
    map.tz = at.z - times(sz, base.z);
    const std::optional<placement_2d> plane = plane_placement(normal);
    return plane ? plane->after(map) : map;
}

std::optional<similarity_2d> similarity_of(const placement_2d& p) noexcept
{
    if (p.plan_is_identity()) return similarity_2d{};
    const double scale = std::hypot(p.xx, p.yx);
    // The second column is the first turned by +90 degrees (a turn) or by
    // -90 degrees (a mirror), of the same length.
    const double tolerance = 1e-9 * scale;
    // + 0.0 makes a -0 of a mirrored axis +0: a half turn is +180, not -180.
    const double degrees = std::atan2(p.yx + 0.0, p.xx) * 180.0 / std::numbers::pi;
    if (std::fabs(p.xy + p.yx) <= tolerance && std::fabs(p.yy - p.xx) <= tolerance)
        return similarity_2d{scale, degrees, false};
    if (std::fabs(p.xy - p.yx) <= tolerance && std::fabs(p.yy + p.xx) <= tolerance)
        return similarity_2d{scale, degrees, true};
    return std::nullopt;
}
