// The orientation of three plan points, decided exactly: the sign of the
// cross product (a - o) x (b - o), as the real numbers of the coordinates give
// it, not as their rounded product does. The polygon checks order and compare
// edges by it, so that their answers hold together for points that are
// nearly on one line.
#pragma once

#include "polygon_split.hpp"

// 1 when b lies to the left of the line from o through a (counter-clockwise),
// -1 when to the right, 0 when the three lie on one line. Exact for finite
// coordinates below about 1e150 in size.
int orientation(const plan_point& o, const plan_point& a, const plan_point& b);
