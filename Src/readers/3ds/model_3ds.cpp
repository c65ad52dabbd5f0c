/*
 * Compares vertices with float ==, so -0.0 equals 0.0 and NaN equals nothing.
 */
#include "readers/3ds/model_3ds.hpp"

bool points_equal(const vertex_3ds& p, const vertex_3ds& q) noexcept
{
    return p.x == q.x && p.y == q.y && p.z == q.z;
}
