/*
 * Draws the scene as DXF text, passing one DxfWriter through four functions that each write a
 * whole section. Their order matters: the layers in TABLES refer to the line type before them, and
 * ENTITIES uses those layers and inserts the tree block defined in BLOCKS. Coordinates are metres
 * from the scene's corner at (0, 0), taken over from the scene without an offset.
 */
#include "base_map.hpp"

#include <array>

#include "dxf_writer.hpp"

namespace qpkg {

namespace {

struct LayerRecord {
    std::string_view name;
    int colour;
};

// Every layer name used by the drawing functions below must be listed here with the same spelling.
// The size of the array also becomes the record count of the LAYER table.
constexpr std::array<LayerRecord, 7> layers = {{
    {"0", 7},
    {"Bygning", 1},
    {"Veg", 8},
    {"Vann", 5},
    {"Vegetasjon", 3},
    {"Tekst", 7},
    {"DEFAULT", 7},
}};

// Shared by the block's definition and its inserts, which find each other by this name.
constexpr std::string_view tree_block = "TRE";

// Group 9 names a variable and the group after it holds the value, so the two must stay together
// in this order.
void header(DxfWriter& out, const Scene& s)
{
    out.begin_section("HEADER");
    out.group(9, "$ACADVER");
    out.group(1, "AC1015");
    out.group(9, "$INSBASE");
    out.point3(10, Point2{}, 0.0);
    out.group(9, "$EXTMIN");
    out.point3(10, Point2{}, 0.0);
    out.group(9, "$EXTMAX");
    out.point3(10, Point2{s.width, s.depth}, 0.0);
    out.group(9, "$INSUNITS");
    out.group(70, 6); // metres
    out.end_section();
}

// The number given to begin_table has to match the records that follow it. CONTINUOUS is defined
// first because each layer names it in group 6.
void tables(DxfWriter& out)
{
    out.begin_section("TABLES");
    out.begin_table("LTYPE", 1);
    out.group(0, "LTYPE");
    out.group(2, "CONTINUOUS");
    out.group(70, 0);
    out.group(3, "Solid line");
    out.group(72, 65);
    out.group(73, 0);
    out.group(40, 0.0);
    out.end_table();

    out.begin_table("LAYER", static_cast<int>(layers.size()));
    for (const LayerRecord& layer : layers) {
        out.group(0, "LAYER");
        out.group(2, layer.name);
        out.group(70, 0);
        out.group(62, layer.colour);
        out.group(6, "CONTINUOUS");
    }
    out.end_table();

    out.begin_table("STYLE", 1);
    out.group(0, "STYLE");
    out.group(2, "STANDARD");
    out.group(70, 0);
    out.group(40, 0.0);
    out.group(41, 1.0);
    out.group(50, 0.0);
    out.group(71, 0);
    out.group(42, 2.5);
    out.group(3, "txt");
    out.group(4, "");
    out.end_table();
    out.end_section();
}

// The tree symbol: a crown circle and a cross, drawn round the base point.
// Its entities carry no layer but the circle, on "Vegetasjon".
void blocks(DxfWriter& out)
{
    out.begin_section("BLOCKS");
    out.group(0, "BLOCK");
    out.group(8, "0");
    out.group(2, tree_block);
    out.group(70, 0);
    out.point3(10, Point2{}, 0.0);
    out.group(3, tree_block);
    out.circle(std::string_view("Vegetasjon"), Point2{}, 2.0);
    out.line(std::nullopt, Point2{-1.0, 0.0}, Point2{1.0, 0.0});
    out.line(std::nullopt, Point2{0.0, -1.0}, Point2{0.0, 1.0});
    out.group(0, "ENDBLK");
    out.group(8, "0");
    out.end_section();
}

void entities(DxfWriter& out, const Scene& s, std::string_view project_name)
{
    out.begin_section("ENTITIES");

    // The fifth point repeats the first. The polyline takes only four, since its closed flag adds
    // the last side, and the line after it is the diagonal from (0, 0) to (width, depth).
    const std::array<Point2, 5> frame = {{{0.0, 0.0}, {s.width, 0.0}, {s.width, s.depth}, {0.0, s.depth}, {0.0, 0.0}}};
    out.lwpolyline(std::string_view("DEFAULT"), std::span(frame).first(4), true);
    out.line(std::string_view("DEFAULT"), frame[0], frame[2]);

    for (const Building& b : s.buildings) {
        const Rect& r = b.footprint;
        const std::array<Point2, 4> outline = {{{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}};
        out.lwpolyline(std::string_view("Bygning"), outline, true);
    }

    const double south = s.road_y - s.road_half_width;
    const double north = s.road_y + s.road_half_width;
    out.line(std::string_view("Veg"), Point2{0.0, south}, Point2{s.width, south});
    out.line(std::string_view("Veg"), Point2{0.0, north}, Point2{s.width, north});
    std::vector<Point2> centre;
    // The loop includes cells_x, so that the line reaches the far edge: 16 cells give 17 points.
    for (int i = 0; i <= s.cells_x; ++i) centre.push_back(Point2{i * s.cell, s.road_y});
    out.polyline(std::string_view("Veg"), centre, false);

    out.line(std::string_view("Bygning"), s.fence_from, s.fence_to);

    out.circle(std::string_view("Vann"), s.pond_centre, s.pond_radius);
    // The bank on the pond's north side.
    out.arc(std::string_view("Vann"), s.pond_centre, s.pond_radius + 3.0, 20.0, 160.0);

    // The symbol's circle has radius 2 at scale 1, which stands for a tree of 8 m. A tree of 12 m
    // gets scale 1.5 and a circle of radius 3.
    for (const Tree& t : s.trees) out.insert(std::string_view("Vegetasjon"), tree_block, t.at, t.height / 8.0);

    out.text(std::string_view("Tekst"), Point2{5.0, s.depth - 8.0}, 3.0, project_name);
    // The street name and the scale bar have no layer of their own.
    out.text(std::nullopt, Point2{s.width * 0.4, s.road_y + 1.0}, 2.0, "Storgata");
    // The bar runs from x = 5 to x = 55, and its length must agree with the label "50 m".
    out.line(std::nullopt, Point2{5.0, 3.0}, Point2{55.0, 3.0});
    out.text(std::nullopt, Point2{5.0, 4.0}, 1.5, "50 m");

    out.end_section();
}

} // namespace

std::string base_map_dxf(const Scene& scene, std::string_view project_name)
{
    DxfWriter out("\n", DxfCodes::right_aligned);
    header(out, scene);
    tables(out);
    blocks(out);
    entities(out, scene, project_name);
    out.end_of_file();
    return out.result();
}

} // namespace qpkg
