// Simple solids appended to a model object: their vertices are added after the
// object's own and their faces name the given materials. Faces wind counter-
// clockwise seen from outside. They add no texture coordinates, so they suit
// objects without them only.
#pragma once

#include <cstdint>

#include "model_3ds.hpp"

namespace qpkg {

// A quadrilateral p0 p1 p2 p3 (in order round its edge) as two triangles.
void add_quad(ModelObject& object, Point3 p0, Point3 p1, Point3 p2, Point3 p3, std::uint16_t material);

// An axis-parallel box: walls and floor take `side`, the top face `top`.
void add_box(ModelObject& object, Point3 min, Point3 max, std::uint16_t side, std::uint16_t top);

// A four-sided pyramid over the rectangle min..max at height min.z, apex at `apex_z`.
void add_pyramid(ModelObject& object, Point3 min, Point3 max, float apex_z, std::uint16_t material);

// A flat, upward-facing disc of `sides` triangles round `centre`.
void add_disc(ModelObject& object, Point3 centre, float radius, int sides, std::uint16_t material);

} // namespace qpkg
