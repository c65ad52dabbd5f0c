// The package's 2D base map "Alle data.dxf", drawn from its scene: building
// outlines, road edges and centre line, the pond, contour arcs, tree symbols
// (inserts of one block), labels, and an area frame on the layer "DEFAULT".
// A few entities carry no layer at all.
#pragma once

#include <string>
#include <string_view>

#include "package_scene.hpp"

namespace qpkg {

std::string base_map_dxf(const Scene& scene, std::string_view project_name);

} // namespace qpkg
