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

// Even-odd ray test of `p` against the outline, with rays towards random
// targets. Reseeds the process-wide generator of crt from the calendar clock
// at every call, so two calls within one second draw the same targets. For a
// point on the outline the answer may depend on the rays drawn.
bool point_in_polygon(const vec3& p, std::span<const vec3> outline) noexcept;
