// The small map that a package shows, laid out from a seed and a size: a
// rolling terrain crossed by a road, a row of fenced buildings, lamp posts
// along the road, a pond and trees. Model coordinates are metres from the
// area's south-west corner, z the height above the height system's zero.
// The same seed and size always give the same scene.
#pragma once

#include <cstdint>
#include <vector>

#include "dxf_writer.hpp"

namespace qpkg {

struct Rect {
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
};

struct Building {
    Rect footprint{};
    double height = 0.0;
};

struct Tree {
    Point2 at{};
    double height = 0.0;
};

struct Scene {
    int cells_x = 0;
    int cells_y = 0;
    double cell = 0.0;  // metres per terrain cell
    double width = 0.0; // east-west extent
    double depth = 0.0; // south-north extent
    double phase_x = 0.0;
    double phase_y = 0.0;
    double road_y = 0.0; // centre line of the road, running west to east
    double road_half_width = 0.0;
    std::vector<Building> buildings{};
    Point2 fence_from{};
    Point2 fence_to{};
    std::vector<Point2> lamp_posts{};
    Point2 pond_centre{};
    double pond_radius = 0.0;
    std::vector<Tree> trees{};
};

inline constexpr int min_scene_size = 8;
inline constexpr int max_scene_size = 64;

// `size` is the number of terrain cells from west to east (min_scene_size to
// max_scene_size); throws std::invalid_argument outside that range.
Scene make_scene(std::uint64_t seed, int size);

// The terrain's height at a point of the area.
double terrain_height(const Scene& scene, double x, double y);

} // namespace qpkg
