/*
 * Appends simple shapes to a model object as vertices and triangles. Each shape adds its points
 * through `add_vertex`, which returns the index that the faces then refer to, so shapes can follow
 * one another in the same object. A box is made of six quads, while the pyramid and the disc share
 * vertices among their triangles. The order of a face's corners decides which way it faces.
 */
#include "mesh_shapes.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace qpkg {

namespace {

// Face indices have 16 bits. An object takes at most 65535 vertices, so the highest index is 65534
// and the count itself fits in 16 bits too.
std::uint16_t add_vertex(ModelObject& object, Point3 p)
{
    if (object.vertices.size() >= 0xFFFF) throw std::invalid_argument("3DS object " + object.name + " is full");
    object.vertices.push_back(p);
    return static_cast<std::uint16_t>(object.vertices.size() - 1);
}

} // namespace

void add_quad(ModelObject& object, Point3 p0, Point3 p1, Point3 p2, Point3 p3, std::uint16_t material)
{
    const std::uint16_t a = add_vertex(object, p0);
    const std::uint16_t b = add_vertex(object, p1);
    const std::uint16_t c = add_vertex(object, p2);
    const std::uint16_t d = add_vertex(object, p3);
    // Both triangles run along the diagonal from p0 to p2 and keep the winding of the quad.
    object.faces.push_back(ModelFace{a, b, c, material});
    object.faces.push_back(ModelFace{a, c, d, material});
}

void add_box(ModelObject& object, Point3 lo, Point3 hi, std::uint16_t side, std::uint16_t top)
{
    const Point3 b0{lo.x, lo.y, lo.z}, b1{hi.x, lo.y, lo.z}, b2{hi.x, hi.y, lo.z}, b3{lo.x, hi.y, lo.z};
    const Point3 t0{lo.x, lo.y, hi.z}, t1{hi.x, lo.y, hi.z}, t2{hi.x, hi.y, hi.z}, t3{lo.x, hi.y, hi.z};
    // Each quad brings its own four vertices, so a box adds 24 vertices and 12 faces. The floor
    // runs b0, b3, b2, b1, the reverse of the top's order, to face down.
    add_quad(object, b0, b3, b2, b1, side); // floor, facing down
    add_quad(object, b0, b1, t1, t0, side);
    add_quad(object, b1, b2, t2, t1, side);
    add_quad(object, b2, b3, t3, t2, side);
    add_quad(object, b3, b0, t0, t3, side);
    add_quad(object, t0, t1, t2, t3, top);
}

void add_pyramid(ModelObject& object, Point3 lo, Point3 hi, float apex_z, std::uint16_t material)
{
    const std::uint16_t c0 = add_vertex(object, {lo.x, lo.y, lo.z});
    const std::uint16_t c1 = add_vertex(object, {hi.x, lo.y, lo.z});
    const std::uint16_t c2 = add_vertex(object, {hi.x, hi.y, lo.z});
    const std::uint16_t c3 = add_vertex(object, {lo.x, hi.y, lo.z});
    const std::uint16_t apex = add_vertex(object, {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, apex_z});
    // Each side joins two neighbouring base corners to the shared apex; the last pair leads back
    // to the first corner.
    for (const auto& [a, b] : {std::pair{c0, c1}, std::pair{c1, c2}, std::pair{c2, c3}, std::pair{c3, c0}})
        object.faces.push_back(ModelFace{a, b, apex, material});
    // The base is two triangles with reversed winding, so that it faces down.
    object.faces.push_back(ModelFace{c0, c2, c1, material});
    object.faces.push_back(ModelFace{c0, c3, c2, material});
}

void add_disc(ModelObject& object, Point3 centre, float radius, int sides, std::uint16_t material)
{
    if (sides < 3) throw std::invalid_argument("a disc needs at least three sides");
    const std::uint16_t middle = add_vertex(object, centre);
    // Read after the middle is added, so it is the index of the first rim vertex.
    const std::uint16_t first = static_cast<std::uint16_t>(object.vertices.size());
    for (int i = 0; i < sides; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / sides;
        add_vertex(object, {centre.x + radius * static_cast<float>(std::cos(angle)),
                            centre.y + radius * static_cast<float>(std::sin(angle)), centre.z});
    }
    for (int i = 0; i < sides; ++i) {
        const auto a = static_cast<std::uint16_t>(first + i);
        // The remainder closes the ring: with four sides, the last triangle (i = 3) ends at rim
        // vertex 0.
        const auto b = static_cast<std::uint16_t>(first + (i + 1) % sides);
        object.faces.push_back(ModelFace{middle, a, b, material});
    }
}

} // namespace qpkg
