/*
 * Tests whether a plan point lies on or inside an area outline, and supplies small vector helpers.
 * The outline test tries the points first, then the edges. The inside test hands
 * point_in_polygon_by two callbacks: one rejects targets on the outline, in absolute coordinates;
 * the other casts a ray in a frame near the outline, walking the edges until one abandons the
 * cast. The only state kept between calls is the crt generator, which is seeded before targets are
 * drawn.
 */
#include "generation/plane_geometry.hpp"

#include "host/random.hpp"

#include <cmath>

namespace {

// Distance in x and y from an outline point within which a point is at it.
constexpr double at_point = 0.01;
// Tolerance of the slope and offset tests of an edge.
constexpr double on_edge = 0.01;
// Decides when an edge is vertical, horizontal or short, when two points coincide, and when a
// target is level with the tested point. lines_parallel has its own literal limit.
constexpr double axis_eps = 1e-5;

// Takes the bounds in either order; a value equal to a bound, or equal bounds, gives false.
bool strictly_between(double v, double a, double b) noexcept { return (a < v && v < b) || (b < v && v < a); }

bool near_point(const vec3& a, const vec3& b) noexcept
{
    return nearly_equal(a.x, b.x, axis_eps) && nearly_equal(a.y, b.y, axis_eps);
}

} // namespace

// The ends are excluded, so p.x never equals x2 where the slope test divides by x2 - p.x. For the
// edge (0,0) to (10,5) and p (4,2), both slopes are 0.5, so p is on it.
bool point_on_edge(const vec3& p, const vec3& first, const vec3& second) noexcept
{
    const double x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y;
    const bool vertical = nearly_equal(x1, x2, axis_eps);
    const bool horizontal = nearly_equal(y1, y2, axis_eps);
    if (vertical && horizontal) return false;
    if (vertical) return strictly_between(p.y, y1, y2) && std::fabs(x1 - p.x) < on_edge;
    if (horizontal) return strictly_between(p.x, x1, x2) && std::fabs(y1 - p.y) < on_edge;
    // The slope of the edge against the slope from p to the edge's second end.
    return strictly_between(p.x, x1, x2) && std::fabs((y2 - y1) / (x2 - x1) - (y2 - p.y) / (x2 - p.x)) < on_edge;
}

bool short_edge(const vec3& first, const vec3& second) noexcept
{
    return std::hypot(second.x - first.x, second.y - first.y) < axis_eps;
}

edge_cast cast_edge(const vec3& p, const vec3& target, const vec3& first, const vec3& second) noexcept
{
    // A repeated point has almost no direction, so lines_parallel would report it parallel to any
    // ray and end the cast.
    return short_edge(first, second) ? edge_cast::passes : cast_long_edge(p, target, first, second);
}

edge_cast cast_long_edge(const vec3& p, const vec3& target, const vec3& first, const vec3& second) noexcept
{
    if (lines_parallel(target, p, first, second)) return edge_cast::abandons;
    const vec3 x = line_intersection(target, p, first, second);
    if (near_point(x, first) || near_point(x, second)) return edge_cast::abandons;
    // A vertical edge has no width in x, so y is compared instead. A positive ratio puts the
    // meeting point on the target's side of p, even beyond the target: p (0,0), target (2,2) and
    // edge (4,0) to (4,8) meet at (4,4), ratio 2, a crossing. near_or_on_axis has already rejected
    // targets level with p, which keeps the divisors from being zero.
    const bool crossed = nearly_equal(first.x, second.x, axis_eps)
                             ? strictly_between(x.y, first.y, second.y) && (x.y - p.y) / (target.y - p.y) > 0
                             : strictly_between(x.x, first.x, second.x) && (x.x - p.x) / (target.x - p.x) > 0;
    return crossed ? edge_cast::crosses : edge_cast::passes;
}

void ray_test::seed() noexcept { crt::srand(static_cast<unsigned int>(crt::time_seconds())); }

vec3 ray_test::draw_target() noexcept
{
    vec3 target;
    target.x = (crt::rand() % 10000) / 1000.0;
    target.y = (crt::rand() % 10000) / 1000.0;
    return target;
}

bool ray_test::near_or_on_axis(const vec3& target, const vec3& p) noexcept
{
    if (std::fabs(target.x - p.x) < 1.0 && std::fabs(target.y - p.y) < 1.0) return true;
    return nearly_equal(target.x, p.x, axis_eps) || nearly_equal(target.y, p.y, axis_eps);
}

vec3 vec3_add(const vec3& a, const vec3& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

vec3 vec3_rotate_z(const vec3& p, double angle) noexcept
{
    return vec3_rotate_z(p, std::cos(angle), std::sin(angle));
}

vec3 vec3_rotate_z(const vec3& p, double cos_angle, double sin_angle) noexcept
{
    return {p.x * cos_angle - p.y * sin_angle, p.x * sin_angle + p.y * cos_angle, p.z};
}

bool nearly_equal(double a, double b, double eps) noexcept { return std::fabs(a - b) < eps; }

bool lines_parallel(const vec3& a, const vec3& b, const vec3& c, const vec3& d) noexcept
{
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double vx = d.x - c.x, vy = d.y - c.y;
    return std::fabs(ux * vy - uy * vx) < 1e-5;
}

vec3 line_intersection(const vec3& a, const vec3& b, const vec3& c, const vec3& d) noexcept
{
    // Each line is written as a*x + b*y + c = 0 and the pair solved by determinants. det is the
    // same cross product that lines_parallel tests, hence that check first.
    const double a1 = a.y - b.y, b1 = b.x - a.x, c1 = a.x * b.y - b.x * a.y;
    const double a2 = c.y - d.y, b2 = d.x - c.x, c2 = c.x * d.y - d.x * c.y;
    const double det = a1 * b2 - a2 * b1;
    return {(b1 * c2 - b2 * c1) / det, (a2 * c1 - a1 * c2) / det, 0.0};
}

bool point_on_outline_index(const vec3& p, std::span<const vec3> outline, std::ptrdiff_t& index) noexcept
{
    for (const vec3& q : outline) {
        if (std::fabs(q.x - p.x) < at_point && std::fabs(q.y - p.y) < at_point) {
            index = -1;
            return true;
        }
    }
    // Writing i + 1 < size, not i < size - 1, keeps an empty outline from wrapping the unsigned
    // size.
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        if (point_on_edge(p, outline[i], outline[i + 1])) {
            index = static_cast<std::ptrdiff_t>(i);
            return true;
        }
    }
    return false;
}

bool point_on_outline(const vec3& p, std::span<const vec3> outline) noexcept
{
    std::ptrdiff_t index = 0;
    return point_on_outline_index(p, outline, index);
}

bool finite_xy(const vec3& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

vec3 cast_frame_origin(std::span<const vec3> outline) noexcept
{
    for (const vec3& q : outline) {
        if (finite_xy(q)) return {q.x, q.y, 0.0};
    }
    return {};
}

vec3 in_cast_frame(const vec3& p, const vec3& origin) noexcept { return {p.x - origin.x, p.y - origin.y, 0.0}; }

bool point_in_polygon(const vec3& p, std::span<const vec3> outline) noexcept
{
    const auto on_outline = [&](const vec3& q) { return point_on_outline(q, outline); };
    const vec3 origin = cast_frame_origin(outline);
    const vec3 from = in_cast_frame(p, origin);
    // Counts the crossings up to the first edge that ends the cast.
    const auto cast = [&](const vec3& target, int& crossings) {
        // The caller passes the same counter for each try, so crossings from an abandoned cast
        // must not carry over.
        crossings = 0;
        const vec3 towards = in_cast_frame(target, origin);
        for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
            const edge_cast e =
                cast_edge(from, towards, in_cast_frame(outline[i], origin), in_cast_frame(outline[i + 1], origin));
            if (e == edge_cast::abandons) return true;
            if (e == edge_cast::crosses) ++crossings;
        }
        return false;
    };
    return point_in_polygon_by(p, outline.size(), on_outline, cast);
}
