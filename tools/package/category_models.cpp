/*
 * Builds triangle meshes from the scene, with one function per category and category_model to
 * choose between them. Each function first lists its materials and then adds objects whose faces
 * refer to them by position, so reordering the materials recolours the faces. Heights all derive
 * from terrain_height, which lets separately built models fit together. Solids start a little
 * below the ground so that no gap opens under them on a slope.
 */
#include "category_models.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "mesh_shapes.hpp"

namespace qpkg {

namespace {

// The ambient colour is a third of the diffuse one in integer division, so 200 becomes 66.
// Transparency is in percent and stays 0 unless given.
ModelMaterial plain(std::string name, Rgb colour, std::uint16_t transparency = 0)
{
    ModelMaterial m;
    m.name = std::move(name);
    m.ambient = Rgb{static_cast<std::uint8_t>(colour.red / 3), static_cast<std::uint8_t>(colour.green / 3),
                    static_cast<std::uint8_t>(colour.blue / 3)};
    m.diffuse = colour;
    m.specular = Rgb{40, 40, 40};
    m.shininess_percent = 10;
    m.transparency_percent = transparency;
    return m;
}

// The offset is added in double and the sum narrowed once. A negative value of above would sink
// the point into the ground.
Point3 at(const Scene& s, double x, double y, double above = 0.0)
{
    return Point3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(terrain_height(s, x, y) + above)};
}

// The lowest ground under a rectangle, so that a solid set on it never floats.
float ground_under(const Scene& s, const Rect& r)
{
    // Only the four corners are sampled, so the caller adds its own margin for ground that dips
    // between them.
    return static_cast<float>(std::min({terrain_height(s, r.x0, r.y0), terrain_height(s, r.x1, r.y0),
                                        terrain_height(s, r.x1, r.y1), terrain_height(s, r.x0, r.y1)}));
}

ModelDescription terrain(const Scene& s, std::string_view texture_file_name)
{
    ModelDescription model;
    ModelMaterial ground = plain("Terreng", Rgb{200, 200, 200});
    ground.texture = TextureMap{std::string(texture_file_name), 1.0f, 1.0f};
    model.materials.push_back(ground);

    ModelObject grid;
    grid.name = "Terreng";
    // A row of cells needs one more vertex than it has cells. With 16 by 12 cells there are 17 *
    // 13 = 221 vertices, stored row by row from y = 0, and vertex (i, j) has index j * columns +
    // i.
    const int columns = s.cells_x + 1;
    for (int j = 0; j <= s.cells_y; ++j) {
        for (int i = 0; i < columns; ++i) {
            grid.vertices.push_back(at(s, i * s.cell, j * s.cell));
            // The casts make this a float division; in integers every value but the last would be
            // 0. The coordinates run from 0 to 1 along each axis.
            grid.tex_coords.push_back(UV{static_cast<float>(i) / s.cells_x, static_cast<float>(j) / s.cells_y});
        }
    }
    for (int j = 0; j < s.cells_y; ++j) {
        for (int i = 0; i < s.cells_x; ++i) {
            // The corners run counterclockwise seen from above, and both triangles share the
            // diagonal from a to c. With 17 columns, cell i = 2, j = 1 gives a = 19, b = 20, c =
            // 37, d = 36. Indices are 16 bits wide, which limits how fine the grid can be.
            const auto a = static_cast<std::uint16_t>(j * columns + i);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>(a + columns + 1);
            const auto d = static_cast<std::uint16_t>(a + columns);
            grid.faces.push_back(ModelFace{a, b, c, 0});
            grid.faces.push_back(ModelFace{a, c, d, 0});
        }
    }
    model.objects.push_back(std::move(grid));
    return model;
}

ModelDescription buildings(const Scene& s)
{
    ModelDescription model;
    model.materials.push_back(plain("Fasade", Rgb{214, 196, 170}));
    model.materials.push_back(plain("Tak", Rgb{120, 40, 35}));
    for (std::size_t i = 0; i < s.buildings.size(); ++i) {
        const Building& b = s.buildings[i];
        ModelObject object;
        object.name = "Bygning_" + std::to_string(i + 1);
        // The height is counted from this sunken base. With the lowest corner at 100 and a height
        // of 6, the box goes from 99.5 to 105.5.
        const float base = ground_under(s, b.footprint) - 0.5f;
        const Point3 lo{static_cast<float>(b.footprint.x0), static_cast<float>(b.footprint.y0), base};
        const Point3 hi{static_cast<float>(b.footprint.x1), static_cast<float>(b.footprint.y1),
                        base + static_cast<float>(b.height)};
        // The last two arguments are the positions of "Fasade" and "Tak" in the material list.
        add_box(object, lo, hi, 0, 1);
        model.objects.push_back(std::move(object));
    }
    return model;
}

// The strip is cut at the terrain's cell borders so that it follows the ground along the road. Its
// corners are lifted by 0.05 to keep the asphalt from coinciding with the terrain surface.
ModelDescription roads(const Scene& s)
{
    ModelDescription model;
    model.materials.push_back(plain("Asfalt", Rgb{70, 70, 75}));
    ModelObject strip;
    strip.name = "Veg_1";
    for (int i = 0; i < s.cells_x; ++i) {
        const double x0 = i * s.cell;
        const double x1 = x0 + s.cell;
        const double south = s.road_y - s.road_half_width;
        const double north = s.road_y + s.road_half_width;
        add_quad(strip, at(s, x0, south, 0.05), at(s, x1, south, 0.05), at(s, x1, north, 0.05),
                 at(s, x0, north, 0.05), 0);
    }
    model.objects.push_back(std::move(strip));
    return model;
}

ModelDescription fences(const Scene& s)
{
    ModelDescription model;
    model.materials.push_back(plain("Gjerde", Rgb{150, 110, 70}));
    ModelObject fence;
    fence.name = "Gjerde_1";
    const double length = s.fence_to.x - s.fence_from.x;
    // Panels are at least about 5 m long, since the division rounds down: 42 m gives 8 panels of
    // 5.25 m. The lower bound of 1 keeps a fence shorter than 5 m from vanishing. Length is
    // measured along x and y is taken from the start point, so the fence must run in the direction
    // of growing x.
    const int panels = std::max(1, static_cast<int>(length / 5.0));
    for (int i = 0; i < panels; ++i) {
        const double x0 = s.fence_from.x + length * i / panels;
        const double x1 = s.fence_from.x + length * (i + 1) / panels;
        const double y = s.fence_from.y;
        const Point3 a = at(s, x0, y), b = at(s, x1, y);
        const Point3 a_top{a.x, a.y, a.z + 1.2f}, b_top{b.x, b.y, b.z + 1.2f};
        // The second quad has the same corners in the opposite turning order, because a viewer may
        // hide faces seen from behind.
        add_quad(fence, a, b, b_top, a_top, 0); // seen from the south
        add_quad(fence, b, a, a_top, b_top, 0); // and from the north
    }
    model.objects.push_back(std::move(fence));
    return model;
}

ModelDescription objects(const Scene& s)
{
    ModelDescription model;
    model.materials.push_back(plain("Stolpe", Rgb{90, 95, 100}));
    model.materials.push_back(plain("Lampe", Rgb{250, 240, 190}));
    for (std::size_t i = 0; i < s.lamp_posts.size(); ++i) {
        const Point2 p = s.lamp_posts[i];
        ModelObject post;
        post.name = "Lyktestolpe_" + std::to_string(i + 1);
        // Sunk by 0.3, the post ends 5.0 above the ground at its centre. The lamp box starts at
        // that same height, so the two meet, and ends at 5.3.
        const float ground = static_cast<float>(terrain_height(s, p.x, p.y)) - 0.3f;
        const auto x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        add_box(post, {x - 0.1f, y - 0.1f, ground}, {x + 0.1f, y + 0.1f, ground + 5.3f}, 0, 0);
        add_box(post, {x - 0.3f, y - 0.3f, ground + 5.3f}, {x + 0.3f, y + 0.3f, ground + 5.6f}, 1, 1);
        model.objects.push_back(std::move(post));
    }
    return model;
}

ModelDescription water(const Scene& s)
{
    ModelDescription model;
    model.materials.push_back(plain("Vann", Rgb{40, 90, 160}, 30));
    ModelObject pond;
    pond.name = "Dam_1";
    // The surface lies just above the lowest ground of the pond, so that it
    // fills the hollow and runs under the banks.
    const Point2 c = s.pond_centre;
    // The same number of sides serves the sampling of the rim and the disc itself.
    constexpr int sides = 16;
    double lowest = terrain_height(s, c.x, c.y);
    for (int i = 0; i < sides; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / sides;
        lowest = std::min(lowest, terrain_height(s, c.x + s.pond_radius * std::cos(angle), c.y + s.pond_radius * std::sin(angle)));
    }
    // The level comes from the lowest of 17 samples, the centre and 16 on the rim. If the centre
    // is at 98 and the rim between 99 and 101, the surface lies at 98.2.
    const Point3 centre{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(lowest + 0.2)};
    add_disc(pond, centre, static_cast<float>(s.pond_radius), sides, 0);
    model.objects.push_back(std::move(pond));
    return model;
}

// All proportions follow from the tree's height. At 10 m the trunk reaches 4 m above the sunken
// base, while the crown starts at 3 m with a half width of 3 m and ends at 10 m, so the trunk runs
// up into the crown without a gap.
ModelDescription vegetation(const Scene& s)
{
    ModelDescription model;
    model.materials.push_back(plain("Stamme", Rgb{100, 70, 40}));
    model.materials.push_back(plain("Krone", Rgb{40, 110, 45}));
    for (std::size_t i = 0; i < s.trees.size(); ++i) {
        const Tree& t = s.trees[i];
        ModelObject tree;
        tree.name = "Tre_" + std::to_string(i + 1);
        const auto x = static_cast<float>(t.at.x), y = static_cast<float>(t.at.y);
        const float ground = static_cast<float>(terrain_height(s, t.at.x, t.at.y)) - 0.2f;
        const float h = static_cast<float>(t.height);
        const float r = h * 0.3f;
        add_box(tree, {x - 0.2f, y - 0.2f, ground}, {x + 0.2f, y + 0.2f, ground + h * 0.4f}, 0, 0);
        add_pyramid(tree, {x - r, y - r, ground + h * 0.3f}, {x + r, y + r, ground + h * 0.3f}, ground + h, 1);
        model.objects.push_back(std::move(tree));
    }
    return model;
}

} // namespace

// The texture name is used for category 0 alone and ignored for the others.
ModelDescription category_model(const Scene& scene, std::uint32_t category, std::string_view texture_file_name)
{
    switch (category) {
    case 0: return terrain(scene, texture_file_name);
    case 1: return buildings(scene);
    case 2: return roads(scene);
    case 3: return fences(scene);
    case 4: return objects(scene);
    case 5: return water(scene);
    case 6: return vegetation(scene);
    default: throw std::invalid_argument("no model category " + std::to_string(category));
    }
}

} // namespace qpkg
