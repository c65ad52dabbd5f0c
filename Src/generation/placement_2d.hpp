// Where a block's coordinates land in the project: the map of a block
// reference (its block's base point taken off, its scales, its rotation, its
// insertion point) and of references nested in one another.
#pragma once

#include "host/records.hpp"

#include <optional>

// An affine map of the drawing's plane: (x, y) goes to
// (xx x + xy y + tx, yx x + yy y + ty). The identity by default.
struct placement_2d {
    double xx = 1.0;
    double xy = 0.0;
    double yx = 0.0;
    double yy = 1.0;
    double tx = 0.0;
    double ty = 0.0;

    // Whether the linear part is exactly the identity, so that points are
    // only moved (and come out as the sum of point and shift, exactly).
    bool moves_only() const noexcept { return xx == 1.0 && xy == 0.0 && yx == 0.0 && yy == 1.0; }
    API_Coord apply(double x, double y) const noexcept;
    // The linear part alone, for differences of points.
    API_Coord apply_linear(double dx, double dy) const noexcept;
    // `inner` first, then this map.
    placement_2d after(const placement_2d& inner) const noexcept;
};

// The map of a block reference: the block's base point taken off, then the
// scales (0, as read for an absent group, counts as 1), then the rotation
// (degrees, counter-clockwise), then the move to the insertion point.
placement_2d insert_placement(double base_x, double base_y, double scale_x, double scale_y, double rotation_degrees,
                              double at_x, double at_y) noexcept;

// A linear part that keeps circles circles: a uniform scale after a turn by
// `degrees` counter-clockwise, with the y axis mirrored first when `mirrored`.
struct similarity_2d {
    double scale = 1.0;
    double degrees = 0.0;
    bool mirrored = false;
};

// The map's linear part as a similarity, or none when it stretches one axis
// more than the other (or shears).
std::optional<similarity_2d> similarity_of(const placement_2d& placement) noexcept;
