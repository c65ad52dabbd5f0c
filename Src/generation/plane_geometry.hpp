// Points of the terrain and the plan tests of a point against the area
// outline. The tests read x and y only. An outline is an ordered list of
// points whose edges join consecutive points; no edge joins the last point
// back to the first (a closed outline repeats its first point).
#pragma once

#include <cstddef>
#include <span>

// A point or vector of the models and the area file.
struct vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

vec3 vec3_add(const vec3& a, const vec3& b) noexcept;
// `p` rotated counter-clockwise about the z axis by `angle` radians; z kept.
vec3 vec3_rotate_z(const vec3& p, double angle) noexcept;
// The same rotation with the angle's cosine and sine given.
vec3 vec3_rotate_z(const vec3& p, double cos_angle, double sin_angle) noexcept;

// |a - b| < eps.
bool nearly_equal(double a, double b, double eps) noexcept;
// Whether the line through a and b and the line through c and d are parallel:
// the cross product of the two (not normalised) directions is below 1e-5.
bool lines_parallel(const vec3& a, const vec3& b, const vec3& c, const vec3& d) noexcept;
// Where the infinite lines through a, b and through c, d meet (z = 0). The
// lines must not be parallel (lines_parallel first).
vec3 line_intersection(const vec3& a, const vec3& b, const vec3& c, const vec3& d) noexcept;

// Whether `p` lies on the outline: within 0.01 in x and y of one of its points
// (index -1), or on one of its edges (index = the first such edge, point i to
// point i + 1). The index is left alone when the answer is false.
bool point_on_outline_index(const vec3& p, std::span<const vec3> outline, std::ptrdiff_t& index) noexcept;
bool point_on_outline(const vec3& p, std::span<const vec3> outline) noexcept;

// Whether `p` lies on the edge from `first` to `second` (the edge test of
// point_on_outline_index).
bool point_on_edge(const vec3& p, const vec3& first, const vec3& second) noexcept;

// An edge shorter than 1e-5 (a repeated point): the ray test neither counts
// it nor gives up at it.
bool short_edge(const vec3& first, const vec3& second) noexcept;

// What one edge does to the ray from `p` through `target` and on beyond it:
// nothing, a crossing, or an end to the cast (the edge is parallel to the
// ray, or the ray's line meets the edge's line at one of its ends).
enum class edge_cast { passes, crosses, abandons };
edge_cast cast_edge(const vec3& p, const vec3& target, const vec3& first, const vec3& second) noexcept;
// cast_edge for an edge known not to be short.
edge_cast cast_long_edge(const vec3& p, const vec3& target, const vec3& first, const vec3& second) noexcept;

// Whether x and y are finite.
bool finite_xy(const vec3& p) noexcept;

// The frame of the casts: its origin is the outline's first point with finite
// x and y (the plan origin when there is none). Map coordinates reach 6.6e6;
// a cast computed there forms products near 4e12 whose rounding exceeds the
// 1e-5 windows of the edge tests, while near the outline the same geometry
// is computed well conditioned.
vec3 cast_frame_origin(std::span<const vec3> outline) noexcept;
// `p` in the frame of `origin` (x and y moved, z 0).
vec3 in_cast_frame(const vec3& p, const vec3& origin) noexcept;

// Even-odd ray test of `p` against the outline, with rays towards random
// targets, each cast computed in the outline's cast frame. Reseeds the
// process-wide generator of crt from the calendar clock at every call, so two
// calls within one second draw the same targets. For a point on the outline
// the answer may depend on the rays drawn. A point whose x or y is not finite
// is outside: no edge can stop or be crossed by its casts.
bool point_in_polygon(const vec3& p, std::span<const vec3> outline) noexcept;

// The ray test of point_in_polygon over any representation of the outline:
// on_outline(q) is point_on_outline(q), and cast(target, crossings) sets
// crossings to the count of the cast towards target and answers true when
// the cast was abandoned. `points` is the number of points of the outline.
namespace ray_test {
// Seeds the generator from the calendar clock.
void seed() noexcept;
// A target in the square 0 to 9.999 of absolute plan coordinates.
vec3 draw_target() noexcept;
// A target within 1.0 of p in x and y, or level with p in x or y.
bool near_or_on_axis(const vec3& target, const vec3& p) noexcept;
constexpr int max_tries = 5;
} // namespace ray_test

template <class OnOutline, class Cast>
bool point_in_polygon_by(const vec3& p, std::size_t points, OnOutline&& on_outline, Cast&& cast)
{
    // Every cast of such a point meets its edges in no point: it ends with no
    // crossing, whatever the targets.
    if (!finite_xy(p)) return false;
    ray_test::seed();
    int tries = 0;
    int crossings = 0;
    for (;;) {
        if (tries >= ray_test::max_tries) return crossings % 2 == 1;
        ++tries;
        vec3 target = ray_test::draw_target();
        // The outline is looked at only when the cheap rules pass.
        while (ray_test::near_or_on_axis(target, p) || (tries < ray_test::max_tries && on_outline(target))) {
            ++tries;
            target = ray_test::draw_target();
        }
        if (points < 2) return false;
        if (!cast(target, crossings)) return crossings % 2 == 1;
    }
}
