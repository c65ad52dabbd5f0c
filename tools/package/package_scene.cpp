/*
 * Lays out a small map from a seed and a size, and gives the terrain height at a point of it.
 * make_scene draws its random measures from one SceneRandom, so the order of the draws is part of
 * the result: adding, removing or moving one changes those after it. Heights come from a formula
 * over the scene's extent and two random phases, so no height grid is stored.
 */
#include "package_scene.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace qpkg {

namespace {

// splitmix64: a small generator whose sequence is the same on every platform.
class SceneRandom {
public:
    explicit SceneRandom(std::uint64_t seed) : state_(seed) {}
    double uniform(double low, double high)
    {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits, as many as a double holds exactly, become a fraction from 0 to just
        // below 1, which is then stretched over the range.
        return low + (high - low) * static_cast<double>(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state_;
};

constexpr double cell_metres = 15.0;

} // namespace

Scene make_scene(std::uint64_t seed, int size)
{
    if (size < min_scene_size || size > max_scene_size) throw std::invalid_argument("scene size out of range");
    SceneRandom random(seed);
    Scene s;
    s.cells_x = size;
    // Whole-number division rounds down: 16 cells give 12, and 9 give 6.
    s.cells_y = size * 3 / 4;
    s.cell = cell_metres;
    s.width = s.cells_x * s.cell;
    s.depth = s.cells_y * s.cell;
    s.phase_x = random.uniform(0.0, 2.0 * std::numbers::pi);
    s.phase_y = random.uniform(0.0, 2.0 * std::numbers::pi);
    s.road_y = s.depth * 0.45;
    s.road_half_width = 3.0;

    // Buildings in a row south of the road, one per 60 m of width.
    const int building_count = size / 4 + 1;
    // Size 16 gives 5 buildings in slots of 28.8 m. A building starts at most 2 m into its slot
    // and fills at most 0.75 of it, ending by 23.6 m, so neighbours do not overlap.
    const double slot = s.width * 0.6 / building_count;
    for (int i = 0; i < building_count; ++i) {
        const double x0 = s.width * 0.05 + slot * i + random.uniform(0.5, 2.0);
        const double w = random.uniform(0.45, 0.75) * slot;
        const double y1 = s.road_y - 12.0 - random.uniform(0.0, 3.0);
        const double y0 = y1 - random.uniform(8.0, 12.0);
        s.buildings.push_back(Building{Rect{x0, y0, x0 + w, y1}, random.uniform(6.0, 12.0)});
    }
    s.fence_from = {s.width * 0.05, s.road_y - 8.0};
    s.fence_to = {s.width * 0.65, s.road_y - 8.0};

    for (double x = 10.0; x < s.width; x += 40.0) s.lamp_posts.push_back({x, s.road_y + s.road_half_width + 2.0});

    s.pond_centre = {s.width * 0.8, s.depth * 0.78};
    s.pond_radius = std::min(s.width, s.depth) * 0.1;

    // Trees north of the road, kept out of the pond.
    const int tree_count = size / 2 + 2;
    for (int i = 0; i < tree_count; ++i) {
        // Braces evaluate their values from left to right, so x is drawn before y with every
        // compiler; function arguments would not promise that order.
        Point2 at{random.uniform(s.width * 0.05, s.width * 0.6), random.uniform(s.road_y + 12.0, s.depth - 5.0)};
        s.trees.push_back(Tree{at, random.uniform(5.0, 11.0)});
    }
    return s;
}

double terrain_height(const Scene& s, double x, double y)
{
    const double u = x / s.width;
    const double v = y / s.depth;
    // Inside the area the waves add at most 6 and 4 either way and the last term 0 to 3, so
    // heights stay between 100 and 123.
    return 110.0 + 6.0 * std::sin(u * std::numbers::pi * 1.3 + s.phase_x) +
           4.0 * std::cos(v * std::numbers::pi * 2.0 + s.phase_y) + 3.0 * u * v;
}

} // namespace qpkg
