// The 2D drawing: which element each DXF entity becomes, on which layer, how
// block references expand, and what the reader's and the host's refusals
// leave behind. Drawings are written by the DXF group writer into a scratch
// folder and placed through place_2d_drawing, as the import does; kinds the
// reader never produces (lone vertices, unknown kinds, references without a
// block) are built by hand.
#include "generation/drawing_2d.hpp"
#include "generation/placement_2d.hpp"

#include "package/dxf_writer.hpp"
#include "fake_host.hpp"
#include "support/errors.hpp"
#include "support/host_calls.hpp"
#include "support/code_page_text.hpp"
#include "support/host_table.hpp"
#include "live_memory.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

// Found by argument lookup from the matchers and the printer.
inline bool operator==(const API_Coord& a, const API_Coord& b) { return a.x == b.x && a.y == b.y; }
// Lets a failed comparison show the coordinates; without it gtest would print the bytes of the
// struct.
inline void PrintTo(const API_Coord& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

namespace {

using fake_host::element_made;
using qpkg::DxfWriter;

// Differs from 0, which an element gets when its layer cannot be made, and from the 5 that a test
// gives to an existing layer, so these outcomes cannot be confused.
constexpr host_attribute_index given_layer = 42;
// The fake host notes the open command with each element and layer, and the tests compare that
// with this title to show that the work was done inside the drawing's command.
const std::string command_title = "Placing QUORVIK elements";

// Gives each test a fake host without history, a scratch folder and a check that memory ends where
// it began. Tests place a drawing and then read elements() and reports(); what went on in between
// is visible through the fake host alone.
class Drawing2d : public ::testing::Test {
protected:
    // The host table is set before anything is placed, since the code under test reaches the host
    // through it. The memory check is armed last, so that what SetUp itself takes is part of the
    // starting point.
    void SetUp() override
    {
        host_table::set(fake_host::reset_table());
        // The process number keeps test processes that run at the same time out of each other's
        // folders.
        folder_ = std::filesystem::temp_directory_path() / ("quorvik-2d-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        memory_.arm();
    }
    void TearDown() override
    {
        // A test that ends early on an ASSERT may leave a handle failure armed; it is switched off
        // before the memory is compared.
        sim::memory::fail_nth_handle(0);
        memory_.expect_unchanged();
        std::filesystem::remove_all(folder_);
    }

    // Writes over the same file on each call. Binary mode keeps the bytes as the writer made them,
    // and the temporary stream is closed at the end of its statement, so the file is complete
    // before its location is handed out.
    QF::Location write(const std::string& content)
    {
        const auto path = folder_ / "Alle data.dxf";
        std::ofstream(path, std::ios::binary) << content;
        return QF::Location(QZ::UniString(path.string().c_str(), CC_UTF8));
    }
    // Places a drawing of BLOCKS (when given) and ENTITIES.
    void place(const std::function<void(DxfWriter&)>& entities, const std::function<void(DxfWriter&)>& blocks = {})
    {
        DxfWriter w;
        // An empty function, or nullptr in a table of cases, leaves out the whole BLOCKS section
        // and not just its content.
        if (blocks) {
            w.begin_section("BLOCKS");
            blocks(w);
            w.end_section();
        }
        w.begin_section("ENTITIES");
        entities(w);
        w.end_section().end_of_file();
        // Takes the whole way through the reader, the command and the placement. Tests that need
        // entities the reader does not produce call the inner functions within in_command instead.
        place_2d_drawing(write(w.result()), given_layer);
    }

    // A reference to the fake host's own list, not a copy: it shows what has been made so far, and
    // assigning a new project to made() empties it.
    static const std::vector<element_made>& elements() { return fake_host::made().elements; }
    static const std::vector<std::string>& reports() { return fake_host::host().reports; }
    // The name of the layer that an index stands for, "<given>" for the
    // drawing's own layer.
    static std::string layer_name(host_attribute_index index)
    {
        // The drawing's own layer is tested first because it is not among the fake host's named
        // layers. An index that neither knows becomes a readable text, so a failed comparison
        // shows the number.
        if (index == given_layer) return "<given>";
        for (const auto& [name, layer] : fake_host::made().layers)
            if (layer == index) return name;
        return "<unknown " + std::to_string(index) + ">";
    }

    std::filesystem::path folder_;
    // Armed in SetUp and compared in TearDown, so every test of this fixture also tests for leaks,
    // including those that make memory requests fail.
    quorvik_test::LiveMemoryCheck memory_;
};

// Runs `body` the way place_2d_drawing does, inside the drawing's command.
template <class Body>
void in_command(Body body)
{
    // The command answers NoError whatever the body does; a test that cares about an inner answer
    // stores it in a variable of its own.
    const QZ::UniString title(command_title.c_str(), CC_UTF8);
    QLAPI_CallUndoableCommand(title, [&] {
        body();
        return host_error{NoError};
    });
}

// The host's coordinate list starts its points at index 1, so the entry at 0 is skipped. An
// element without coordinates has no entry to skip and gives an empty list.
std::vector<API_Coord> points_of(const element_made& e)
{
    return e.coords.empty() ? std::vector<API_Coord>{} : std::vector<API_Coord>(e.coords.begin() + 1, e.coords.end());
}

// ---- entity kinds ----

struct KindCase {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::function<void(DxfWriter&)> entity;                       // one entity, no layer
    std::function<void(const std::vector<element_made>&)> check;  // what was made of it
};

// Drawing2d already derives from gtest's Test, so only the parameter interface is added here.
class EntityKinds : public Drawing2d, public ::testing::WithParamInterface<KindCase> {};

// An ASSERT in a helper returns from the helper and not from the test; it keeps made[0] from being
// read when nothing was placed.
void expect_line(const std::vector<element_made>& made, API_Coord begin, API_Coord end)
{
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].record.header.type_id, host_element_type::Line);
    EXPECT_EQ(made[0].record.line.begin, begin);
    EXPECT_EQ(made[0].record.line.end, end);
}

// Expects a polyline of a single part without arcs. The closing point of a closed polyline counts
// like the others: the square of 4 points arrives as 5, with contour ends 0 and 5.
void expect_polyline(const std::vector<element_made>& made, const std::vector<API_Coord>& points)
{
    ASSERT_EQ(made.size(), 1u);
    const element_made& e = made[0];
    EXPECT_EQ(e.record.header.type_id, host_element_type::Polyline);
    EXPECT_EQ(e.record.polyline.point_count, static_cast<std::int32_t>(points.size()));
    EXPECT_EQ(e.record.polyline.part_count, 1);
    EXPECT_EQ(e.record.polyline.arc_count, 0);
    EXPECT_EQ(points_of(e), points);
    EXPECT_EQ(e.contour_ends, (std::vector<std::int32_t>{0, static_cast<std::int32_t>(points.size())}));
    EXPECT_EQ(e.arcs_bytes, 0);
}

void expect_nothing(const std::vector<element_made>& made) { EXPECT_TRUE(made.empty()); }

// Group 90 must state the number of vertices that follow. std::to_string writes six decimals, so
// finer coordinates would be lost on the way into the file.
void lwpolyline(DxfWriter& w, int flags, const std::vector<API_Coord>& points)
{
    w(0, "LWPOLYLINE")(90, std::to_string(points.size()))(70, std::to_string(flags));
    for (const API_Coord& p : points) w(10, std::to_string(p.x))(20, std::to_string(p.y));
}

// The older form: each vertex is an entity of its own, and SEQEND closes the list. In the flags 1
// means closed; the open case passes 8 to show that another flag does not close it.
void polyline(DxfWriter& w, int flags, const std::vector<API_Coord>& points)
{
    w(0, "POLYLINE")(70, std::to_string(flags));
    for (const API_Coord& p : points) w(0, "VERTEX")(10, std::to_string(p.x))(20, std::to_string(p.y));
    w(0, "SEQEND");
}

const std::vector<API_Coord> square = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};

TEST_P(EntityKinds, BecomeTheirElement)
{
    place(GetParam().entity);
    GetParam().check(elements());
    // The cases name no layer, so each element has to be on the drawing's own. An element made
    // outside the command would fail the comparison of the title.
    for (const element_made& e : elements()) {
        EXPECT_EQ(e.command, command_title);
        EXPECT_EQ(e.record.header.layer, given_layer);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(reports().empty()) << reports().front();
}

// The edges of each rule stand side by side. A line is dropped when both axes are below 0.00001:
// 0.000009 on both gives nothing, 0.00001 on one gives a line. A polyline of two vertices becomes
// a line under the same rule, even when it is closed, whereas a single vertex stays a polyline of
// one point. Heights are ignored. An entity that gives nothing gives no report either.
INSTANTIATE_TEST_SUITE_P(Drawing2d, EntityKinds, ::testing::Values(
    KindCase{"Line", [](DxfWriter& w) { w(0, "LINE")(10, "1")(20, "2")(30, "9")(11, "3.5")(21, "-4")(31, "9"); },
             [](const auto& made) { expect_line(made, {1, 2}, {3.5, -4}); }},
    KindCase{"LineBelowTheToleranceOnBothAxes",
             [](DxfWriter& w) { w(0, "LINE")(10, "0")(20, "0")(11, "0.000009")(21, "0.000009"); }, expect_nothing},
    KindCase{"LineAtTheToleranceOnOneAxis",
             [](DxfWriter& w) { w(0, "LINE")(10, "0")(20, "0")(11, "0.00001")(21, "0"); },
             [](const auto& made) { expect_line(made, {0, 0}, {0.00001, 0}); }},
    KindCase{"Circle", [](DxfWriter& w) { w(0, "CIRCLE")(10, "5")(20, "6")(40, "2.5")(39, "3"); },
             [](const auto& made) {
                 ASSERT_EQ(made.size(), 1u);
                 EXPECT_EQ(made[0].record.header.type_id, host_element_type::Circle);
                 EXPECT_EQ(made[0].record.circle.centre, (API_Coord{5, 6}));
                 EXPECT_EQ(made[0].record.circle.radius, 2.5);
             }},
    KindCase{"ArcAnglesInRadians",
             [](DxfWriter& w) { w(0, "ARC")(10, "1")(20, "1")(40, "3")(50, "0")(51, "90"); },
             [](const auto& made) {
                 // Angles are in degrees in the drawing and in radians in the record: 90 becomes
                 // 90 * pi / 180 = 1.5707963267948966.
                 ASSERT_EQ(made.size(), 1u);
                 const host_arc_record& arc = made[0].record.arc;
                 EXPECT_EQ(made[0].record.header.type_id, host_element_type::Arc);
                 EXPECT_EQ(arc.centre, (API_Coord{1, 1}));
                 EXPECT_EQ(arc.radius, 3.0);
                 EXPECT_EQ(arc.begin_angle, 0.0);
                 EXPECT_EQ(arc.end_angle, 1.5707963267948966);
             }},
    KindCase{"ArcBeyondAFullTurnIsKept",
             [](DxfWriter& w) { w(0, "ARC")(40, "1")(50, "270")(51, "-180"); },
             [](const auto& made) {
                 // The angles are converted one by one and not brought into a single turn: 270
                 // stays about 4.712 and -180 about -3.142, though the end lies below the
                 // beginning.
                 ASSERT_EQ(made.size(), 1u);
                 EXPECT_EQ(made[0].record.arc.begin_angle, 270 * 3.141592653589793 / 180);
                 EXPECT_EQ(made[0].record.arc.end_angle, -180 * 3.141592653589793 / 180);
             }},
    KindCase{"TextWithItsZero", [](DxfWriter& w) { w(0, "TEXT")(10, "7")(20, "8")(40, "12")(1, "ab"); },
             [](const auto& made) {
                 ASSERT_EQ(made.size(), 1u);
                 const element_made& e = made[0];
                 EXPECT_EQ(e.record.header.type_id, host_element_type::Text);
                 EXPECT_EQ(e.record.text.position, (API_Coord{7, 8}));
                 EXPECT_EQ(e.record.text.setting_byte, 1);
                 EXPECT_EQ(e.record.text.setting_word, 1);
                 // Two letters and the closing zero, which is part of the size.
                 EXPECT_EQ(e.text_bytes, 3);
                 // The length is given because a plain literal would end at its zero and compare
                 // as two characters.
                 EXPECT_EQ(e.text, std::string("ab\0", 3));
                 // What the drawing does not carry keeps the host's default.
                 EXPECT_EQ(e.record.text.angle, 0.25);
             }},
    KindCase{"TextWithoutContent", [](DxfWriter& w) { w(0, "TEXT")(10, "7"); }, expect_nothing},
    KindCase{"Point", [](DxfWriter& w) { w(0, "POINT")(10, "1")(20, "1"); }, expect_nothing},
    KindCase{"ClosedLwPolylineRepeatsItsFirstPoint", [](DxfWriter& w) { lwpolyline(w, 1, square); },
             [](const auto& made) { expect_polyline(made, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}); }},
    KindCase{"ClosedPolylineRepeatsItsFirstPoint", [](DxfWriter& w) { polyline(w, 1, square); },
             [](const auto& made) { expect_polyline(made, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}); }},
    KindCase{"OpenPolyline", [](DxfWriter& w) { polyline(w, 8, square); },
             [](const auto& made) { expect_polyline(made, square); }},
    KindCase{"TwoVertexLwPolylineIsALine", [](DxfWriter& w) { lwpolyline(w, 0, {{1, 1}, {2, 3}}); },
             [](const auto& made) { expect_line(made, {1, 1}, {2, 3}); }},
    KindCase{"ClosedTwoVertexPolylineIsAnOpenLine", [](DxfWriter& w) { polyline(w, 1, {{1, 1}, {2, 3}}); },
             [](const auto& made) { expect_line(made, {1, 1}, {2, 3}); }},
    KindCase{"TwoVertexPolylineOfOnePoint", [](DxfWriter& w) { polyline(w, 0, {{1, 1}, {1, 1}}); },
             expect_nothing},
    KindCase{"SingleVertexPolyline", [](DxfWriter& w) { polyline(w, 1, {{2, 2}}); },
             [](const auto& made) { expect_polyline(made, {{2, 2}}); }},
    KindCase{"PolylineWithoutVertices", [](DxfWriter& w) { w(0, "POLYLINE")(0, "SEQEND"); }, expect_nothing}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- layers ----

TEST_F(Drawing2d, LayersComeFromTheEntitiesAndAreMadeOnceInTheCommand)
{
    // Stands for a layer the project already has: it must be found by name and not be made again.
    fake_host::made().layers["roads"] = 5;
    // Longer than a layer name may be. The placement cuts it to 254 characters, and the layer is
    // made and found under the cut name.
    const std::string long_name(300, 'n');
    // Nine circles, eight elements: the one on "DEFAULT" is left out. The comparison minds the
    // case, so "default" and "Default" are ordinary layers and two different ones.
    place([&](DxfWriter& w) {
        w(0, "CIRCLE")(40, "1");                        // no layer: the drawing's own
        w(0, "CIRCLE")(8, "")(40, "1");                 // empty: the same
        w(0, "CIRCLE")(8, "walls")(40, "1");
        w(0, "CIRCLE")(8, "walls")(40, "1");            // found the second time
        w(0, "CIRCLE")(8, "DEFAULT")(40, "1");          // left out
        w(0, "CIRCLE")(8, "default")(40, "1");
        w(0, "CIRCLE")(8, "Default")(40, "1");
        w(0, "CIRCLE")(8, "roads")(40, "1");            // already in the project
        w(0, "CIRCLE")(8, long_name)(40, "1");
    });
    std::vector<std::string> layers;
    for (const element_made& e : elements()) layers.push_back(layer_name(e.record.header.layer));
    const std::string cut(254, 'n');
    EXPECT_EQ(layers, (std::vector<std::string>{"<given>", "<given>", "walls", "walls", "default", "Default",
                                                "roads", cut}));
    std::vector<std::string> created;
    // Layers are made on first use. The second "walls" and the existing "roads" are therefore
    // missing from this list.
    for (const fake_host::layer_made& layer : fake_host::made().layers_created) {
        created.push_back(layer.name);
        EXPECT_EQ(layer.command, command_title);
    }
    EXPECT_EQ(created, (std::vector<std::string>{"walls", "default", "Default", cut}));
    // One command covers the whole drawing, its new layers included, so the user can undo it in
    // one step.
    EXPECT_EQ(fake_host::made().commands, (std::vector<std::string>{command_title}));
}

TEST_F(Drawing2d, LayerThatCannotBeMadeLeavesIndexZero)
{
    // Makes the first request for a new attribute fail, which here is the one for the layer
    // "walls".
    fake_host::fail_slot(host_slot::attribute_create, 1, APIERR_GENERAL);
    place([](DxfWriter& w) { w(0, "LINE")(8, "walls")(11, "1"); });
    // The line is placed all the same; a missing layer does not cost the drawing its element.
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].record.header.layer, 0u);
}

// ---- block references ----

TEST_F(Drawing2d, BlockEntitiesGoOnTheirOwnLayersNeverTheReferences)
{
    // The reference is on "DEFAULT", the layer whose entities are left out. Its block is expanded
    // nevertheless, so that rule does not reach through a reference.
    place([](DxfWriter& w) { w(0, "INSERT")(8, "DEFAULT")(2, "B")(10, "100")(20, "50"); },
          [](DxfWriter& w) {
              // The block has a layer of its own as well, and it too must not reach the entities:
              // the line below names none and goes to the drawing's layer.
              w(0, "BLOCK")(2, "B")(8, "blocks");
              w(0, "LINE")(10, "0")(20, "0")(11, "1")(21, "1");
              w(0, "CIRCLE")(8, "trees")(10, "2")(20, "2")(40, "1");
              w(0, "ENDBLK");
          });
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[0].record.line.begin, (API_Coord{100, 50}));
    EXPECT_EQ(elements()[0].record.line.end, (API_Coord{101, 51}));
    // Never the reference's layer: the entity's own, else the drawing's.
    EXPECT_EQ(layer_name(elements()[0].record.header.layer), "<given>");
    // The block's centre (2, 2) moved by the reference's (100, 50).
    EXPECT_EQ(elements()[1].record.circle.centre, (API_Coord{102, 52}));
    EXPECT_EQ(layer_name(elements()[1].record.header.layer), "trees");
}

// ---- where block entities land ----

// What one placed element is expected to be, worked out by hand from the
// drawing: its kind and its points (line ends, polyline points, centre or
// text position), with the radius and angles (degrees) of a circle or arc.
struct expected_element {
    std::int32_t type;
    std::vector<API_Coord> points;
    // Compared for circles and arcs alone, and the angles for arcs alone; other kinds leave the
    // three at 0.
    double radius = 0;
    double begin_degrees = 0;
    double end_degrees = 0;
};

// The blocks stand before the entities here, while place takes them the other way round.
struct TransformCase {
    const char* name;
    std::function<void(DxfWriter&)> blocks;
    std::function<void(DxfWriter&)> entities;
    std::vector<expected_element> expected;
};

class BlockTransforms : public Drawing2d, public ::testing::WithParamInterface<TransformCase> {};

// Brings the kinds down to one list of points, in the order that expected_element gives them, so
// that a single loop can compare any of them. Polylines take the default branch.
std::vector<API_Coord> placed_points(const element_made& e)
{
    switch (e.record.header.type_id) {
    case host_element_type::Line: return {e.record.line.begin, e.record.line.end};
    case host_element_type::Circle: return {e.record.circle.centre};
    case host_element_type::Arc: return {e.record.arc.centre};
    case host_element_type::Text: return {e.record.text.position};
    default: return points_of(e);
    }
}

TEST_P(BlockTransforms, PlaceWhereTheReferencePutsThem)
{
    const TransformCase& c = GetParam();
    place(c.entities, c.blocks);
    ASSERT_EQ(elements().size(), c.expected.size());
    // Turning goes through sine and cosine, whose results are rounded: the cosine of 90 degrees
    // comes out near 6e-17 and not as 0. Exact comparison would fail on that.
    constexpr double near = 1e-9;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const element_made& e = elements()[i];
        const expected_element& want = c.expected[i];
        // The kind is settled before anything else, because it decides which part of the record
        // may be read.
        ASSERT_EQ(e.record.header.type_id, want.type);
        const std::vector<API_Coord> got = placed_points(e);
        ASSERT_EQ(got.size(), want.points.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, want.points[k].x, near) << "point " << k;
            EXPECT_NEAR(got[k].y, want.points[k].y, near) << "point " << k;
        }
        if (want.type == host_element_type::Circle) {
            EXPECT_NEAR(e.record.circle.radius, want.radius, near);
        }
        if (want.type == host_element_type::Arc) {
            const double degree = 3.141592653589793 / 180;
            EXPECT_NEAR(e.record.arc.radius, want.radius, near);
            EXPECT_NEAR(e.record.arc.begin_angle, want.begin_degrees * degree, near);
            EXPECT_NEAR(e.record.arc.end_angle, want.end_degrees * degree, near);
        }
    }
    EXPECT_TRUE(reports().empty()) << reports().front();
}

// Block "S": base point (1, 1); a line (1, 1)-(3, 1), an LWPOLYLINE
// (1, 1) (2, 1) (2, 2), a text at (1, 2), a circle about (2, 1) of radius 1
// and an arc about (1, 1) of radius 2 from 0 to 90 degrees.
void symbol_block(DxfWriter& w)
{
    w(0, "BLOCK")(2, "S")(10, "1")(20, "1");
    w(0, "LINE")(10, "1")(20, "1")(11, "3")(21, "1");
    w(0, "LWPOLYLINE")(90, "3")(10, "1")(20, "1")(10, "2")(20, "1")(10, "2")(20, "2");
    w(0, "TEXT")(10, "1")(20, "2")(1, "t");
    w(0, "CIRCLE")(10, "2")(20, "1")(40, "1");
    // The arc is centred on the base point, so its centre must land exactly on the reference's own
    // point, whatever the scale and the turn.
    w(0, "ARC")(10, "1")(20, "1")(40, "2")(50, "0")(51, "90");
    w(0, "ENDBLK");
}

using host_element_type::Arc;
using host_element_type::Circle;
using host_element_type::Line;
using host_element_type::Polyline;
using host_element_type::Text;

// The scale applies to radii and the turn to angles. In the first case the text at (1, 2) goes to
// (10 - 2 * 1, 20 + 2 * 0) = (8, 20), the circle's radius 1 becomes 2, and the arc from 0 to 90
// turns to 90 to 180. Mirroring sends an angle a to 180 - a, which reverses the arc's direction,
// so its two ends change places: 0 and 90 become 180 and 90, stored as 90 to 180.
INSTANTIATE_TEST_SUITE_P(Drawing2d, BlockTransforms, ::testing::Values(
    // Base (1, 1) onto (10, 20), scale 2, turned 90 degrees: a block point
    // (x, y) goes to (10 - 2 (y - 1), 20 + 2 (x - 1)).
    TransformCase{"BasePointScaleAndRotation", symbol_block,
        [](DxfWriter& w) { w(0, "INSERT")(2, "S")(10, "10")(20, "20")(41, "2")(42, "2")(50, "90"); },
        {{Line, {{10, 20}, {10, 24}}},
         {Polyline, {{10, 20}, {10, 22}, {8, 22}}},
         {Text, {{8, 20}}},
         {Circle, {{10, 22}}, 2},
         {Arc, {{10, 20}}, 4, 90, 180}}},
    // Mirrored in x (scale -1, 1) at (0, 0): (x, y) goes to (1 - x, y - 1);
    // the arc from 0 to 90 becomes the arc from 90 to 180.
    TransformCase{"MirroredInsert", symbol_block,
        [](DxfWriter& w) { w(0, "INSERT")(2, "S")(41, "-1")(42, "1"); },
        {{Line, {{0, 0}, {-2, 0}}},
         {Polyline, {{0, 0}, {-1, 0}, {-1, 1}}},
         {Text, {{0, 1}}},
         {Circle, {{-1, 0}}, 1},
         {Arc, {{0, 0}}, 2, 90, 180}}},
    // Absent scales read as 1; no rotation; only the base point is taken off.
    TransformCase{"BasePointOnly", symbol_block,
        [](DxfWriter& w) { w(0, "INSERT")(2, "S")(10, "5")(20, "5"); },
        {{Line, {{5, 5}, {7, 5}}},
         {Polyline, {{5, 5}, {6, 5}, {6, 6}}},
         {Text, {{5, 6}}},
         {Circle, {{6, 5}}, 1},
         {Arc, {{5, 5}}, 2, 0, 90}}},
    // "Outer" (base 0) holds "Inner" at (1, 0) turned 90 degrees; the drawing
    // holds "Outer" at (100, 0) turned 90 degrees. Inner's line (0, 0)-(1, 0)
    // goes to (1, 0)-(1, 1) in Outer, then to (100, 1)-(99, 1).
    TransformCase{"NestedRotatedInsert",
        [](DxfWriter& w) {
            w(0, "BLOCK")(2, "Inner")(0, "LINE")(10, "0")(20, "0")(11, "1")(21, "0")(0, "ENDBLK");
            w(0, "BLOCK")(2, "Outer")(0, "INSERT")(2, "Inner")(10, "1")(20, "0")(50, "90")(0, "ENDBLK");
        },
        [](DxfWriter& w) { w(0, "INSERT")(2, "Outer")(10, "100")(20, "0")(50, "90"); },
        {{Line, {{100, 1}, {99, 1}}}}},
    // Turned 180 degrees and scaled 0.5 with the base point (2, 0): (x, y)
    // goes to (3 - 0.5 (x - 2), 4 - 0.5 y); the arc's angles turn by 180.
    TransformCase{"HalfTurnScaledArc",
        [](DxfWriter& w) {
            // The centre (4, 2) goes to (3 - 0.5 * 2, 4 - 0.5 * 2) = (2, 3), and the radius 2
            // becomes 1.
            w(0, "BLOCK")(2, "A")(10, "2")(20, "0")(0, "ARC")(10, "4")(20, "2")(40, "2")(50, "10")(51, "100");
            w(0, "ENDBLK");
        },
        [](DxfWriter& w) { w(0, "INSERT")(2, "A")(10, "3")(20, "4")(41, "0.5")(42, "0.5")(50, "180"); },
        {{Arc, {{2, 3}}, 1, 190, 280}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- entity planes ----

// Groups 210, 220, 230 of an entity: the normal of the plane it is drawn in.
DxfWriter& normal(DxfWriter& w, double x, double y, double z)
{
    return w(210, x)(220, y)(230, z);
}
DxfWriter& flipped(DxfWriter& w) { return normal(w, 0, 0, -1); }

// The flipped plane (0, 0, -1), as mirroring writes it, maps (x, y, z) to
// (-x, y, -z); an arc's angles a become 180 - a, start and end swapped. The
// plane whose normal is the x axis maps (x, y, z) to (z, x, y), the y axis
// to (-x, z, y); the plane tilted 45 degrees about the x axis, normal
// (0, -1, 1), maps (x, y, z) to (x, (y - z) / sqrt 2, (y + z) / sqrt 2).
INSTANTIATE_TEST_SUITE_P(EntityPlanes, BlockTransforms, ::testing::Values(
    TransformCase{"FlippedCircle", nullptr,
        [](DxfWriter& w) { flipped(w(0, "CIRCLE")(10, "5")(20, "6")(40, "2")); },
        {{Circle, {{-5, 6}}, 2}}},
    TransformCase{"FlippedArc", nullptr,
        [](DxfWriter& w) { flipped(w(0, "ARC")(10, "1")(20, "1")(40, "3")(50, "10")(51, "100")); },
        {{Arc, {{-1, 1}}, 3, 80, 170}}},
    TransformCase{"FlippedTextAtMapCoordinates", nullptr,
        [](DxfWriter& w) { flipped(w(0, "TEXT")(10, "-600123.5")(20, "6600456.25")(1, "Top")); },
        {{Text, {{600123.5, 6600456.25}}}}},
    TransformCase{"FlippedLwPolyline", nullptr,
        [](DxfWriter& w) { lwpolyline(w, 1, square); flipped(w); },
        {{Polyline, {{0, 0}, {-4, 0}, {-4, 3}, {0, 3}, {0, 0}}}}},
    TransformCase{"Flipped2dPolyline", nullptr,
        [](DxfWriter& w) {
            flipped(w(0, "POLYLINE")(70, "0"));
            for (const API_Coord& p : square) w(0, "VERTEX")(10, p.x)(20, p.y);
            w(0, "SEQEND");
        },
        {{Polyline, {{0, 0}, {-4, 0}, {-4, 3}, {0, 3}}}}},
    // A 3D polyline's vertices and a line's ends are points of the drawing
    // itself, whatever normal they carry.
    TransformCase{"SpatialPolylineKeepsItsVertices", nullptr,
        [](DxfWriter& w) {
            flipped(w(0, "POLYLINE")(70, "8"));
            for (const API_Coord& p : square) w(0, "VERTEX")(10, p.x)(20, p.y)(30, "2");
            w(0, "SEQEND");
        },
        {{Polyline, square}}},
    TransformCase{"LineKeepsItsEnds", nullptr,
        [](DxfWriter& w) { flipped(w(0, "LINE")(10, "1")(20, "2")(11, "3")(21, "4")); },
        {{Line, {{1, 2}, {3, 4}}}}},
    TransformCase{"FlippedInsert",
        [](DxfWriter& w) { w(0, "BLOCK")(2, "L")(0, "LINE")(10, "5")(11, "15")(0, "ENDBLK"); },
        [](DxfWriter& w) { flipped(w(0, "INSERT")(2, "L")(10, "100")(20, "50")); },
        {{Line, {{-105, 50}, {-115, 50}}}}},
    TransformCase{"FlippedInsertAtMapCoordinates",
        [](DxfWriter& w) { w(0, "BLOCK")(2, "L")(0, "LINE")(10, "5")(11, "15")(0, "ENDBLK"); },
        [](DxfWriter& w) { flipped(w(0, "INSERT")(2, "L")(10, "-600100")(20, "6600050")); },
        {{Line, {{600095, 6600050}, {600085, 6600050}}}}},
    // Flipped twice: the block's flipped circle at (5, 0) is at (-5, 0) in
    // the block, at (95, 50) in the insert's plane and at (-95, 50) in the
    // plan; the arc's angles come back as they were.
    TransformCase{"FlippedInsertOfFlippedEntities",
        [](DxfWriter& w) {
            w(0, "BLOCK")(2, "M");
            flipped(w(0, "CIRCLE")(10, "5")(20, "0")(40, "1"));
            flipped(w(0, "ARC")(10, "0")(20, "0")(40, "1")(50, "10")(51, "100"));
            flipped(w(0, "TEXT")(10, "2")(20, "3")(1, "t"));
            w(0, "ENDBLK");
        },
        [](DxfWriter& w) { flipped(w(0, "INSERT")(2, "M")(10, "100")(20, "50")); },
        {{Circle, {{-95, 50}}, 1}, {Arc, {{-100, 50}}, 1, 10, 100}, {Text, {{-98, 53}}}}},
    TransformCase{"LwPolylineInThePlaneOfTheXAxis", nullptr,
        [](DxfWriter& w) {
            w(0, "LWPOLYLINE")(90, "3")(38, "7")(10, "1")(20, "2")(10, "3")(20, "4")(10, "5")(20, "6");
            normal(w, 1, 0, 0);
        },
        {{Polyline, {{7, 1}, {7, 3}, {7, 5}}}}},
    TransformCase{"TextInThePlaneOfTheYAxis", nullptr,
        [](DxfWriter& w) { normal(w(0, "TEXT")(10, "4")(20, "5")(30, "6")(1, "t"), 0, 1, 0); },
        {{Text, {{-4, 6}}}}},
    TransformCase{"TiltedLwPolyline", nullptr,
        [](DxfWriter& w) {
            w(0, "LWPOLYLINE")(90, "3")(38, "2")(10, "0")(20, "2")(10, "3")(20, "2")(10, "3")(20, "4");
            normal(w, 0, -1, 1);
        },
        {{Polyline, {{0, 0}, {3, 0}, {3, std::sqrt(2.0)}}}}},
    // The block's heights reach the plan through the insert's plane: a line
    // at height 3 of a block inserted at (2, 5, 7) in the plane of the x axis
    // stands at (7 + 3, 2 + x).
    TransformCase{"InsertInThePlaneOfTheXAxisLiftsItsBlock",
        [](DxfWriter& w) { w(0, "BLOCK")(2, "H")(0, "LINE")(30, "3")(11, "1")(31, "3")(0, "ENDBLK"); },
        [](DxfWriter& w) { normal(w(0, "INSERT")(2, "H")(10, "2")(20, "5")(30, "7"), 1, 0, 0); },
        {{Line, {{10, 2}, {10, 3}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every kind with the normal (0, 0, 1) written out, or any longer normal
// along z, lands exactly where it lands without one.
TEST_F(Drawing2d, TheDrawingsOwnPlaneGivesExactlyTheNumbersWithoutANormal)
{
    const auto drawing = [](const std::function<void(DxfWriter&)>& with_normal) {
        return [with_normal](DxfWriter& w) {
            w(0, "INSERT")(2, "S")(10, "600123.375")(20, "6600456.125")(41, "1.5")(42, "1.5")(50, "33");
            with_normal(w);
            w(0, "CIRCLE")(10, "600001.1")(20, "6600002.2")(40, "3.3");
            with_normal(w);
            w(0, "ARC")(10, "0.1")(20, "0.2")(40, "0.3")(50, "12")(51, "340");
            with_normal(w);
            w(0, "TEXT")(10, "600010.7")(20, "6600020.9")(1, "t");
            with_normal(w);
            lwpolyline(w, 1, {{600000.1, 6600000.3}, {600004.7, 6600000.9}, {600002.2, 6600003.1}});
            with_normal(w);
        };
    };
    std::vector<std::vector<element_made>> runs;
    for (const auto& with_normal : std::vector<std::function<void(DxfWriter&)>>{
             [](DxfWriter&) {}, [](DxfWriter& w) { normal(w, 0, 0, 1); }, [](DxfWriter& w) { normal(w, 0, 0, 2.5); }}) {
        fake_host::made() = fake_host::project{};
        place(drawing(with_normal), symbol_block);
        runs.push_back(elements());
    }
    ASSERT_EQ(runs[0].size(), 9u);
    for (std::size_t run = 1; run < runs.size(); ++run) {
        ASSERT_EQ(runs[run].size(), runs[0].size());
        for (std::size_t i = 0; i < runs[0].size(); ++i) {
            SCOPED_TRACE("run " + std::to_string(run) + ", element " + std::to_string(i));
            EXPECT_EQ(std::memcmp(&runs[run][i].record, &runs[0][i].record, sizeof(host_element_record)), 0);
            EXPECT_EQ(points_of(runs[run][i]), points_of(runs[0][i]));
        }
    }
}

// A circle in a tilted plane is an ellipse in the plan: a closed polyline
// whose points all lie on it; an arc there runs between the plan points of
// its ends. In the plane of normal (0, -1, 1) a circle of radius 2 about
// (10, 0) at height sqrt 2 has the plan ellipse ((x - 10) / 2)^2 +
// ((y + 1) / sqrt 2)^2 = 1; the arc from 0 to 90 degrees runs from (12, -1)
// to (10, sqrt 2 - 1).
TEST_F(Drawing2d, CirclesAndArcsInATiltedPlaneFollowTheirPlanEllipse)
{
    const std::string height = std::to_string(std::sqrt(2.0));
    place([&](DxfWriter& w) {
        normal(w(0, "CIRCLE")(10, "10")(20, "0")(30, height)(40, "2"), 0, -1, 1);
        normal(w(0, "ARC")(10, "10")(20, "0")(30, height)(40, "2")(50, "0")(51, "90"), 0, -1, 1);
    });
    ASSERT_EQ(elements().size(), 2u);
    for (const element_made& e : elements()) {
        ASSERT_EQ(e.record.header.type_id, host_element_type::Polyline);
        const std::vector<API_Coord> points = points_of(e);
        ASSERT_GT(points.size(), 8u);
        for (const API_Coord& p : points) {
            const double u = (p.x - 10) / 2;
            const double v = (p.y + 1) / std::sqrt(2.0);
            EXPECT_NEAR(u * u + v * v, 1.0, 1e-6);
        }
    }
    const std::vector<API_Coord> circle = points_of(elements()[0]);
    EXPECT_EQ(circle.front(), circle.back());
    const std::vector<API_Coord> arc = points_of(elements()[1]);
    EXPECT_NEAR(arc.front().x, 12, 1e-6);
    EXPECT_NEAR(arc.front().y, -1, 1e-6);
    EXPECT_NEAR(arc.back().x, 10, 1e-6);
    EXPECT_NEAR(arc.back().y, std::sqrt(2.0) - 1, 1e-6);
}

// ---- insert grids ----

// Copies of a grid are offset by column x 44 and row x 45 in the reference's
// turned frame, unscaled, row by row.
INSTANTIATE_TEST_SUITE_P(InsertGrids, BlockTransforms, ::testing::Values(
    // Turned 90 degrees: the copy (row r, column c) is offset by (-5 r, 10 c);
    // the block's line (0, 0)-(1, 0) scaled 2 runs to (0, 2).
    TransformCase{"GridInTheTurnedFrame",
        [](DxfWriter& w) { w(0, "BLOCK")(2, "L")(0, "LINE")(11, "1")(0, "ENDBLK"); },
        [](DxfWriter& w) {
            w(0, "INSERT")(2, "L")(10, "100")(41, "2")(42, "2")(50, "90")(70, "3")(71, "2")(44, "10")(45, "5");
        },
        {{Line, {{100, 0}, {100, 2}}}, {Line, {{100, 10}, {100, 12}}}, {Line, {{100, 20}, {100, 22}}},
         {Line, {{95, 0}, {95, 2}}}, {Line, {{95, 10}, {95, 12}}}, {Line, {{95, 20}, {95, 22}}}}},
    TransformCase{"GridAtMapCoordinates",
        [](DxfWriter& w) { w(0, "BLOCK")(2, "L")(0, "LINE")(11, "1")(21, "1")(0, "ENDBLK"); },
        [](DxfWriter& w) {
            w(0, "INSERT")(2, "L")(10, "600000")(20, "6600000")(70, "2")(71, "2")(44, "25")(45, "50");
        },
        {{Line, {{600000, 6600000}, {600001, 6600001}}}, {Line, {{600025, 6600000}, {600026, 6600001}}},
         {Line, {{600000, 6600050}, {600001, 6600051}}}, {Line, {{600025, 6600050}, {600026, 6600051}}}}},
    // Copies of no spacing would stand on each other; counts below 2 are one.
    TransformCase{"GridWithoutSpacingOrCountIsOneCopy",
        [](DxfWriter& w) { w(0, "BLOCK")(2, "L")(0, "LINE")(11, "1")(0, "ENDBLK"); },
        [](DxfWriter& w) {
            w(0, "INSERT")(2, "L")(70, "5")(71, "5")(44, "0")(45, "0");
            w(0, "INSERT")(2, "L")(20, "1")(70, "0")(71, "-3")(44, "10")(45, "10");
        },
        {{Line, {{0, 0}, {1, 0}}}, {Line, {{0, 1}, {1, 1}}}}},
    TransformCase{"FlippedGrid",
        [](DxfWriter& w) { w(0, "BLOCK")(2, "L")(0, "LINE")(11, "1")(0, "ENDBLK"); },
        [](DxfWriter& w) { flipped(w(0, "INSERT")(2, "L")(10, "100")(70, "2")(44, "10")); },
        {{Line, {{-100, 0}, {-101, 0}}}, {Line, {{-110, 0}, {-111, 0}}}}},
    // Two rows of "Outer", each holding two columns of "Inner": the copies of
    // the inner grid in the second row follow that row.
    TransformCase{"GridInsideAGrid",
        [](DxfWriter& w) {
            w(0, "BLOCK")(2, "Inner")(0, "LINE")(11, "0.5")(0, "ENDBLK");
            w(0, "BLOCK")(2, "Outer")(0, "INSERT")(2, "Inner")(70, "2")(44, "1")(0, "ENDBLK");
        },
        [](DxfWriter& w) { w(0, "INSERT")(2, "Outer")(10, "3")(71, "2")(45, "10"); },
        {{Line, {{3, 0}, {3.5, 0}}}, {Line, {{4, 0}, {4.5, 0}}}, {Line, {{3, 10}, {3.5, 10}}},
         {Line, {{4, 10}, {4.5, 10}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A circle under a non-uniform scale is an ellipse: a closed polyline whose
// points all lie on it, whose chords stray no more than 1 mm from it, and
// which keeps its extent.
TEST_F(Drawing2d, StretchedCircleBecomesAClosePolylineOfTheEllipse)
{
    // The circle about (0, 0) of radius 1, scaled by (3, 1) and moved to
    // (10, 0): the ellipse ((x - 10) / 3)^2 + y^2 = 1.
    place([](DxfWriter& w) { w(0, "INSERT")(2, "C")(10, "10")(41, "3")(42, "1"); },
          [](DxfWriter& w) { w(0, "BLOCK")(2, "C")(0, "CIRCLE")(40, "1")(0, "ENDBLK"); });
    ASSERT_EQ(elements().size(), 1u);
    const element_made& e = elements()[0];
    ASSERT_EQ(e.record.header.type_id, host_element_type::Polyline);
    const std::vector<API_Coord> points = points_of(e);
    ASSERT_GT(points.size(), 8u);
    // Compared exactly: the last point has to repeat the first, not merely come close to it, for
    // the outline to be closed.
    EXPECT_EQ(points.front(), points.back());
    double most_x = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Undoes the move and the stretch in x, so that a point of the ellipse lies on the unit
        // circle again.
        const double u = (points[i].x - 10) / 3;
        EXPECT_NEAR(u * u + points[i].y * points[i].y, 1.0, 1e-9) << "point " << i;
        most_x = std::max(most_x, points[i].x);
        if (i == 0) continue;
        // The middle of each chord lies inside the ellipse by at most 1 mm:
        // the ellipse's distance there is below the distance to the nearest
        // ellipse point found on a fine walk of it.
        const API_Coord mid{(points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2};
        double nearest = 1e9;
        // Neighbouring points of the walk are at most 3 * 2 * pi / 60000, about 0.0003, apart. The
        // walk can overstate the distance to the ellipse but not understate it, so a chord that
        // passes does keep within the millimetre.
        for (int k = 0; k < 60000; ++k) {
            const double t = 2 * 3.141592653589793 * k / 60000;
            nearest = std::min(nearest, std::hypot(10 + 3 * std::cos(t) - mid.x, std::sin(t) - mid.y));
        }
        EXPECT_LT(nearest, 1e-3) << "chord " << i;
    }
    // The ellipse reaches x = 10 + 3 = 13 at its right end. A polyline inside the ellipse touches
    // that only if one of its points lies exactly there.
    EXPECT_NEAR(most_x, 13.0, 1e-9);
}

TEST_F(Drawing2d, NestedBlockReferencesAddTheirOffsets)
{
    // "Inner" is used twice, once through "Outer" and once directly. The first gets both offsets,
    // (10, 20) + (1, 2) = (11, 22); the second must not keep anything from the first and starts at
    // (0, 0).
    place([](DxfWriter& w) { w(0, "INSERT")(2, "Outer")(10, "10")(20, "20")(0, "INSERT")(2, "Inner"); },
          [](DxfWriter& w) {
              w(0, "BLOCK")(2, "Inner")(0, "LINE")(11, "1")(0, "ENDBLK");
              w(0, "BLOCK")(2, "Outer")(0, "INSERT")(2, "Inner")(10, "1")(20, "2")(0, "ENDBLK");
              // A block that holds nothing and that nothing refers to must not disturb the others.
              w(0, "BLOCK")(2, "Empty")(0, "ENDBLK");
          });
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[0].record.line.begin, (API_Coord{11, 22}));
    EXPECT_EQ(elements()[1].record.line.begin, (API_Coord{0, 0}));
}

TEST_F(Drawing2d, DeeplyNestedBlocksDoNotExhaustTheStack)
{
    // A walk that calls itself for each level would need this many stack frames at once. The
    // number also has to stay below the budget of a million, since the references on the way are
    // counted as entities.
    constexpr int depth = 100000;
    place([](DxfWriter& w) { w(0, "INSERT")(2, "B0"); },
          [](DxfWriter& w) {
              // Each block refers to the next one, which is defined after it, so the reader has to
              // settle references to blocks it has not met yet. Every level moves the line by 1 in
              // x.
              for (int i = 0; i < depth; ++i)
                  w(0, "BLOCK")(2, "B" + std::to_string(i))(0, "INSERT")(2, "B" + std::to_string(i + 1))(10, "1")(
                      0, "ENDBLK");
              w(0, "BLOCK")(2, "B" + std::to_string(depth))(0, "LINE")(11, "1")(0, "ENDBLK");
          });
    ASSERT_EQ(elements().size(), 1u);
    // The offsets of all levels add up to the depth; whole numbers of this size are exact in a
    // double.
    EXPECT_EQ(elements()[0].record.line.begin, (API_Coord{depth, 0}));
}

// ---- the budget of placed points ----

TEST(ElementBudget, IsSixtyFourPointsPerByteAndAtMostAMillion)
{
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0}, {1, 64}, {1000, 64'000}, {15'625, 1'000'000}, {15'626, 1'000'000}, {1u << 30, 1'000'000}};
    for (const auto& [bytes, budget] : cases) EXPECT_EQ(element_budget_for(bytes).left, budget) << bytes;
}

// The cut's report with its numbers.
std::string cut_report(std::size_t placed, std::uint64_t left_out)
{
    char text[512] = {};
    std::snprintf(text, sizeof text, drawing_cut_format, std::to_string(placed).c_str(),
                  std::to_string(left_out).c_str());
    return text;
}

// The points handed to the host: a line's two ends, a polyline's points, one
// for the rest.
std::size_t points_placed(const std::vector<element_made>& made)
{
    std::size_t points = 0;
    for (const element_made& e : made) {
        switch (e.record.header.type_id) {
        case host_element_type::Line: points += 2; break;
        case host_element_type::Polyline: points += static_cast<std::size_t>(e.record.polyline.point_count); break;
        default: points += 1; break;
        }
    }
    return points;
}

// Blocks nested `levels` deep, each holding `fan_out` references of the next,
// the last `fan_out` lines: a small file that expands to fan_out^levels
// lines. The drawing is cut at its budget and reported with what was placed
// and what was left out, which together are every line of the expansion; a
// drawing of one more level places no more than its few more bytes allow.
TEST_F(Drawing2d, NestedBlocksExpandingPastTheBudgetAreCutAndReported)
{
    constexpr int fan_out = 8;
    std::vector<std::size_t> placed;
    for (const int levels : {6, 7}) {
        SCOPED_TRACE(levels);
        fake_host::made() = fake_host::project{};
        fake_host::host().reports.clear();
        DxfWriter w;
        w.begin_section("BLOCKS");
        for (int level = 0; level < levels; ++level) {
            w(0, "BLOCK")(2, "B" + std::to_string(level));
            for (int k = 0; k < fan_out; ++k) w(0, "INSERT")(2, "B" + std::to_string(level + 1));
            w(0, "ENDBLK");
        }
        w(0, "BLOCK")(2, "B" + std::to_string(levels));
        for (int k = 0; k < fan_out; ++k) w(0, "LINE")(11, "1");
        w(0, "ENDBLK");
        w.end_section().begin_section("ENTITIES");
        w(0, "INSERT")(2, "B0");
        w(0, "LINE")(10, "5")(11, "6");   // after the cut, still placed
        w.end_section().end_of_file();
        const std::string bytes = w.result();
        const std::size_t budget = element_budget_for(bytes.size()).left;
        const std::uint64_t lines = std::uint64_t{1} << (3 * (levels + 1));
        ASSERT_LT(budget, lines) << "the drawing expands past its budget";

        place_2d_drawing(write(bytes), given_layer);
        ASSERT_FALSE(elements().empty());
        EXPECT_EQ(elements().back().record.line.begin.x, 5.0);
        const std::size_t from_blocks = elements().size() - 1;
        EXPECT_EQ(reports(), std::vector<std::string>{cut_report(elements().size(), lines - from_blocks)});
        // Two points a line, and the references taken on the way: one in eight.
        EXPECT_LE(2 * from_blocks, budget);
        EXPECT_GT(2 * from_blocks, budget * 8 / 10);
        EXPECT_EQ(fake_host::made().commands, std::vector<std::string>{command_title});
        placed.push_back(from_blocks);
    }
    EXPECT_LT(placed[1], placed[0] * 2);
}

// Small files that would place many points: circles that a block reference
// stretches or that stand in a tilted plane (up to 16,385 points each), and
// a grid of 30,000 x 30,000 copies, each copy paid for. At either size of the
// file the drawing places no more points than its budget and reports what it
// left out; the plain line after them is still placed.
struct ExpansionBudgetCase {
    const char* name;
    std::function<void(DxfWriter&, int)> drawing;   // grown by `size`, then a plain line
    std::function<std::uint64_t(int)> entities;      // the expansion's entities at `size`
};

class ExpansionBudgets : public Drawing2d, public ::testing::WithParamInterface<ExpansionBudgetCase> {};

TEST_P(ExpansionBudgets, PlaceNoMorePointsThanTheBudget)
{
    const ExpansionBudgetCase& c = GetParam();
    std::vector<std::size_t> points;
    for (const int size : {100, 400}) {
        SCOPED_TRACE(size);
        fake_host::made() = fake_host::project{};
        fake_host::host().reports.clear();
        DxfWriter w;
        c.drawing(w, size);
        w(0, "LINE")(11, "1").end_section().end_of_file();
        const std::uint64_t entities = c.entities(size);
        const std::size_t budget = element_budget_for(w.result().size()).left;

        place_2d_drawing(write(w.result()), given_layer);
        ASSERT_GE(elements().size(), 2u);
        EXPECT_EQ(elements().back().record.header.type_id, host_element_type::Line);
        const std::size_t expanded = elements().size() - 1;
        EXPECT_LT(expanded, entities);
        EXPECT_LE(points_placed(elements()) - 2, budget);
        EXPECT_EQ(reports(), std::vector<std::string>{cut_report(elements().size(), entities - expanded)});
        points.push_back(points_placed(elements()));
    }
    EXPECT_LT(points[1], points[0] * 5);
}

INSTANTIATE_TEST_SUITE_P(Drawing2d, ExpansionBudgets, ::testing::Values(
    ExpansionBudgetCase{"CurvesStretchedByABlockReference",
        [](DxfWriter& w, int size) {
            w.begin_section("BLOCKS")(0, "BLOCK")(2, "C");
            for (int i = 0; i < size; ++i) w(0, "CIRCLE")(40, "1000");
            w(0, "ENDBLK").end_section().begin_section("ENTITIES");
            w(0, "INSERT")(2, "C")(41, "1000")(42, "1");
        },
        [](int size) { return std::uint64_t(size); }},
    ExpansionBudgetCase{"CurvesInATiltedPlane",
        [](DxfWriter& w, int size) {
            w.begin_section("ENTITIES");
            for (int i = 0; i < size; ++i) normal(w(0, "CIRCLE")(40, "1e6"), 0, 1, 1);
        },
        [](int size) { return std::uint64_t(size); }},
    ExpansionBudgetCase{"HugeGrid",
        [](DxfWriter& w, int size) {
            w.begin_section("BLOCKS")(0, "BLOCK")(2, "L")(0, "LINE")(11, "1")(0, "ENDBLK").end_section();
            w.begin_section("ENTITIES")(0, "INSERT")(2, "L")(70, "30000")(71, "30000")(44, "2")(45, "2");
            for (int i = 0; i < size; ++i) w(0, "POINT");
        },
        [](int) { return std::uint64_t{900'000'000}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The entities of the drawing itself are bounded by the file's size: a flat
// drawing past any budget is placed whole, and takes nothing from it.
TEST_F(Drawing2d, AFlatDrawingPastTheBudgetIsPlacedWhole)
{
    DxfWriter w;
    w.begin_section("ENTITIES");
    for (int i = 0; i < 30; ++i) {
        w(0, "LINE")(10, i)(11, i + 1);
        lwpolyline(w, 1, square);
        w(0, "CIRCLE")(10, i)(40, "1")(0, "TEXT")(1, "t");
    }
    w.end_section().end_of_file();
    SimpleDxf::Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    element_budget budget{5};
    in_command([&] { place_2d_entities(reader, given_layer, budget); });
    EXPECT_EQ(elements().size(), 120u);
    EXPECT_EQ(budget.left, 5u);
    EXPECT_TRUE(reports().empty()) << reports().front();
}

// A small budget set by the test: block expansion is cut where the budget
// runs out (two points a line), the references after the cut are counted
// and not expanded, and plain entities are placed to the end.
TEST_F(Drawing2d, ACutCountsWhatItLeavesOutAndPlacesThePlainEntitiesAfterIt)
{
    DxfWriter w;
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "Five");
    for (int i = 0; i < 5; ++i) w(0, "LINE")(8, "L" + std::to_string(i))(10, i)(11, i + 1);
    w(0, "ENDBLK")(0, "BLOCK")(2, "Grid")(0, "INSERT")(2, "Five")(70, "3")(71, "4")(44, "1")(45, "1");
    w(0, "ENDBLK").end_section().begin_section("ENTITIES");
    w(0, "INSERT")(2, "Five")(0, "LINE")(10, "100")(11, "101");
    w(0, "INSERT")(2, "Grid")(70, "2")(44, "50")(0, "INSERT")(2, "Five")(0, "LINE")(10, "200")(11, "201");
    w.end_section().end_of_file();
    SimpleDxf::Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    element_budget budget{7};
    in_command([&] { place_2d_entities(reader, given_layer, budget); });
    std::vector<double> begins;
    for (const element_made& e : elements()) begins.push_back(e.record.line.begin.x);
    EXPECT_EQ(begins, (std::vector<double>{0, 1, 2, 100, 200}));
    // Left out: 2 lines of the first reference, 2 x 12 x 5 of the grid of
    // grids, 5 of the last reference.
    EXPECT_EQ(reports(), std::vector<std::string>{cut_report(5, 2 + 120 + 5)});
    EXPECT_EQ(budget.left, 1u);
    // An entity left out makes no layer.
    std::vector<std::string> created;
    for (const fake_host::layer_made& layer : fake_host::made().layers_created) created.push_back(layer.name);
    EXPECT_EQ(created, (std::vector<std::string>{"L0", "L1", "L2"}));
}

// A radius that makes no circle (0, negative, infinite) reaches the host as
// it stands, whatever places the circle or arc: the host refuses it as it
// refuses a plain one, and no polyline is made of it.
TEST_F(Drawing2d, ARadiusThatMakesNoCircleIsHandedOverAsItStandsUnderEveryPlacement)
{
    const char* const radii[] = {"0", "-2", "1e999"};
    place(
        [&](DxfWriter& w) {
            for (const char* radius : radii) {
                w(0, "CIRCLE")(10, "1")(40, radius);
                w(0, "INSERT")(2, std::string("C") + radius)(41, "2")(42, "2");   // a similarity
                w(0, "INSERT")(2, std::string("C") + radius)(41, "2")(42, "1");   // a stretch
                normal(w(0, "CIRCLE")(10, "1")(40, radius), 0, 1, 1);               // a tilted plane
                normal(w(0, "ARC")(10, "1")(40, radius)(50, "0")(51, "90"), 0, 1, 1);
            }
        },
        [&](DxfWriter& w) {
            for (const char* radius : radii)
                w(0, "BLOCK")(2, std::string("C") + radius)(0, "CIRCLE")(10, "1")(40, radius)(0, "ENDBLK");
        });
    ASSERT_EQ(elements().size(), 15u);
    for (std::size_t i = 0; i < elements().size(); ++i) {
        SCOPED_TRACE(i);
        const element_made& e = elements()[i];
        const double radius = i / 5 == 0 ? 0.0 : i / 5 == 1 ? -2.0 : HUGE_VAL;
        if (i % 5 == 4) {
            ASSERT_EQ(e.record.header.type_id, host_element_type::Arc);
            EXPECT_EQ(e.record.arc.radius, radius);
        } else {
            ASSERT_EQ(e.record.header.type_id, host_element_type::Circle);
            EXPECT_EQ(e.record.circle.radius, radius);
        }
    }
    EXPECT_EQ(elements()[1].record.circle.centre, (API_Coord{2, 0}));
    EXPECT_EQ(elements()[2].record.circle.centre, (API_Coord{2, 0}));
}

// ---- character sets ----

struct HostTextCase {
    const char* name;
    std::string utf8;
    std::string host;   // Windows-1252
};

class HostText : public ::testing::TestWithParam<HostTextCase> {};

TEST_P(HostText, IsTheCodePagesText)
{
    QZ::HostString out("stale");
    host_text_from_utf8(GetParam().utf8, out);
    EXPECT_EQ(std::string(out.data(), out.size()), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(Drawing2d, HostText, ::testing::Values(
    HostTextCase{"Ascii", "Veg 12", "Veg 12"},
    HostTextCase{"Latin", "Bj\u00f8rn V\u00e5lerenga \u00c6", "Bj\xf8rn V\xe5lerenga \xc6"},
    HostTextCase{"HighControlsRow", "\u20ac \u201e \u0152 \u017e \u0178", "\x80 \x84 \x8c \x9e \x9f"},
    HostTextCase{"OpenByteOfTheCodePage", "\u0081", "\x81"},
    HostTextCase{"NotInTheCodePage", "\u0141\u00f3d\u017a \u4e2d \U0001F600 \u0080", "?\xf3" "d? ? ? ?"},
    HostTextCase{"MalformedBytesStay", "\xf8rn \xc3", "\xf8rn \xc3"},
    HostTextCase{"OverlongAndSurrogateStay", "\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80",
                 "\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80"},
    HostTextCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawing of version AC1021 or later is UTF-8: its layer names and texts
// reach the host in its code page, the same as those of an older drawing
// written in the code page; an older drawing's bytes stay as they are.
struct CharacterSetCase {
    const char* name;
    const char* version;   // nullptr: no HEADER section
    std::string layer;
    std::string text;
    std::string host_layer;
    std::string host_text;
};

class CharacterSets : public Drawing2d, public ::testing::WithParamInterface<CharacterSetCase> {};

TEST_P(CharacterSets, ReachTheHostInItsCodePage)
{
    const CharacterSetCase& c = GetParam();
    DxfWriter w;
    if (c.version != nullptr) w.begin_section("HEADER")(9, "$ACADVER")(1, c.version).end_section();
    w.begin_section("ENTITIES")(0, "TEXT")(8, c.layer)(1, c.text)(0, "LINE")(8, c.layer)(11, "1");
    w.end_section().end_of_file();
    place_2d_drawing(write(w.result()), given_layer);
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements()[0].text, c.host_text + '\0');
    EXPECT_EQ(layer_name(elements()[0].record.header.layer), c.host_layer);
    EXPECT_EQ(elements()[1].record.header.layer, elements()[0].record.header.layer);
    EXPECT_EQ(fake_host::made().layers_created.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Drawing2d, CharacterSets, ::testing::Values(
    CharacterSetCase{"Utf8OfAC1021", "AC1021", "Bj\u00f8rn", "V\u00e5lerenga \u20ac", "Bj\xf8rn", "V\xe5lerenga \x80"},
    CharacterSetCase{"Utf8OfAC1032", "AC1032", "Bj\u00f8rn", "\u4e2d", "Bj\xf8rn", "?"},
    CharacterSetCase{"CodePageOfAC1018", "AC1018", "Bj\xf8rn", "V\xe5lerenga \x80", "Bj\xf8rn", "V\xe5lerenga \x80"},
    CharacterSetCase{"BytesOfAC1018StayAsTheyAre", "AC1018", "Bj\u00f8rn", "V\u00e5", "Bj\u00f8rn", "V\u00e5"},
    CharacterSetCase{"NoHeader", nullptr, "Bj\u00f8rn", "V\u00e5", "Bj\u00f8rn", "V\u00e5"},
    CharacterSetCase{"CodePageBytesInAUtf8Drawing", "AC1024", "Bj\xf8rn", "V\xe5lerenga", "Bj\xf8rn",
                     "V\xe5lerenga"}),
    [](const auto& info) { return std::string(info.param.name); });

// The host refusing the drawing's command: nothing is placed, and it is
// reported with the command's title and the host's answer.
TEST_F(Drawing2d, ARefusedCommandIsReported)
{
    // The refusal strikes the first command, which is the drawing's, so the body that places the
    // elements does not run.
    fake_host::fail_slot(host_slot::call_undoable_command, 1, APIERR_REFUSEDCMD);
    place([](DxfWriter& w) { w(0, "LINE")(11, "1"); });
    EXPECT_TRUE(elements().empty());
    // The report ends with the host's answer between asterisks: its number, its name and its
    // description, parted by colons.
    EXPECT_EQ(reports(), std::vector<std::string>{"The command \"" + command_title + "\" was refused *" +
                                                  std::to_string(APIERR_REFUSEDCMD) + ":" +
                                                  error_code_name(APIERR_REFUSEDCMD) + ":" +
                                                  error_description_text(APIERR_REFUSEDCMD) + "*"});
}

// The counts that place_2d_entity answers, and the invalid kind that stops
// the blocks around it: built by hand, since the reader makes neither lone
// vertices nor unknown kinds.
TEST_F(Drawing2d, InvalidItemAbandonsItsBlocksButNotTheDrawing)
{
    // A line from x to x + 1, so that the beginning alone identifies it in the list of placed
    // elements.
    auto line_at = [](double x) {
        auto line = SimpleDxf::makeEntity<SimpleDxf::Line>();
        line->x1 = x;
        line->x2 = x + 1;
        // makeEntity returns an owner of the exact type; release hands the entity on to the
        // general pointer that the lists hold.
        return SimpleDxf::EntityPtr(line.release());
    };
    auto invalid = SimpleDxf::makeEntity<SimpleDxf::Point>();
    // Overwrites the kind with a number the placement does not know, which is what it reports as
    // invalid.
    invalid->type = 9;
    auto reference_to = [](const SimpleDxf::Block& block) {
        auto reference = SimpleDxf::makeEntity<SimpleDxf::Insert>();
        // A plain pointer that owns nothing: the block must live on for as long as the reference
        // is used. The blocks below are locals of the test and outlast each call.
        reference->block = &block;
        return SimpleDxf::EntityPtr(reference.release());
    };

    SimpleDxf::Block inner;
    // The invalid item stands between two lines, and so does the reference to this block in
    // "outer". That shows on both levels what is placed before the item and what is lost after it.
    inner.entities.push_back(line_at(10));
    inner.entities.push_back(SimpleDxf::EntityPtr(invalid.release()));
    inner.entities.push_back(line_at(11));
    SimpleDxf::Block outer;
    outer.entities.push_back(line_at(20));
    outer.entities.push_back(reference_to(inner));
    outer.entities.push_back(line_at(21));
    const SimpleDxf::Block empty;
    SimpleDxf::Block lines;
    lines.entities.push_back(line_at(30));
    lines.entities.push_back(reference_to(empty));
    lines.entities.push_back(line_at(31));

    std::vector<std::int32_t> answers;
    in_command([&] {
        const placement_2d origin{};
        // The reference is a temporary that lives until the end of the statement, which is long
        // enough for the call.
        answers.push_back(place_2d_entity(*reference_to(outer), given_layer, origin));
        answers.push_back(place_2d_entity(*reference_to(lines), given_layer, origin));
        answers.push_back(place_2d_entity(*reference_to(empty), given_layer, origin));
        answers.push_back(place_2d_entity(*SimpleDxf::makeEntity<SimpleDxf::Vertex>(), given_layer, origin));
        answers.push_back(place_2d_entity(*line_at(40), given_layer, origin));
    });
    EXPECT_EQ(answers, (std::vector<std::int32_t>{-1, 2, 0, 0, 1}));
    std::vector<double> begins;
    for (const element_made& e : elements()) begins.push_back(e.record.line.begin.x);
    // 20 and 10 were placed before the invalid item and stay. 11 and 21 are missing: the item ends
    // its own block and the one around it, but not the calls that follow.
    EXPECT_EQ(begins, (std::vector<double>{20, 10, 30, 31, 40}));
    EXPECT_EQ(reports(), (std::vector<std::string>{"invalid 2D item"}));
}

// ---- drawings that cannot be placed on ----

TEST_F(Drawing2d, CountedPolylineEndsThePlacingAtItself)
{
    place([](DxfWriter& w) {
        w(0, "LINE")(11, "1");
        // Group 71 gives the polyline a vertex count, and that alone makes the placement stop; its
        // two vertices carry no coordinates.
        w(0, "POLYLINE")(71, "2")(0, "VERTEX")(0, "VERTEX")(0, "SEQEND");
        w(0, "LINE")(11, "2");
    });
    // The first line remains and the one after the polyline is not placed: the drawing is neither
    // undone nor continued.
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].record.line.end.x, 1.0);
    EXPECT_EQ(reports(), (std::vector<std::string>{"MVertices in 2D object."}));
}

TEST_F(Drawing2d, ReferenceWithoutBlockEndsThePlacingAtItself)
{
    // A reader filled by hand, since reading a file would already have refused a reference to a
    // missing block.
    SimpleDxf::Reader reader;
    auto line = SimpleDxf::makeEntity<SimpleDxf::Line>();
    line->x2 = 1;
    reader.entities.push_back(SimpleDxf::EntityPtr(line.release()));
    reader.entities.push_back(SimpleDxf::EntityPtr(SimpleDxf::makeEntity<SimpleDxf::Insert>().release()));
    auto after = SimpleDxf::makeEntity<SimpleDxf::Circle>();
    reader.entities.push_back(SimpleDxf::EntityPtr(after.release()));

    // Starts as an error, so that NoError below must have come from the call.
    host_error answer = APIERR_GENERAL;
    in_command([&] { answer = place_2d_entities(reader, given_layer); });
    // Stopping at the faulty reference is not passed on as an error. The command ends normally and
    // keeps the line placed before it.
    EXPECT_EQ(answer, NoError);
    ASSERT_EQ(elements().size(), 1u);
    EXPECT_EQ(elements()[0].record.header.type_id, host_element_type::Line);
    EXPECT_EQ(reports(), (std::vector<std::string>{"No block in insert command"}));
}

// A drawing that the reader turns down as a whole, with the one report expected for it.
struct UnreadCase {
    const char* name;
    // May be nullptr, and then the drawing has no BLOCKS section.
    std::function<void(DxfWriter&)> blocks;
    std::function<void(DxfWriter&)> entities;
    const char* report;
};

class UnreadDrawings : public Drawing2d, public ::testing::WithParamInterface<UnreadCase> {};

// Reading is finished before the command begins. A good line ahead of the fault is therefore not
// placed, and its layer is not made, in contrast to faults that are met only while placing.
TEST_P(UnreadDrawings, PlaceNothingAndRunNoCommand)
{
    place(GetParam().entities, GetParam().blocks);
    EXPECT_TRUE(elements().empty());
    EXPECT_TRUE(fake_host::made().commands.empty());
    EXPECT_TRUE(fake_host::made().layers_created.empty());
    EXPECT_EQ(reports(), (std::vector<std::string>{GetParam().report}));
}

// The first case has a line on a new layer before the bad reference, so a placement that began too
// early would leave both behind. In the last the section ends while the polyline still waits for
// its SEQEND; the reader gives no further reason there, and the report ends without one.
INSTANTIATE_TEST_SUITE_P(Drawing2d, UnreadDrawings, ::testing::Values(
    UnreadCase{"UnknownBlock", nullptr,
               [](DxfWriter& w) { w(0, "LINE")(8, "walls")(11, "1")(0, "INSERT")(2, "missing"); },
               "The 2D drawing could not be read: unknown reference"},
    UnreadCase{"CircularBlocks",
               [](DxfWriter& w) {
                   w(0, "BLOCK")(2, "A")(0, "INSERT")(2, "B")(0, "ENDBLK");
                   w(0, "BLOCK")(2, "B")(0, "INSERT")(2, "A")(0, "ENDBLK");
               },
               [](DxfWriter& w) { w(0, "LINE")(11, "1")(0, "INSERT")(2, "A"); },
               "The 2D drawing could not be read: Circular references!"},
    UnreadCase{"CutShort", nullptr, [](DxfWriter& w) { w(0, "LINE")(11, "1")(0, "POLYLINE")(0, "VERTEX"); },
               "The 2D drawing could not be read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drawing2d, MissingFilePlacesNothingAndIsReported)
{
    place_2d_drawing(QF::Location(QZ::UniString((folder_ / "none.dxf").string().c_str(), CC_UTF8)), given_layer);
    EXPECT_TRUE(fake_host::made().commands.empty());
    EXPECT_EQ(reports(), (std::vector<std::string>{"The 2D drawing (" + (folder_ / "none.dxf").string() +
                                                   ") could not be read: " + error_code_name(QF_FileNotFound)}));
}

TEST_F(Drawing2d, ReaderOutOfMemoryLeavesNothingLive)
{
    // Fails each memory request in turn, from the reader's first to past the
    // last one a small drawing needs.
    DxfWriter w;
    // Small but varied: a text with a layer to make and a polyline, two elements in all. Each
    // further entity would lengthen the loop below by its own requests.
    w.begin_section("ENTITIES")(0, "TEXT")(8, "t")(1, "ab")(0, "LWPOLYLINE")(90, "1")(10, "1")(20, "1").end_section().end_of_file();
    const QF::Location file = write(w.result());
    bool placed = false;
    // In round n the n-th request fails. If the drawing needs 10 requests, rounds 1 to 10 each
    // lose a different one, and round 11 runs through undisturbed and ends the loop.
    for (std::size_t n = 1; !placed; ++n) {
        SCOPED_TRACE(n);
        fake_host::made() = fake_host::project{};
        // Made before the counting starts, so that the requests of the copy itself are neither
        // counted nor made to fail.
        QF::Location copy = file;   // the argument is the caller's copy
        const std::size_t start = sim::memory::counts().requests;
        sim::memory::fail_nth_request(n);
        place_2d_drawing(std::move(copy), given_layer);
        // Fewer than n requests since the start means that the failing one was never reached.
        placed = sim::memory::counts().requests - start < n;   // the failure was not reached
        // Switched off before the checks, which may need memory themselves.
        sim::memory::fail_nth_request(0);
        EXPECT_LE(elements().size(), 2u);
        // Keeps the loop from running for ever if the number of requests should grow with n.
        ASSERT_LT(n, 10000u);
    }
    // The undisturbed last round places both elements. That the earlier ones leaked nothing is
    // checked in TearDown.
    EXPECT_EQ(elements().size(), 2u);
}

// ---- the host's refusals ----

TEST_F(Drawing2d, RefusedElementIsReportedAndTheWalkGoesOn)
{
    // The refusal begins with the first element and holds for the next as well, hence the two
    // equal reports below.
    fake_host::fail_slot(host_slot::element_create, 1, APIERR_BADPOLY);
    place([](DxfWriter& w) {
        w(0, "POLYLINE")(0, "VERTEX")(10, "1")(0, "SEQEND");
        w(0, "LINE")(11, "1");
    });
    const std::string code = std::to_string(static_cast<int>(APIERR_BADPOLY));
    EXPECT_EQ(reports(), (std::vector<std::string>{"Error while placing QUORVIK geometries: " + code,
                                                   "Error while placing QUORVIK geometries: " + code}));
    // The memo is given back for each of the two elements, also when the host refuses to make it.
    EXPECT_EQ(fake_host::made().memo_disposals, 2);
}

TEST_F(Drawing2d, ElementWithoutHandleMemoryIsSkippedQuietly)
{
    // The polyline's point list, its part list, then the text's handle.
    for (std::size_t n : {1u, 2u, 4u}) {
        SCOPED_TRACE(n);
        fake_host::made() = fake_host::project{};
        sim::memory::fail_nth_handle(n);
        place([](DxfWriter& w) {
            polyline(w, 0, square);
            w(0, "TEXT")(1, "ab");
            w(0, "LINE")(11, "1");
        });
        // Switched off before the lists below are built and before the next round starts.
        sim::memory::fail_nth_handle(0);
        std::vector<std::int32_t> kinds;
        for (const element_made& e : elements()) kinds.push_back(e.record.header.type_id);
        // Only the element whose handle failed is missing. The line needs no handle and is there
        // in every round, which shows that the walk went on.
        const std::vector<std::int32_t> expected = n == 4u
            ? std::vector<std::int32_t>{host_element_type::Polyline, host_element_type::Line}
            : std::vector<std::int32_t>{host_element_type::Text, host_element_type::Line};
        EXPECT_EQ(kinds, expected);
        EXPECT_TRUE(reports().empty());
        // Three entities and three disposals: the memo of the skipped element is given back too,
        // with whatever part of it had been filled.
        EXPECT_EQ(fake_host::made().memo_disposals, 3);
    }
}

} // namespace
