// The plain even-odd answer for a point against a ring of points with x and
// y, computed in long double near the ring's first point: the truth for
// points that lie well away from every edge, at any coordinates.
#pragma once

#include <cstddef>
#include <vector>

template <class Point>
bool inside_by_crossings(const std::vector<Point>& ring, double x, double y)
{
    if (ring.empty()) return false;
    const long double ox = ring[0].x, oy = ring[0].y, px = x - ox, py = y - oy;
    bool inside = false;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const long double ax = ring[i].x - ox, ay = ring[i].y - oy, bx = ring[i + 1].x - ox, by = ring[i + 1].y - oy;
        if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) inside = !inside;
    }
    return inside;
}
