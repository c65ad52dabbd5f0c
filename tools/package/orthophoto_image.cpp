/*
 * Paints the scene as seen from above by sampling one ground colour at the centre of each pixel.
 * orthophoto_image takes its dimensions from orthophoto_size, so the two agree for the same scene.
 * Colours are worked out as plain integers and limited to a byte only when stored.
 */
#include "orthophoto_image.hpp"

#include <algorithm>
#include <cmath>

namespace qpkg {

namespace {

struct Colour {
    int red;
    int green;
    int blue;
};

bool inside(const Rect& r, double x, double y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

bool near(Point2 p, double x, double y, double radius) { return std::hypot(x - p.x, y - p.y) <= radius; }

Colour ground_colour(const Scene& s, double x, double y)
{
    // The first feature that covers the point decides, so this order settles overlaps: road, pond,
    // roofs, crowns, then grass.
    if (std::abs(y - s.road_y) <= s.road_half_width) return {80, 80, 85};
    if (near(s.pond_centre, x, y, s.pond_radius)) return {40, 80, 150};
    for (const Building& b : s.buildings)
        if (inside(b.footprint, x, y)) return {130, 45, 40};
    for (const Tree& t : s.trees)
        if (near(t.at, x, y, t.height * 0.3)) return {30, 90, 35};
    // Higher ground is lighter: a height of 105 gives shade 20 and the colour {100, 160, 60}.
    const int shade = static_cast<int>((terrain_height(s, x, y) - 100.0) * 4.0);
    return {90 + shade / 2, 140 + shade, 60};
}

std::uint8_t byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

} // namespace

ImageSize orthophoto_size(const Scene& s)
{
    return ImageSize{static_cast<int>(std::lround(s.width / orthophoto_metres_per_pixel)),
                     static_cast<int>(std::lround(s.depth / orthophoto_metres_per_pixel))};
}

RgbImage orthophoto_image(const Scene& s)
{
    RgbImage image;
    const ImageSize size = orthophoto_size(s);
    image.width = size.width;
    image.height = size.height;
    image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int row = 0; row < image.height; ++row) {
        // Row 0 is the northern edge while y grows northwards: with a depth of 180 m it samples y
        // = 179.5.
        const double y = s.depth - (row + 0.5) * orthophoto_metres_per_pixel;
        for (int column = 0; column < image.width; ++column) {
            const double x = (column + 0.5) * orthophoto_metres_per_pixel;
            const Colour c = ground_colour(s, x, y);
            image.pixels.push_back(byte(c.red));
            image.pixels.push_back(byte(c.green));
            image.pixels.push_back(byte(c.blue));
        }
    }
    return image;
}

} // namespace qpkg
