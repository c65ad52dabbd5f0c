/*
 * Builds terrain meshes from an area outline and up to three 3DS models (terrain, road, water) and
 * compares what the fake host recorded with values worked out by hand. A test writes its models to
 * files, puts them in a terrain_job, runs the builder inside a command and then reads the one
 * element made: its outline, its heights, its level lines and its level points. Heights are
 * expected relative to the lowest terrain vertex, whose own height goes into the mesh level. The
 * later tests turn to failing files, failing memory requests, map coordinates and vertices that
 * are not finite. The fake host keeps its elements and reports between builds, so a test that
 * builds more than once clears the elements before each build.
 */
#include "terrain_fixture.hpp"

#include "even_odd_truth.hpp"

#include "support/errors.hpp"
#include "support/file_reading.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace {

using terrain_fixture::closed_square;
using terrain_fixture::mesh;
using terrain_fixture::TerrainTest;

class TerrainBuilder : public TerrainTest {
protected:
    // Runs the builder inside a host command and hands back its error code. The code alone does
    // not tell whether a mesh was made: a model file that is rejected gives NoError too, so tests
    // also look at the recorded elements and reports.
    host_error build(const terrain_job& job)
    {
        return in_command([&] { return terrain_mesh_builder::instance().build(job); });
    }

    // Gives a reference into the fake host's own list, so it is valid only until the elements are
    // cleared or another one is added. With no element, at(0) throws and the test fails there
    // instead of reading past the end.
    const fake_host::element_made& only_mesh() const
    {
        EXPECT_EQ(fake_host::made().elements.size(), 1u);
        return fake_host::made().elements.at(0);
    }

    // The outline handed to the host, without entry 0 and undone of the
    // outward push (at most 0.02 in x and y): compared within 0.025.
    static void expect_outline(const fake_host::element_made& made, const std::vector<vec3>& expected)
    {
        // Entry 0 of the host's arrays is not a point, hence the extra element and the i + 1
        // below. The ASSERT leaves only this helper, which is enough to keep the loop within the
        // arrays; the calling test goes on.
        ASSERT_EQ(made.coords.size(), expected.size() + 1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(made.coords[i + 1].x, expected[i].x, 0.025) << "point " << i;
            EXPECT_NEAR(made.coords[i + 1].y, expected[i].y, 0.025) << "point " << i;
            // Heights are not pushed as x and y are, so they get no such tolerance.
            EXPECT_DOUBLE_EQ(made.mesh_z[i + 1], expected[i].z) << "point " << i;
        }
    }

    static std::vector<vec3> level_points_of(const fake_host::element_made& made)
    {
        // Recovers the number of level lines from the two totals in the record. A line has two
        // coordinates and one end, a lone point one coordinate and one end, so L lines and P
        // points give 2L + P coordinates and L + P ends, and the difference is L. With 8 lines and
        // 3 points that is 19 - 11 = 8. The lines must come first in level_coords: the points are
        // then read from index 2L, here 16.
        const std::size_t lines = std::size_t(made.record.mesh.level_coordinate_count - made.record.mesh.level_line_count);
        std::vector<vec3> points;
        for (std::size_t i = 2 * lines; i < made.level_coords.size(); ++i)
            points.push_back({made.level_coords[i].x, made.level_coords[i].y, made.level_coords[i].z});
        return points;
    }

    static std::vector<level_line> level_lines_of(const fake_host::element_made& made)
    {
        const std::size_t lines = std::size_t(made.record.mesh.level_coordinate_count - made.record.mesh.level_line_count);
        std::vector<level_line> result;
        // Line j owns coordinates 2j and 2j + 1. Lines share no coordinates, so a corner where two
        // of them meet is stored once for each.
        for (std::size_t j = 0; j < lines; ++j) {
            const host_mesh_level_coord& a = made.level_coords[2 * j];
            const host_mesh_level_coord& b = made.level_coords[2 * j + 1];
            result.push_back({{a.x, a.y, a.z}, {b.x, b.y, b.z}});
        }
        return result;
    }

    static void expect_points(const std::vector<vec3>& got, const std::vector<vec3>& expected, double tolerance = 1e-5)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << i;
            EXPECT_NEAR(got[i].z, expected[i].z, tolerance) << i;
        }
    }

    // Order and direction both count: the same line listed from end to start does not match. The
    // index printed on a failure comes from expect_points, so it is 0 for a start and 1 for an
    // end, not the number of the line.
    static void expect_lines(const std::vector<level_line>& got, const std::vector<level_line>& expected)
    {
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            expect_points({got[i].start, got[i].end}, {expected[i].start, expected[i].end});
        }
    }
};

TEST_F(TerrainBuilder, OutlineTakesModelHeightsRelativeToTheLowestVertex)
{
    // With the second storey current, its level of 2 is taken off the mesh level: the lowest
    // vertex at 1 gives 1 - 2 = -1. The heights within the mesh do not depend on the storey; the
    // vertex at 3 still gives 3 - 1 = 2.
    fake_host::made().storey_levels = {0.0, 2.0};
    fake_host::made().current_storey = 1;
    // (5, 0) lies on the outline and is inserted; the lowest vertex is at 1.
    terrain_job job = job_with(closed_square(10), write_model("t.3ds", {{{{5, 0, 3}, {5, 5, 7}, {2, 2, 1}}, {}}}));
    ASSERT_EQ(build(job), NoError);
    const fake_host::element_made& made = only_mesh();
    // Every outline point took the height of the inserted vertex (within 15).
    expect_outline(made, {{0, 0, 2}, {5, 0, 2}, {10, 0, 2}, {10, 10, 2}, {0, 10, 2}, {0, 0, 2}});
    expect_points(level_points_of(made), {{5, 5, 6}, {2, 2, 0}});
    EXPECT_TRUE(level_lines_of(made).empty());
    EXPECT_DOUBLE_EQ(made.record.mesh.level, 1.0 - 2.0);
    EXPECT_EQ(made.record.mesh.surface_material, 77u);
    EXPECT_EQ(made.record.header.layer, fake_host::attribute_index_of(8));
    EXPECT_TRUE(fake_host::host().reports.empty());
}

TEST_F(TerrainBuilder, VerticesOnTheOutlineAreInsertedWhereTheyLie)
{
    // All heights are 1, so the expected heights are 0 throughout and only the places of the
    // inserted points matter. (12, 0) is on the line through edge 0 but past its end, which must
    // not count as lying on the edge.
    terrain_job job = job_with(closed_square(10), write_model("t.3ds", {{{
                                                                             {5, 0.005f, 1},   // on edge 0
                                                                             {0.15f, 0, 1},    // within 0.2 of (0, 0)
                                                                             {0.005f, 0.005f, 1},   // at (0, 0)
                                                                             {12, 0, 1},       // beyond (10, 0)
                                                                             {7, 0, 1},
                                                                             {7, 0, 1},        // at the point just inserted
                                                                         },
                                                                         {}}}));
    // The road's vertex at the same place as the terrain's second one is inserted.
    job.road = write_model("r.3ds", {{{{0.15f, 0, 1}}, {}}});
    ASSERT_EQ(build(job), NoError);
    // Inserted points stand in their order along the edge, not in the order they were found: the
    // road's (0.15, 0) comes in after the terrain's (5, 0.005) and (7, 0), yet precedes both. The
    // repeated (7, 0) appears once.
    expect_outline(only_mesh(),
                   {{0, 0, 0}, {0.15, 0, 0}, {5, 0.005, 0}, {7, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
}

TEST_F(TerrainBuilder, BaseLevelPointsTakeTheLastNeighbourInTheirShrinkingSquare)
{
    // Inserted at heights 5, 9 and 7; the lowest vertex (inside) is at 1.
    terrain_job job = job_with({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}},
                               write_model("t.3ds", {{{{4, 0, 5}, {10, 0, 9}, {0, 3, 7}, {15, 15, 1}}, {}}}));
    // Traced for (0, 0): the square starts at 15, (4, 0) is inside and gives 5, and the square
    // shrinks to 4. (10, 0) with its 9 is now outside, while (0, 3) is inside and gives 7, so the
    // result is 7 - 1 = 6. A square that stayed at 15 would let (10, 0) in; stopping at the first
    // neighbour would leave 5 - 1 = 4.
    ASSERT_EQ(build(job), NoError);
    // (0, 0) takes 5 from (4, 0), then 7 from the nearer (0, 3) that comes
    // later; (20, 0) reaches only (10, 0); (20, 20) and (0, 20) find nothing
    // within 15 and stay at the base level; the closing (0, 0) takes the
    // height the first (0, 0) took.
    expect_outline(only_mesh(),
                   {{0, 0, 6}, {4, 0, 4}, {10, 0, 8}, {20, 0, 8}, {20, 20, 0}, {0, 20, 0}, {0, 3, 6}, {0, 0, 6}});
}

TEST_F(TerrainBuilder, NeighbourSquareGrowsToTheDistanceOfThePointTaken)
{
    // Seen from (7.5, 7.5): 5 from (+14, -14) at 19.8 widens the square, 6
    // from (+19, -19.6) at 27.3 widens it again, and (-2, -24), later in the
    // outline and 24 away in y, wins with 9. The outline is clockwise and
    // reaches the host reversed.
    terrain_job job = job_with({{7.5, 7.5}, {11.5, 4.7}, {31.5, -17.7}, {-20.5, -15.3}, {7.5, 7.5}},
                               write_model("t.3ds", {{{{21.5f, -6.5f, 5}, {26.5f, -12.1f, 6}, {5.5f, -16.5f, 9},
                                                      {17.5f, -7.5f, 1}},
                                                     {}}}));
    ASSERT_EQ(build(job), NoError);
    // The square is tested on x and y separately, but its new size is the straight distance, which
    // is how it can grow: 14 and 14 pass the limit of 15 and give 19.8, then 19 and 19.6 pass that
    // and give 27.3. (11.5, 4.7) ends at 8, the height the corner (7.5, 7.5) took, and not at the
    // 4 of (21.5, -6.5), which is also within 15 of it: a corner that has its height serves as a
    // neighbour for the others.
    expect_outline(only_mesh(), {{7.5, 7.5, 8}, {-20.5, -15.3, 0}, {5.5, -16.5, 8}, {31.5, -17.7, 5},
                                 {26.5, -12.1, 5}, {21.5, -6.5, 4}, {11.5, 4.7, 8}, {7.5, 7.5, 8}});
}

TEST_F(TerrainBuilder, RoadFacesGiveLevelLinesAndHideTerrainPointsAtTheirEnds)
{
    terrain_job job = job_with(closed_square(100), write_model("t.3ds", {{{
                                                                              {20, 20, 2},        // a line end
                                                                              {20, 20, 2.005f},   // near a line end
                                                                              {60, 60, 4},
                                                                              {60, 60, 4.005f},   // near a level point
                                                                              {30, 80, -1},       // lowest
                                                                              {60.2f, 60, 4},
                                                                          },
                                                                          {}}}));
    // The lowest terrain vertex is at -1, so each road height of 2 is expected as 3 and the 2.5 as
    // 3.5. A face gives its edges in the order a-b, b-c, c-a: three from the first mesh, two from
    // the second, three from the third and none from the last two, which makes the eight lines
    // below.
    job.road = write_model("r.3ds", {
                                        {{{20, 20, 2}, {40, 20, 2}, {40, 40, 2}}, {{0, 1, 2}}},
                                        // a -> b is shorter than 0.1 in x and y
                                        {{{40, 20, 2}, {40.05f, 20.05f, 2}, {80, 20, 2}}, {{0, 1, 2}}},
                                        // the first corner snaps to (20, 20), its height stays
                                        {{{20.0005f, 20.0004f, 2.5f}, {20, 60, 2}, {60, 90, 2}}, {{0, 1, 2}}},
                                        // all corners on the outline
                                        {{{0, 50, 2}, {0, 70, 2}, {0, 60, 2}}, {{0, 1, 2}}},
                                        // a corner that names no vertex: skipped
                                        {{{30, 30, 2}, {35, 30, 2}}, {{0, 1, 2}}},
                                    });
    ASSERT_EQ(build(job), NoError);
    const fake_host::element_made& made = only_mesh();
    expect_lines(level_lines_of(made), {
                                           {{20, 20, 3}, {40, 20, 3}},
                                           {{40, 20, 3}, {40, 40, 3}},
                                           {{40, 40, 3}, {20, 20, 3}},
                                           {{40.05, 20.05, 3}, {80, 20, 3}},
                                           {{80, 20, 3}, {40, 20, 3}},
                                           {{20, 20, 3.5}, {20, 60, 3}},
                                           {{20, 60, 3}, {60, 90, 3}},
                                           {{60, 90, 3}, {20, 20, 3.5}},
                                       });
    // Snapped exactly.
    EXPECT_EQ(made.level_coords[10].x, 20.0);
    EXPECT_EQ(made.level_coords[10].y, 20.0);
    // Both vertices at (20, 20) are gone because lines end there, and of the two at (60, 60) only
    // the first is left. (60.2, 60) is far enough from it to stay a point of its own.
    expect_points(level_points_of(made), {{60, 60, 5}, {30, 80, 0}, {60.2, 60, 5}});
    // The ends are running totals of coordinates: eight steps of 2 for the lines, up to 16, then
    // three steps of 1 for the points.
    EXPECT_EQ(made.level_ends, (std::vector<std::int32_t>{2, 4, 6, 8, 10, 12, 14, 16, 17, 18, 19}));
}

TEST_F(TerrainBuilder, WaterEdgesNearTheOutlineHandTheirHeightAndGiveNoLine)
{
    terrain_job job = job_with(closed_square(100), write_model("t.3ds", {{{{50, 50, 0}}, {}}}));
    // Each face has one corner that is too near something, so the two edges that meet there give
    // no line and only the opposite edge is left. The second mesh depends on the first: (60.5,
    // 40.5) is rejected because the line starting at (60, 40) is already there.
    job.water = write_model("w.3ds", {
                                         // (99.5, 0.5) is within 1.0 of the corner (100, 0)
                                         {{{99.5f, 0.5f, 4}, {60, 40, 4}, {60, 45, 4}}, {{0, 1, 2}}},
                                         // (60.5, 40.5) is within 1.0 of the end of a line
                                         {{{60.5f, 40.5f, 9}, {70, 70, 9}, {75, 70, 9}}, {{0, 1, 2}}},
                                     });
    ASSERT_EQ(build(job), NoError);
    const fake_host::element_made& made = only_mesh();
    // Only the corner (100, 0) takes the water's height of 4; the other corners are 100 away, far
    // beyond the reach of 15. The line end at (60, 40) keeps its own 4 although the vertex near it
    // is at 9.
    expect_outline(made, {{0, 0, 0}, {100, 0, 4}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}});
    expect_lines(level_lines_of(made), {{{60, 40, 4}, {60, 45, 4}}, {{70, 70, 9}, {75, 70, 9}}});
    expect_points(level_points_of(made), {{50, 50, 0}});
}

TEST_F(TerrainBuilder, OutlineAndModelsArePlacedByPositionAndAngle)
{
    // A quarter turn counter-clockwise takes (x, y) to (-y, x), then the position is added: (10,
    // 10) becomes (90, 60) and the vertex (5, 5) becomes (95, 55). The turned vertex (5, 0) must
    // still be recognised as lying on the turned outline, at (100, 55).
    terrain_job job = job_with(closed_square(10), write_model("t.3ds", {{{{5, 5, 2}, {5, 0, 3}}, {}}}));
    job.position = {100, 50, 1000};   // z is not used
    job.angle = std::numbers::pi / 2;
    ASSERT_EQ(build(job), NoError);
    const fake_host::element_made& made = only_mesh();
    expect_outline(made, {{100, 50, 1}, {100, 55, 1}, {100, 60, 1}, {90, 60, 1}, {90, 50, 1}, {100, 50, 1}});
    expect_points(level_points_of(made), {{95, 55, 0}}, 1e-4);
    EXPECT_DOUBLE_EQ(made.record.mesh.level, 2.0);
}

TEST_F(TerrainBuilder, ModelWithoutVerticesGivesAFlatMesh)
{
    // Without a vertex there is no lowest height, and the mesh falls back to level 0 with all
    // heights 0.
    terrain_job job = job_with({{0, 0}, {10, 0}, {0, 10}}, write_model("t.3ds", {}));
    ASSERT_EQ(build(job), NoError);
    const fake_host::element_made& made = only_mesh();
    // The open ring is closed.
    expect_outline(made, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    EXPECT_DOUBLE_EQ(made.record.mesh.level, 0.0);
}

TEST_F(TerrainBuilder, FailuresReportTheFileAndCreateNothing)
{
    const auto display = [](const QF::Location* location) {
        QZ::UniString text;
        location->ToDisplayText(&text);
        return std::string(text.ToCStr(CC_UTF8).c_str());
    };
    // Asks the file reader itself for the code it gives at this location, so a row expects
    // whatever error the host reports for such a file rather than a fixed number.
    const auto read_error = [](const QF::Location* location) {
        byte_vector bytes;
        return read_file_bytes(bytes, *location);
    };
    // A point list that runs past the end of the file.
    QZ::HostVector<std::uint8_t> broken = [] {
        qpkg::ChunkWriter3ds w;
        w.begin(0x4D4D).begin(0x3D3D).begin(0x4000).name("o").begin(0x4100).begin(0x4110).u16(100);
        w.end().end().end().end().end();
        return host_bytes(w.bytes());
    }();
    const std::vector<API_Coord> triangle = {{0, 0}, {10, 0}, {0, 10}};
    const mesh one_vertex = {{{1, 1, 1}}, {}};

    // One failure and what it must leave behind. Jobs are functions because several rows write
    // different content under the same name t.3ds: each file has to be written just before its own
    // build, not while the table is filled. Results and reports take the job since the expected
    // code and text depend on its file locations.
    struct row {
        const char* name;
        std::function<terrain_job()> job;
        std::function<host_error(const terrain_job&)> result;
        std::function<std::vector<std::string>(const terrain_job&)> reports;
        std::size_t meshes;
    };
    const auto none = [](const terrain_job&) { return std::vector<std::string>{}; };
    const auto ok = [](const terrain_job&) { return host_error(NoError); };
    // Two kinds of failure are told apart: a file that cannot be read returns the reader's error,
    // one that is read but rejected returns NoError, and both leave a report and no mesh. In the
    // first row the terrain file is missing too, yet only the area is reported, so the outline is
    // checked before any model is opened.
    const std::vector<row> rows = {
        {"two area points", [&] { return job_with({{0, 0}, {1, 0}}, location("missing.3ds")); },
         [](const terrain_job&) { return host_error(APIERR_BADPARS); },
         [](const terrain_job&) {
             return std::vector<std::string>{
                 "Could not open building area file, or area file is corrupted, terrain cannot be generated."};
         },
         0},
        {"three area points", [&] { return job_with(triangle, write_model("t.3ds", {one_vertex})); }, ok, none, 1},
        {"terrain missing", [&] { return job_with(triangle, location("missing.3ds")); },
         [&](const terrain_job& j) { return read_error(j.terrain); },
         [&](const terrain_job& j) {
             return std::vector<std::string>{"Error: 3DS File (" + display(j.terrain) + ") not found!"};
         },
         0},
        {"terrain location empty", [&] { return job_with(triangle, empty_location()); },
         [&](const terrain_job& j) { return read_error(j.terrain); },
         [](const terrain_job&) { return std::vector<std::string>{"Error: 3DS File () not found!"}; }, 0},
        {"terrain location null", [&] { return job_with(triangle, nullptr); },
         [&](const terrain_job&) { return read_error(empty_location()); },
         [](const terrain_job&) { return std::vector<std::string>{"Error: 3DS File () not found!"}; }, 0},
        {"terrain rejected", [&] { return job_with(triangle, write_file("t.3ds", broken)); }, ok,
         [&](const terrain_job& j) {
             return std::vector<std::string>{"Error while parsing 3DS File (" + display(j.terrain) + ")!"};
         },
         0},
        {"road missing",
         [&] {
             terrain_job j = job_with(triangle, write_model("t.3ds", {one_vertex}));
             j.road = location("road.3ds");
             return j;
         },
         [&](const terrain_job& j) { return read_error(j.road); },
         [&](const terrain_job& j) {
             return std::vector<std::string>{"Error: 3DS File (" + display(j.road) + ") not found!"};
         },
         0},
        {"water rejected",
         [&] {
             terrain_job j = job_with(triangle, write_model("t.3ds", {one_vertex}));
             // Terrain and road are both good here, so the water file alone has to stop the mesh
             // from being made.
             j.road = write_model("r.3ds", {one_vertex});
             j.water = write_file("w.3ds", broken);
             return j;
         },
         ok,
         [&](const terrain_job& j) {
             return std::vector<std::string>{"Error while parsing 3DS File (" + display(j.water) + ")!"};
         },
         0},
        {"road and water not given",
         [&] {
             terrain_job j = job_with(triangle, write_model("t.3ds", {one_vertex}));
             // A null road counts as not given and passes without a report, whereas a null terrain
             // is reported as a file not found.
             j.road = nullptr;
             return j;
         },
         ok, none, 1},
    };
    for (const row& r : rows) {
        fake_host::host().reports.clear();
        fake_host::made().elements.clear();
        const terrain_job job = r.job();
        const host_error expected = r.result(job);
        EXPECT_EQ(build(job), expected) << r.name;
        EXPECT_EQ(fake_host::host().reports, r.reports(job)) << r.name;
        EXPECT_EQ(fake_host::made().elements.size(), r.meshes) << r.name;
    }
}

TEST_F(TerrainBuilder, ExhaustedMemoryLeavesNothingBehind)
{
    terrain_job job = job_with(closed_square(100), write_model("t.3ds", {{{{20, 20, 2}, {0, 50, 1}, {60, 60, 4}}, {}}}));
    job.road = write_model("r.3ds", {{{{20, 20, 2}, {40, 20, 2}, {40, 40, 2}}, {{0, 1, 2}}}});
    job.water = write_model("w.3ds", {{{{50, 20, 2}, {50, 30, 2}, {45, 40, 2}}, {{0, 1, 2}}}});
    // Taken after the model files are written, so that only what a build leaves behind can change
    // the counts. They are compared after the successful run too: handles passed to the host have
    // to be released on that path as well.
    const sim::memory::Counts before = sim::memory::counts();
    // Each run fails one more request; a run either makes the mesh or ends
    // orderly (an error, or a model that the reader gave up on) with nothing.
    bool made = false;
    std::size_t n = 1;
    // The failing request moves back by one on each run until a build needs fewer than n requests
    // and gets through. The upper bound only keeps the loop from running forever should no build
    // ever succeed.
    for (; n < 20000 && !made; ++n) {
        fake_host::made().elements.clear();
        sim::memory::fail_nth_request(n);
        host_error result = NoError;
        try {
            result = build(job);
        } catch (const std::bad_alloc&) {
            // The fake host's own bookkeeping of the command ran out; the
            // builder did not run.
            result = APIERR_MEMFULL;
        }
        // Put back before the checks, so that the injected failure cannot strike in them or in the
        // next round's setup.
        sim::memory::fail_nth_request(0);
        EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks) << "request " << n;
        EXPECT_EQ(sim::memory::counts().live_handles, before.live_handles) << "request " << n;
        made = !fake_host::made().elements.empty();
        if (made) {
            EXPECT_EQ(result, NoError);
        } else {
            EXPECT_TRUE(result == NoError || result == APIERR_MEMFULL || result == -108) << result;
        }
    }
    EXPECT_TRUE(made);
    // Shows that requests really were failed: if the injection had no effect, the first run would
    // make the mesh and n would stop at 2.
    EXPECT_GT(n, 10u);
}

// A 200 by 200 grid one metre apart under a 2,000-point circle, near the
// origin and moved to map coordinates (the models in single precision, whose
// whole metres it holds exactly): no level point or level-line end lies
// outside the outline, and both places give the same mesh, moved.
TEST_F(TerrainBuilder, NoLevelCoordinateLiesOutsideTheOutlineAtMapCoordinates)
{
    std::vector<std::size_t> counts;
    for (const API_Coord at : {API_Coord{0, 0}, API_Coord{600000, 6600000}}) {
        mesh grid;
        // Single precision holds whole numbers exactly up to 16,777,216, so the largest value
        // here, 6,600,199, is not rounded and the moved grid has exactly the shape of the first.
        for (int r = 0; r < 200; ++r) {
            for (int c = 0; c < 200; ++c)
                grid.vertices.push_back({float(at.x + c), float(at.y + r), float(40 + (r * 7 + c * 3) % 11)});
        }
        std::vector<API_Coord> circle;
        for (int i = 0; i <= 2000; ++i) {
            // The remainder makes the last point equal to the first to the bit. The ring has to be
            // closed, as inside_by_crossings walks only the edges between neighbouring entries and
            // adds none from the last to the first.
            const double a = 2 * std::numbers::pi * (i % 2000) / 2000;
            circle.push_back({at.x + 99.5 + 90 * std::cos(a), at.y + 99.5 + 90 * std::sin(a)});
        }
        fake_host::made().elements.clear();
        ASSERT_EQ(build(job_with(circle, write_model("grid.3ds", {grid}))), NoError);
        const fake_host::element_made& made = only_mesh();
        std::size_t outside = 0;
        for (const host_mesh_level_coord& c : made.level_coords) outside += inside_by_crossings(circle, c.x, c.y) ? 0 : 1;
        EXPECT_EQ(outside, 0u) << "at " << at.x;
        counts.push_back(made.level_coords.size());
    }
    // A circle of radius 90 covers about 25,400 points of a one-metre grid, so this bound rules
    // out that nothing was found outside merely because most points were dropped.
    EXPECT_GT(counts[0], 20000u);
    EXPECT_EQ(counts[0], counts[1]);
}

// Vertices with a coordinate that is not finite (a height of NaN, -inf or
// +inf inside the outline, on it or below the lowest; x or y not finite;
// edges of road and water faces that end at one) cost only themselves: the
// mesh is that of the model without them, to the last bit.
TEST_F(TerrainBuilder, VerticesThatAreNotFiniteCostOnlyThemselves)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const mesh terrain = {{{5, 0, 3}, {50, 50, 7}, {20, 30, 1}, {70, 20, 4}, {0, 40, 2}}, {}};
    const mesh road = {{{20, 20, 2}, {40, 20, 2}, {40, 40, 2}}, {{0, 1, 2}}};
    const mesh water = {{{60, 60, 1}, {70, 60, 1}, {70, 75, 1}}, {{0, 1, 2}}};
    for (const API_Coord at : {API_Coord{0, 0}, API_Coord{600000, 6600000}}) {
        // Placed at `at` with the models, in double.
        const std::vector<API_Coord> square = closed_square(100);
        // Builds one mesh and returns a copy of the recorded element, since the return type is
        // deduced as a value. The copy is needed: the next call clears the list that only_mesh
        // refers to, while the clean mesh must live on for the comparison. The models stay near
        // the origin and `at` comes in through the job's position.
        const auto mesh_of = [&](const std::vector<mesh>& t, const std::vector<mesh>& r, const std::vector<mesh>& w) {
            terrain_job job = job_with(square, write_model("t.3ds", t));
            job.road = write_model("r.3ds", r);
            job.water = write_model("w.3ds", w);
            job.position = {at.x, at.y, 0};
            fake_host::made().elements.clear();
            EXPECT_EQ(build(job), NoError);
            EXPECT_TRUE(fake_host::host().reports.empty());
            return only_mesh();
        };
        const fake_host::element_made clean = mesh_of({terrain}, {road}, {water});
        // The same models with such vertices among them, and faces using them.
        mesh spoilt_terrain = terrain;
        // Inserted at index 2, so these vertices stand between valid ones and a reader that
        // stopped at the first of them would lose the rest. The shifted indices do no harm because
        // the terrain has no faces.
        for (const vertex_3ds v : {vertex_3ds{30, 30, nan}, vertex_3ds{60, 40, -inf}, vertex_3ds{45, 45, inf},
                                   vertex_3ds{50, 0, nan}, vertex_3ds{nan, 10, 1}, vertex_3ds{20, -inf, 1},
                                   vertex_3ds{inf, inf, inf}})
            spoilt_terrain.vertices.insert(spoilt_terrain.vertices.begin() + 2, v);
        // Added at the end, so that the face {0, 1, 2} keeps its corners and the new vertices
        // become 3 and 4. The faces below repeat a corner on purpose: one such as {0, 1, 3} would
        // still have an edge between two finite vertices and could rightly add a line.
        mesh spoilt_road = road;
        spoilt_road.vertices.push_back({30, 35, nan});
        spoilt_road.vertices.push_back({inf, 35, 2});
        // Every edge of these faces ends at such a vertex.
        spoilt_road.faces.push_back({0, 3, 3});
        spoilt_road.faces.push_back({4, 2, 4});
        mesh spoilt_water = water;
        spoilt_water.vertices.push_back({99.5f, 50, nan});   // near the outline, handing no height
        spoilt_water.faces.push_back({3, 3, 1});
        // The second terrain mesh holds nothing but a vertex at -inf, which would become the
        // lowest height of the whole model if it were counted.
        const fake_host::element_made spoilt =
            mesh_of({spoilt_terrain, {{{1, 1, -inf}}, {}}}, {spoilt_road}, {spoilt_water});
        EXPECT_EQ(spoilt.coords.size(), clean.coords.size());
        for (std::size_t i = 0; i < clean.coords.size() && i < spoilt.coords.size(); ++i) {
            EXPECT_EQ(spoilt.coords[i].x, clean.coords[i].x) << i;
            EXPECT_EQ(spoilt.coords[i].y, clean.coords[i].y) << i;
        }
        // Compared exactly, without tolerance. As NaN is not equal to itself, this also fails if a
        // NaN reached the heights of both meshes.
        EXPECT_EQ(spoilt.mesh_z, clean.mesh_z);
        ASSERT_EQ(spoilt.level_coords.size(), clean.level_coords.size());
        for (std::size_t i = 0; i < clean.level_coords.size(); ++i) {
            EXPECT_EQ(spoilt.level_coords[i].x, clean.level_coords[i].x) << i;
            EXPECT_EQ(spoilt.level_coords[i].y, clean.level_coords[i].y) << i;
            EXPECT_EQ(spoilt.level_coords[i].z, clean.level_coords[i].z) << i;
        }
        EXPECT_EQ(spoilt.level_ends, clean.level_ends);
        EXPECT_EQ(spoilt.record.mesh.level, clean.record.mesh.level);
        // Keeps the comparison from passing on two nearly empty meshes: the three edges of the
        // road alone give six coordinates, so water lines or terrain points must be there as well.
        EXPECT_GT(clean.level_coords.size(), 6u) << at.x;
    }
}

} // namespace
