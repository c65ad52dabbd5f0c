/*
 * Drives the mesh builder against a fake host and compares what the host recorded with hand-worked
 * coordinates, heights, counts and messages. A test sets the fake's answers or failures, calls the
 * create helper, then reads back the elements, debug prints and reports. The fake host's state is
 * shared by all steps of a test, so loops clear the recorded elements before the next call. The
 * first fixture covers a mesh made whole; the derived one makes the host refuse the whole outline,
 * so that the builder splits it into pieces. Elements recorded by the fake include refused
 * attempts, which is why the pieces start at index 1 there.
 */
#include "terrain_fixture.hpp"

#include "support/errors.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

using terrain_fixture::TerrainTest;
using terrain_fixture::xy;

class MeshElement : public TerrainTest {
protected:
    // Runs the builder inside a command with a job that stays the same for every call, so results
    // differ only through the geometry, the base level and the fake host's state. The builder's
    // own error code comes back unchanged for the test to compare.
    host_error create(const std::vector<vec3>& outline, const std::vector<vec3>& points = {},
                      const std::vector<level_line>& lines = {}, double base_level = 0.0)
    {
        const terrain_job job = job_with({}, nullptr);
        return in_command([&] {
            return terrain_mesh_builder::instance().create_mesh(
                QZ::HostVector<vec3>(outline.begin(), outline.end()), QZ::HostVector<vec3>(points.begin(), points.end()),
                QZ::HostVector<level_line>(lines.begin(), lines.end()), job, base_level);
        });
    }

    // Builds the expected debug line, text, colon and error name, so that tests can compare whole
    // lines rather than fragments.
    static std::string print(const char* text, host_error code) { return std::string(text) + ": " + api_error_name(code); }

    // Counter-clockwise and closed by repeating the first corner, height included, so the order is
    // kept and five coordinates are expected. The four corners have different heights, which makes
    // a swapped or shifted height show up.
    const std::vector<vec3> square_{{0, 0, 1}, {20, 0, 2}, {20, 10, 3}, {0, 10, 4}, {0, 0, 1}};
    const std::vector<level_line> two_lines_{{{1, 1, 0.5}, {2, 2, 0.25}}, {{3, 3, 1}, {4, 4, 2}}};
    const std::vector<vec3> three_points_{{5, 5, 7}, {6, 6, 8}, {7, 7, 9}};
};

// A tolerance of 0 demands exact equality. Mismatches are reported without ending the test, so x
// and y are both checked.
void expect_coord(const API_Coord& got, double x, double y, double tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, x, tolerance) << what;
    EXPECT_NEAR(got.y, y, tolerance) << what;
}

TEST_F(MeshElement, RecordTakesTheJobsAttributesAndTheLevelAboveTheStorey)
{
    // Storey levels are listed from the first storey upwards, so storey 1 with first storey -1 is
    // entry 1 - (-1) = 2, which is 2.5. The base level of 10 then has to arrive as 7.5.
    fake_host::made().first_storey = -1;
    fake_host::made().current_storey = 1;
    fake_host::made().storey_levels = {-3.0, 0.0, 2.5};
    ASSERT_EQ(create(square_, {}, {}, 10.0), NoError);
    ASSERT_EQ(fake_host::made().elements.size(), 1u);
    const fake_host::element_made& made = fake_host::made().elements[0];
    const host_element_record& r = made.record;
    EXPECT_EQ(r.header.type_id, host_element_type::Mesh);
    // Layer and fill are expected as host indices looked up from the attribute numbers 8 and 5,
    // whereas the pens are compared as plain numbers.
    EXPECT_EQ(r.header.layer, fake_host::attribute_index_of(8));
    EXPECT_EQ(r.mesh.contour_pen, 61);
    EXPECT_EQ(r.mesh.level_pen, 61);
    EXPECT_EQ(r.mesh.side_pen, 61);
    EXPECT_EQ(r.mesh.side_switch, 1);
    EXPECT_EQ(r.mesh.bottom_pen, 61);
    EXPECT_EQ(r.mesh.surface_material, 77u);
    EXPECT_EQ(r.mesh.settings[0], 1);
    EXPECT_EQ(r.mesh.settings[1], 1);
    EXPECT_EQ(r.mesh.reserved16, 0);
    EXPECT_DOUBLE_EQ(r.mesh.level, 10.0 - 2.5);
    EXPECT_EQ(r.mesh.fill_pen, 3);
    EXPECT_EQ(r.mesh.background_pen, 4);
    EXPECT_EQ(r.mesh.fill, fake_host::attribute_index_of(5));
    EXPECT_EQ(r.mesh.coordinate_count, 5);
    EXPECT_EQ(r.mesh.contour_count, 1);
    EXPECT_EQ(r.mesh.arc_count, 0);
    EXPECT_DOUBLE_EQ(r.mesh.skirt_depth, 15.7);
    // Contour ends also begin with a zero entry; the 5 is the index of the contour's last
    // coordinate, counted from 1.
    EXPECT_EQ(made.contour_ends, (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(made.arcs_bytes, 0);
    // Entry 0 of the coordinates and z values stays zero.
    ASSERT_EQ(made.coords.size(), 6u);
    expect_coord(made.coords[0], 0, 0, 0, "entry 0");
    EXPECT_EQ(made.mesh_z, (std::vector<double>{0, 1, 2, 3, 4, 1}));
    EXPECT_TRUE(sim::record::debug_prints().empty());
}

// The order of the outline decides whether it is reversed, and heights must travel with their
// points. For the first row the signed area is -50, so the points are reversed and heights 1, 2, 3
// become 3, 2, 1. A zero area has no direction and leaves the order alone.
TEST_F(MeshElement, OutlineReachesTheHostCounterClockwiseWithItsHeights)
{
    struct row {
        const char* name;
        std::vector<vec3> outline;
        std::vector<API_Coord> coords;   // before the outward push
        std::vector<double> z;
    };
    const row rows[] = {
        {"clockwise: reversed", {{0, 0, 1}, {0, 10, 2}, {10, 0, 3}}, {{10, 0}, {0, 10}, {0, 0}}, {3, 2, 1}},
        {"counter-clockwise: kept", {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}}, {{0, 0}, {10, 0}, {0, 10}}, {1, 2, 3}},
        {"area 0: kept", {{0, 0, 1}, {5, 0, 2}, {10, 0, 3}}, {{0, 0}, {5, 0}, {10, 0}}, {1, 2, 3}},
    };
    for (const row& r : rows) {
        fake_host::made().elements.clear();
        ASSERT_EQ(create(r.outline), NoError) << r.name;
        const fake_host::element_made& made = fake_host::made().elements.at(0);
        // The extra one is the unused entry 0. These outlines are open, and no closing point is
        // added to them.
        ASSERT_EQ(made.coords.size(), r.coords.size() + 1) << r.name;
        // The expected points are the unpushed ones, so the tolerance of 0.03 has to be wider than
        // the push, which reaches about 0.02 where two sides run straight on.
        for (std::size_t i = 0; i < r.coords.size(); ++i)
            expect_coord(made.coords[i + 1], r.coords[i].x, r.coords[i].y, 0.03, r.name);
        // Heights are compared exactly, because the push changes x and y but not z.
        EXPECT_EQ(std::vector<double>(made.mesh_z.begin() + 1, made.mesh_z.end()), r.z) << r.name;
    }
}

TEST_F(MeshElement, OutlineIsPushedOutwards)
{
    // A closed rectangle: every corner 0.01 out in x and y, and still closed.
    ASSERT_EQ(create(square_), NoError);
    const auto& c = fake_host::made().elements.at(0).coords;
    expect_coord(c[1], -0.01, -0.01, 1e-9, "corner 1");
    expect_coord(c[2], 20.01, -0.01, 1e-9, "corner 2");
    expect_coord(c[3], 20.01, 10.01, 1e-9, "corner 3");
    expect_coord(c[4], -0.01, 10.01, 1e-9, "corner 4");
    // Compared exactly, not within a tolerance: the first and last point must get the same push or
    // the contour would no longer close.
    EXPECT_EQ(c[5].x, c[1].x);
    EXPECT_EQ(c[5].y, c[1].y);

    // A point in the middle of a straight side moves twice as far.
    fake_host::made().elements.clear();
    // The numbers fit a push of 0.01 from each adjoining side. At a right-angled corner the two
    // act along different axes, giving 0.01 in x and in y; at (10, 0) both point down and add up
    // to 0.02.
    ASSERT_EQ(create({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}}), NoError);
    expect_coord(fake_host::made().elements.at(0).coords[2], 10, -0.02, 1e-4, "mid-side");

    // A segment of zero length moves nothing and leaves every coordinate finite.
    fake_host::made().elements.clear();
    // The first two points coincide, so the side between them has no direction, and dividing by
    // its length would give values that are not finite.
    ASSERT_EQ(create({{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}), NoError);
    for (const API_Coord& p : fake_host::made().elements.at(0).coords) {
        EXPECT_TRUE(std::isfinite(p.x));
        EXPECT_TRUE(std::isfinite(p.y));
    }
}

TEST_F(MeshElement, LevelLinesComeFirstThenLevelPoints)
{
    ASSERT_EQ(create(square_, three_points_, two_lines_), NoError);
    const fake_host::element_made& made = fake_host::made().elements.at(0);
    EXPECT_EQ(made.record.mesh.level_coordinate_count, 7);
    EXPECT_EQ(made.record.mesh.level_line_count, 5);
    // Each entry is the number of the last coordinate of one level line. Two lines of two points
    // end at 2 and 4, then each level point counts as a line of its own with one coordinate,
    // giving 5, 6 and 7. Unlike the contour ends, this list has no leading zero.
    EXPECT_EQ(made.level_ends, (std::vector<std::int32_t>{2, 4, 5, 6, 7}));
    const vec3 expected[] = {two_lines_[0].start, two_lines_[0].end, two_lines_[1].start, two_lines_[1].end,
                             three_points_[0], three_points_[1], three_points_[2]};
    ASSERT_EQ(made.level_coords.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(made.level_coords[i].number, std::int32_t(i + 1));
        EXPECT_EQ(made.level_coords[i].x, expected[i].x) << i;
        EXPECT_EQ(made.level_coords[i].y, expected[i].y) << i;
        EXPECT_EQ(made.level_coords[i].z, expected[i].z) << i;
        EXPECT_EQ(made.level_coords[i].reserved, 0);
    }

    // Without level data both lists must be empty and both counts zero, with no placeholder entry.
    fake_host::made().elements.clear();
    ASSERT_EQ(create(square_), NoError);
    EXPECT_TRUE(fake_host::made().elements.at(0).level_coords.empty());
    EXPECT_TRUE(fake_host::made().elements.at(0).level_ends.empty());
    EXPECT_EQ(fake_host::made().elements.at(0).record.mesh.level_coordinate_count, 0);
    EXPECT_EQ(fake_host::made().elements.at(0).record.mesh.level_line_count, 0);
}

// A clockwise outline (reversed on the way) that the host finds irregular.
class MeshPieces : public MeshElement {
protected:
    // The first creation is refused as irregular, which sends the builder down the route through
    // pieces; creations after the listed answers succeed. Each piece has its points and, beside
    // them, numbers naming the outline vertices they came from, counted from 1 in the order the
    // host received.
    void SetUp() override
    {
        MeshElement::SetUp();
        fake_host::made().create_answers = {APIERR_IRREGULARPOLY};
        fake_host::made().pieces = {
            {{{0, 0}, {5, 0}, {5, 5}, {0, 0}}, {4, 3, 0, 4}},
            {{{5, 0}, {10, 0}, {10, 10}, {5, 0}}, {2, 1, 9, 2}},   // 9 names no outline vertex
            {{{1, 1}, {2, 1}, {2, 2}}, {1, 2}},                     // fewer numbers than points
        };
    }
    // Clockwise: reaches the host as z 4, 3, 2, 1 (points 1 to 4).
    const std::vector<vec3> clockwise_{{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}};
};

// Heights are looked up through the vertex numbers, in the reversed order 4, 3, 2, 1. The first
// piece's numbers 4, 3, 0, 4 therefore give 1, 2, 0, 1. A number outside the outline, such as 0 or
// 9, gives height 0, and so does a point without a number, as at the end of the third piece.
TEST_F(MeshPieces, EveryPieceBecomesAMeshWithTheHeightsOfItsOutlineVertices)
{
    ASSERT_EQ(create(clockwise_, three_points_, two_lines_), NoError);
    const auto& host = fake_host::made();
    ASSERT_EQ(host.regularized.size(), 1u);
    EXPECT_EQ(host.regularize_flags, (std::vector<std::uint8_t>{1}));
    // 'REPO' gets the element's outline, reversed (and pushed a little).
    ASSERT_EQ(host.regularized[0].size(), 5u);
    expect_coord(host.regularized[0][1], 10, 0, 1e-4, "first point handed over");
    expect_coord(host.regularized[0][4], 0, 0, 0.03, "last point handed over");

    // One refused attempt at the whole mesh plus three pieces.
    ASSERT_EQ(host.elements.size(), 4u);
    EXPECT_EQ(host.elements[0].answer, APIERR_IRREGULARPOLY);
    const std::vector<std::vector<double>> z = {{0, 1, 2, 0, 1}, {0, 3, 4, 0, 3}, {0, 4, 3, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const fake_host::element_made& piece = host.elements[i + 1];
        const auto& points = host.pieces[i].points;
        EXPECT_EQ(piece.record.mesh.coordinate_count, std::int32_t(points.size())) << i;
        EXPECT_EQ(piece.record.mesh.contour_count, 1) << i;
        EXPECT_EQ(piece.record.mesh.arc_count, 0) << i;
        EXPECT_EQ(piece.record.mesh.level_coordinate_count, 7) << i;
        EXPECT_EQ(piece.record.mesh.level_line_count, 5) << i;
        EXPECT_EQ(piece.record.header.layer, fake_host::attribute_index_of(8)) << i;
        ASSERT_EQ(piece.coords.size(), points.size() + 1) << i;
        expect_coord(piece.coords[1], points[0].x, points[0].y, 0, "piece's own points");
        EXPECT_EQ(piece.mesh_z, z[i]) << i;
        // Level points first, then the lines.
        EXPECT_EQ(piece.level_ends, (std::vector<std::int32_t>{1, 2, 3, 5, 7})) << i;
        const vec3 expected[] = {three_points_[0], three_points_[1], three_points_[2], two_lines_[0].start,
                                 two_lines_[0].end, two_lines_[1].start, two_lines_[1].end};
        ASSERT_EQ(piece.level_coords.size(), 7u);
        for (std::size_t k = 0; k < 7; ++k) {
            EXPECT_EQ(piece.level_coords[k].number, std::int32_t(k + 1));
            EXPECT_EQ(piece.level_coords[k].z, expected[k].z);
        }
    }
    EXPECT_EQ(host.disposed_pieces, 3);
    // The refusal that leads to the pieces is an expected step, so it leaves no debug print when
    // all pieces succeed.
    EXPECT_TRUE(sim::record::debug_prints().empty());
}

// The first error among the pieces stops the loop and is returned, yet all three pieces are
// disposed, including those never tried. The general print appears in every row. The one for
// pieces is left out when an irregular answer follows a piece that was already made.
TEST_F(MeshPieces, ARejectedPieceEndsThePieces)
{
    struct row {
        const char* name;
        std::vector<host_error> answers;   // after the first IRREGULARPOLY
        // Counts the pieces handed to the host, including the refused one.
        std::size_t tried;
        std::vector<std::string> prints;
    };
    const row rows[] = {
        {"second rejected", {NoError, APIERR_GENERAL}, 2,
         {print("QLAPI_Element_Create (mesh) pieces", APIERR_GENERAL), print("QLAPI_Element_Create (mesh)", APIERR_GENERAL)}},
        {"second irregular", {NoError, APIERR_IRREGULARPOLY}, 2, {print("QLAPI_Element_Create (mesh)", APIERR_IRREGULARPOLY)}},
        {"first irregular", {APIERR_IRREGULARPOLY}, 1,
         {print("QLAPI_Element_Create (mesh) pieces", APIERR_IRREGULARPOLY),
          print("QLAPI_Element_Create (mesh)", APIERR_IRREGULARPOLY)}},
    };
    for (const row& r : rows) {
        auto& host = fake_host::made();
        host.elements.clear();
        host.disposed_pieces = 0;
        sim::record::clear();
        host.create_answers = {APIERR_IRREGULARPOLY};
        host.create_answers.insert(host.create_answers.end(), r.answers.begin(), r.answers.end());
        // The last listed answer is the error that ends the run, so it is also the result expected
        // from the builder.
        EXPECT_EQ(create(clockwise_), r.answers.back()) << r.name;
        EXPECT_EQ(host.elements.size(), 1 + r.tried) << r.name;
        EXPECT_EQ(host.disposed_pieces, 3) << r.name;
        EXPECT_EQ(sim::record::debug_prints(), r.prints) << r.name;
    }
}

// An error from the regularisation is returned without a debug print, unlike an error from
// creating an element. An empty list of pieces counts as success, although the refused attempt is
// then the sole recorded element.
TEST_F(MeshPieces, RegularisationErrorOrNoPieceCreatesNothingMore)
{
    fake_host::made().regularize_error = APIERR_GENERAL;
    EXPECT_EQ(create(clockwise_), APIERR_GENERAL);
    EXPECT_EQ(fake_host::made().elements.size(), 1u);
    EXPECT_TRUE(sim::record::debug_prints().empty());

    fake_host::made().regularize_error = NoError;
    fake_host::made().pieces.clear();
    // The refusal is set again so that this call also goes through the regularisation.
    fake_host::made().create_answers = {APIERR_IRREGULARPOLY};
    fake_host::made().elements.clear();
    EXPECT_EQ(create(clockwise_), NoError);
    EXPECT_EQ(fake_host::made().elements.size(), 1u);
    EXPECT_TRUE(sim::record::debug_prints().empty());
}

// A piece asks for three handles in turn: heights, level coordinates, level ends. The fourth
// request after the regularisation is thus the second piece's heights, by which time one piece
// exists. That piece stays recorded, and all three are disposed whichever request fails.
TEST_F(MeshPieces, MemoryShortForAPieceDisposesEveryPiece)
{
    struct row {
        const char* name;
        std::size_t failing_handle;   // counted from the 'REPO' answer
        std::size_t pieces_created;
        const char* print;
    };
    const row rows[] = {
        {"first piece's heights", 1, 0, "Not enough memory to create mesh vertex data"},
        {"first piece's level coordinates", 2, 0, "Not enough memory to create mesh polygon data"},
        {"first piece's level ends", 3, 0, "Not enough memory to create mesh polygon data"},
        {"second piece's heights", 4, 1, "Not enough memory to create mesh vertex data"},
    };
    for (const row& r : rows) {
        auto& host = fake_host::made();
        host.elements.clear();
        host.disposed_pieces = 0;
        host.create_answers = {APIERR_IRREGULARPOLY};
        host.fail_handle_after_regularize = r.failing_handle;
        sim::record::clear();
        // The caller gets the raw memory code -108, while the debug line names APIERR_MEMFULL. No
        // creation message follows, since the host did not refuse an element.
        EXPECT_EQ(create(clockwise_, three_points_, two_lines_), -108) << r.name;
        // Turns the simulated failure off, so that it cannot strike a later request.
        sim::memory::fail_nth_handle(0);
        EXPECT_EQ(host.elements.size(), 1 + r.pieces_created) << r.name;
        EXPECT_EQ(host.disposed_pieces, 3) << r.name;
        EXPECT_EQ(sim::record::debug_prints(), (std::vector<std::string>{print(r.print, APIERR_MEMFULL)})) << r.name;
    }
}

TEST_F(MeshElement, FailuresBeforeTheElement)
{
    // Two points cannot enclose an area. This is reported through the host's report and not the
    // debug prints, and nothing is sent to the host.
    EXPECT_EQ(create({{0, 0, 0}, {1, 0, 0}}), APIERR_BADPARS);
    EXPECT_EQ(fake_host::host().reports, (std::vector<std::string>{"Not enough points"}));
    EXPECT_TRUE(fake_host::made().elements.empty());

    fake_host::host().reports.clear();
    // When the element defaults cannot be fetched, the error goes back silently: no report, no
    // debug print.
    fake_host::fail_slot(host_slot::element_defaults_get, 1, APIERR_GENERAL);
    EXPECT_EQ(create(square_), APIERR_GENERAL);
    EXPECT_TRUE(fake_host::made().elements.empty());
    EXPECT_TRUE(fake_host::host().reports.empty());
    EXPECT_TRUE(sim::record::debug_prints().empty());
    // The forced failure has to be removed, or the next call might not reach the creation step.
    fake_host::host().failures.clear();

    fake_host::made().create_answers = {APIERR_BADPARS};
    EXPECT_EQ(create(square_), APIERR_BADPARS);
    EXPECT_EQ(sim::record::debug_prints(),
              (std::vector<std::string>{print("QLAPI_Element_Create (mesh)", APIERR_BADPARS)}));
    // Regularisation is reserved for the irregular answer; any other refusal tried here ends the
    // call with its print.
    EXPECT_EQ(fake_host::made().regularized.size(), 0u);
}

TEST_F(MeshElement, MemoryShortForTheElementsHandles)
{
    // Handle requests in order: the storey list (the fake's), coordinates,
    // contour ends, arcs, level coordinates, level ends, z values.
    struct row {
        std::size_t failing_handle;
        host_error result;
        const char* print;
    };
    // The rows start at 2 because losing the first handle, the storey list, is not fatal. Row 4
    // shows that the arcs handle is requested even though the outline has no arcs. The z values
    // come last and have their own message.
    const row rows[] = {
        {2, -108, "Not enough memory to create mesh polygon data"},
        {3, -108, "Not enough memory to create mesh polygon data"},
        {4, -108, "Not enough memory to create mesh polygon data"},
        {5, -108, "Not enough memory to create mesh polygon data"},
        {6, -108, "Not enough memory to create mesh polygon data"},
        {7, -108, "Not enough memory to create mesh vertex data"},
    };
    for (const row& r : rows) {
        sim::record::clear();
        fake_host::made().elements.clear();
        sim::memory::fail_nth_handle(r.failing_handle);
        EXPECT_EQ(create(square_, three_points_, two_lines_), r.result) << r.failing_handle;
        sim::memory::fail_nth_handle(0);
        // A shortage in any of these handles is noticed before the host is asked to create the
        // element.
        EXPECT_TRUE(fake_host::made().elements.empty()) << r.failing_handle;
        EXPECT_EQ(sim::record::debug_prints(), (std::vector<std::string>{print(r.print, APIERR_MEMFULL)}))
            << r.failing_handle;
    }
    // Without its storey list the element is still made, on level 0.
    fake_host::made().storey_levels = {4.0};
    sim::memory::fail_nth_handle(1);
    EXPECT_EQ(create(square_, {}, {}, 1.0), NoError);
    EXPECT_DOUBLE_EQ(fake_host::made().elements.at(0).record.mesh.level, 1.0);
}

} // namespace
