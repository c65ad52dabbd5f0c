// Where a block's coordinates land in the project: the map of a block
// reference (its block's base point taken off, its scales, its rotation, its
// insertion point, the plane it is placed in) and of references nested in one
// another, and the map of an entity drawn in a plane of its own.
#pragma once

#include "generation/plane_geometry.hpp"
#include "host/records.hpp"

#include <optional>

// An affine map of space whose x and y rows give the point in the plan:
// (x, y, z) goes to (xx x + xy y + xz z + tx, yx x + yy y + yz z + ty) there.
// The z row is kept so that maps compose: under a tilted plane a height
// reaches the plan. The identity by default.
struct placement_2d {
    double xx = 1.0;
    double xy = 0.0;
    double yx = 0.0;
    double yy = 1.0;
    double tx = 0.0;
    double ty = 0.0;
    double xz = 0.0;
    double yz = 0.0;
    double zx = 0.0;
    double zy = 0.0;
    double zz = 1.0;
    double tz = 0.0;

    // Whether x and y pass to the plan unchanged (heights aside).
    bool plan_is_identity() const noexcept { return xx == 1.0 && xy == 0.0 && yx == 0.0 && yy == 1.0; }
    // Whether points are only moved (and come out as the sum of point and
    // shift, exactly).
    bool moves_only() const noexcept { return plan_is_identity() && !lifts(); }
    // Whether heights reach the plan. A map of the drawing's own plane never
    // lifts, so its points are computed exactly as in a 2D map.
    bool lifts() const noexcept { return xz != 0.0 || yz != 0.0; }
    // A point at height 0.
    API_Coord apply(double x, double y) const noexcept;
    API_Coord apply(double x, double y, double z) const noexcept;
    // The linear part alone, for differences of points.
    API_Coord apply_linear(double dx, double dy, double dz = 0.0) const noexcept;
    // `inner` first, then this map.
    placement_2d after(const placement_2d& inner) const noexcept;
};

// The map from the plane whose normal is `normal` (groups 210, 220, 230 of an
// entity) to the drawing's coordinates, by the arbitrary-axis rule of the DXF
// format; none for the drawing's own plane (0, 0, 1), and for a normal of no
// length or not finite, which counts as absent.
std::optional<placement_2d> plane_placement(const vec3& normal) noexcept;

// `placement` after the map of the plane with `normal`: the map of an entity
// drawn in that plane.
placement_2d in_plane(const placement_2d& placement, const vec3& normal) noexcept;

// The map of a block reference in the plane with `normal`: the block's base
// point taken off, then the scales (0, as read for an absent group, counts
// as 1), then the rotation (degrees, counter-clockwise), then the move to
// the insertion point plus `grid_offset` (the copy's offset in a grid of
// references, turned with the reference but not scaled), then the plane.
placement_2d insert_placement(const vec3& base, const vec3& scale, double rotation_degrees, const vec3& at,
                              const vec3& normal, API_Coord grid_offset = {}) noexcept;

// A linear part that keeps circles circles: a uniform scale after a turn by
// `degrees` counter-clockwise, with the y axis mirrored first when `mirrored`.
struct similarity_2d {
    double scale = 1.0;
    double degrees = 0.0;
    bool mirrored = false;
};

// The plan part of the map as a similarity, or none when it stretches one
// axis more than the other (or shears): the plan of a circle drawn at one
// height under the map is then an ellipse.
std::optional<similarity_2d> similarity_of(const placement_2d& placement) noexcept;
