// The orthophoto of a scene: one pixel per metre, north at the top, showing
// grass shaded by height, the road, the roofs, the pond and the tree crowns.
#pragma once

#include <cstdint>
#include <vector>

#include "package_scene.hpp"

namespace qpkg {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels{}; // row by row from the top, 3 bytes a pixel
};

inline constexpr double orthophoto_metres_per_pixel = 1.0;

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The image's size in pixels.
ImageSize orthophoto_size(const Scene& scene);

RgbImage orthophoto_image(const Scene& scene);

} // namespace qpkg
