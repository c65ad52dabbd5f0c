// The geometry of the 3D script: bodies, vertices, edges and their settling,
// normals, triangles, and the count lines.
#include "libpart_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

using namespace libpart_test;

namespace {

using lines = std::vector<std::string>;

// These six lines and the material line before them open every body, which is where the offset of
// 7 in geometry() comes from. Adding a line here means changing that offset and its size check
// too.
const lines fixed_body_lines = {
    "TEVE 0,0,0,0,0!#1", "TEVE 1,0,0,0,0!#2", "TEVE 0,1,0,0,0!#3", "TEVE 0,0,1,0,0!#4", "COOR 1024,-1,-2,-3,-4", "base",
};

// The bodies of the script, each from its "material" line to "BODY -1".
std::vector<lines> bodies(const lines& script)
{
    // Lines ahead of the first material line, and lines between two bodies such as the counts,
    // belong to no body and are dropped.
    std::vector<lines> found;
    bool inside = false;
    for (const std::string& line : script) {
        if (line.rfind("material ", 0) == 0) {
            found.emplace_back();
            inside = true;
        }
        // The line is stored before the end is looked for, so the closing "BODY -1" is part of the
        // body it ends.
        if (inside) found.back().push_back(line);
        if (line == "BODY -1") inside = false;
    }
    return found;
}

// The lines of a body after its material line and fixed lines, without "BODY -1".
lines geometry(const lines& body)
{
    // The smallest complete body has 8 lines: the material, six fixed lines and the end. With
    // fewer, the two iterators below would cross, and with exactly 8 the range between them is
    // empty.
    if (body.size() < 8) return {};
    return lines(body.begin() + 7, body.end() - 1);
}

lines starting(const lines& body, const std::string& prefix)
{
    lines picked;
    for (const std::string& line : body)
        if (line.rfind(prefix, 0) == 0) picked.push_back(line);
    return picked;
}

model single_material(const mesh& m)
{
    model result;
    result.materials = {{.name = "M"}};
    result.meshes = {m};
    return result;
}

// Each face is filled up with two zeros after its corners. A test that needs a second material
// sets the face's `material` afterwards.
mesh triangles(std::vector<vertex_3ds> vertices, std::vector<std::array<std::uint16_t, 3>> faces)
{
    mesh m;
    m.vertices = std::move(vertices);
    for (const auto& f : faces) m.faces.push_back({f[0], f[1], f[2], 0, 0});
    return m;
}

class Script3dGeometry : public LibpartTest {};

TEST_F(Script3dGeometry, ASquareOfTwoTrianglesLineByLine)
{
    const lines script =
        script_3d(single_material(triangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}})));
    // Two bodies come out for a single mesh with a single material: a leading one that holds only
    // the fixed lines, and the material's own with the geometry. The tests below therefore look at
    // index 1.
    const auto found = bodies(script);
    ASSERT_EQ(found.size(), 2u);

    lines leading = {"material M_"};
    leading.insert(leading.end(), fixed_body_lines.begin(), fixed_body_lines.end());
    leading.push_back("BODY -1");
    EXPECT_EQ(found[0], leading);

    lines body = {"material uMat[1]"};
    body.insert(body.end(), fixed_body_lines.begin(), fixed_body_lines.end());
    // Edge records are numbered as the faces need them. Face 0,1,2 makes records 1 to 3; face
    // 0,2,3 reuses record 3 and makes 4 and 5. A triangle line gives its normal's number and then
    // its sides, negative where the triangle runs from the larger vertex index to the smaller. So
    // side 2 to 0 of the first face is -3, and side 0 to 2 of the second is 3.
    const lines rest = {
        "VERT 0.000000,0.000000,0.000000",
        "VERT 1.000000,0.000000,0.000000",
        "VERT 1.000000,1.000000,0.000000",
        "VERT 0.000000,1.000000,0.000000",
        "EDGE 1,2,-1,-1,0",
        "EDGE 2,3,-1,-1,0",
        "EDGE 1,3,-1,-1,2",   // the shared diagonal, flat: soft
        "EDGE 3,4,-1,-1,0",
        "EDGE 1,4,-1,-1,0",
        "VECT 0.000000,-0.000000,1.000000",   // a negative zero keeps its sign
        "VECT 0.000000,0.000000,1.000000",
        "PGON 3,1,0,1,2,-3",
        "PGON 3,2,0,3,4,-5",
        "BODY -1",
    };
    body.insert(body.end(), rest.begin(), rest.end());
    EXPECT_EQ(found[1], body);

    // The count line ends the section, which is closed.
    EXPECT_EQ(script.back(), "!! there were 0 invalid faces");
    // The line on duplicated faces is written only when their removal is switched on, so with the
    // setting off not even a count of 0 appears.
    EXPECT_EQ(std::count(script.begin(), script.end(), "!! there were 0 duplicated faces"), 0);
    EXPECT_TRUE(fake_host::host().libpart_sections.at(0).ended);
}

TEST_F(Script3dGeometry, AClosedCubeHasSoftDiagonalsAndHardEdges)
{
    const lines script = script_3d(single_material(cube_mesh()));
    const auto found = bodies(script);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(geometry(found[0]), lines{});
    const lines body = geometry(found[1]);
    EXPECT_EQ(starting(body, "VERT ").size(), 8u);
    const lines edges = starting(body, "EDGE ");
    // Twelve triangles have 36 sides, and each edge of a closed cube joins two of them, which
    // leaves 18 records: 12 along the cube's edges and 6 diagonals across its squares.
    ASSERT_EQ(edges.size(), 18u);
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const std::string& e) { return e.ends_with(",2"); }), 6);
    EXPECT_EQ(std::count_if(edges.begin(), edges.end(), [](const std::string& e) { return e.ends_with(",0"); }), 12);
    // Normals are written per triangle and not shared between the two halves of a square, hence 12
    // and not 6.
    EXPECT_EQ(starting(body, "VECT ").size(), 12u);
    EXPECT_EQ(starting(body, "PGON ").size(), 12u);
    // A mesh without texture coordinates writes VERT lines. The four TEVE lines that open each
    // body are already cut off by geometry().
    EXPECT_EQ(starting(body, "TEVE ").size(), 0u);
}

TEST_F(Script3dGeometry, SharedEdgesAreSettled)
{
    // Only triangles that run a side in opposite directions may share its record. In the first
    // case both run from vertex 0 to 1, so the second triangle makes record 4 for the same two
    // vertices. Both records stay hard because neither has a pair.
    const struct {
        const char* title;
        mesh shape;
        lines edges;
        lines triangles;
    } cases[] = {
        {"two triangles run a side the same way",
         triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 1, 3}}),
         {"EDGE 1,2,-1,-1,0", "EDGE 2,3,-1,-1,0", "EDGE 1,3,-1,-1,0", "EDGE 1,2,-1,-1,0", "EDGE 2,4,-1,-1,0",
          "EDGE 1,4,-1,-1,0"},
         // the earlier triangle names the second record of the side
         {"PGON 3,1,0,4,2,-3", "PGON 3,2,0,1,5,-6"}},
        {"three triangles at one side",
         triangles({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, 1, 0.2f}, {0.5f, -1, 0.5f}},
                   {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}),
         {"EDGE 1,2,-1,-1,2", "EDGE 2,3,-1,-1,0", "EDGE 1,3,-1,-1,0", "EDGE 1,4,-1,-1,0", "EDGE 2,4,-1,-1,0",
          "EDGE 1,2,-1,-1,0", "EDGE 2,5,-1,-1,0", "EDGE 1,5,-1,-1,0"},
         // the opposite triangle pairs with the one whose normal is closer to its own
         {"PGON 3,1,0,6,2,-3", "PGON 3,2,0,-1,4,-5", "PGON 3,3,0,1,7,-8"}},
        {"vertices at one position with different indices do not join",
         triangles({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 2, 4}}),
         {"EDGE 1,2,-1,-1,0", "EDGE 2,3,-1,-1,0", "EDGE 1,3,-1,-1,0", "EDGE 3,4,-1,-1,0", "EDGE 3,5,-1,-1,0",
          "EDGE 4,5,-1,-1,0"},
         {"PGON 3,1,0,1,2,-3", "PGON 3,2,0,-4,5,-6"}},
        {"an edge names its smaller vertex index first, whatever its number",
         triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{2, 1, 0}}),
         {"EDGE 2,1,-1,-1,0", "EDGE 3,2,-1,-1,0", "EDGE 3,1,-1,-1,0"},
         {"PGON 3,1,0,-1,-2,3"}},
    };
    // In the case of three triangles at one side, the second runs it against the other two. Its
    // normal is about 169 degrees from the first triangle's and about 38 from the third's, so it
    // pairs with the third. Those two name record 1, which turns soft, and the first triangle is
    // moved to record 6.
    for (const auto& c : cases) {
        reset_host();
        const auto found = bodies(script_3d(single_material(c.shape)));
        ASSERT_EQ(found.size(), 2u) << c.title;
        // In the last case the face 2,1,0 numbers its vertices by first use, so index 2 becomes
        // number 1 and index 0 becomes number 3. The side between indices 2 and 1 is written with
        // index 1 first, as "EDGE 2,1", and the triangle runs it the other way, which gives -1.
        EXPECT_EQ(starting(found[1], "EDGE "), c.edges) << c.title;
        EXPECT_EQ(starting(found[1], "PGON "), c.triangles) << c.title;
    }
}

// Faces that share one edge by the thousand: the edge work (records made,
// closed, settled and compared, sides looked up) grows with the faces, not
// with their square, near the origin and at map coordinates.
TEST_F(Script3dGeometry, SharedEdgesCostInProportionToTheFaces)
{
    using shape_of = mesh (*)(std::uint16_t faces, float east, float north);
    const struct {
        const char* title;
        // The builders capture nothing, so they convert to plain function pointers. All that
        // varies, the number of faces and the offset, comes in as arguments.
        shape_of shape;
    } cases[] = {
        {"one face repeated in one winding",
         [](std::uint16_t n, float e, float o) {
             // All the faces run each side in the same direction, so no two of them can pair, and
             // each side piles up as many unpaired records as there are faces.
             return triangles({{e, o, 0}, {e + 1, o, 0}, {e, o + 1, 0}},
                              std::vector<std::array<std::uint16_t, 3>>(n, {0, 1, 2}));
         }},
        {"one face repeated in both windings by turns",
         [](std::uint16_t n, float e, float o) {
             std::vector<std::array<std::uint16_t, 3>> faces;
             // Turning every other face over means that a partner for each side is available all
             // the time, so records are paired and closed again and again.
             for (std::uint16_t f = 0; f < n; ++f) faces.push_back(f % 2 == 0 ? std::array<std::uint16_t, 3>{0, 1, 2}
                                                                              : std::array<std::uint16_t, 3>{0, 2, 1});
             return triangles({{e, o, 0}, {e + 1, o, 0}, {e, o + 1, 0}}, faces);
         }},
        {"one face repeated, first in one winding, then in the other",
         [](std::uint16_t n, float e, float o) {
             // Here the partners come only after half of the faces have been read, so the later
             // faces meet the longest possible list of records still waiting.
             std::vector<std::array<std::uint16_t, 3>> faces(n / 2, {0, 1, 2});
             faces.resize(n, {2, 1, 0});
             return triangles({{e, o, 0}, {e + 1, o, 0}, {e, o + 1, 0}}, faces);
         }},
        {"a fan of faces 0, 1, k",
         [](std::uint16_t n, float e, float o) {
             std::vector<vertex_3ds> vertices = {{e, o, 0}, {e + 10, o, 0}};
             std::vector<std::array<std::uint16_t, 3>> faces;
             for (std::uint16_t k = 2; k < n + 2; ++k) {
                 // The apexes go once round the edge in even steps. All faces run it from vertex 0
                 // to 1, so they compete for it with normals that differ.
                 const double turn = 6.283185307179586 * k / (n + 2);
                 vertices.push_back({e + 5, o + static_cast<float>(10 * std::cos(turn)),
                                     static_cast<float>(10 * std::sin(turn))});
                 faces.push_back({0, 1, k});
             }
             return triangles(vertices, faces);
         }},
        {"a fan in both windings over four directions",
         [](std::uint16_t n, float e, float o) {
             std::vector<vertex_3ds> vertices = {{e, o, 0}, {e + 10, o, 0}};
             std::vector<std::array<std::uint16_t, 3>> faces;
             for (std::uint16_t k = 2; k < n + 2; ++k) {
                 // The remainders of k by 4 and by 2 give just four apex positions, and k by 3
                 // sets the winding. Many faces thus have exactly the same normal, which tests
                 // ties instead of near misses.
                 vertices.push_back({e + 5, o + (k % 4 < 2 ? 10.0f : -10.0f), k % 2 == 0 ? 10.0f : -10.0f});
                 faces.push_back(k % 3 == 0 ? std::array<std::uint16_t, 3>{1, 0, k}
                                            : std::array<std::uint16_t, 3>{0, 1, k});
             }
             return triangles(vertices, faces);
         }},
        {"a fan in both windings whose normals differ pairwise",
         [](std::uint16_t n, float e, float o) {
             // Apexes far enough out that map coordinates keep them apart.
             const float reach = e == 0 ? 10.0f : 2000.0f;
             std::vector<vertex_3ds> vertices = {{e, o, 0}, {e + 10, o, 0}};
             std::vector<std::array<std::uint16_t, 3>> faces;
             for (std::uint16_t k = 2; k < n + 2; ++k) {
                 // Since 7919 shares no factor with 1000 or 4000, the product runs through every
                 // step of the circle exactly once. No two apexes coincide, and neighbours in the
                 // list lie far apart on the circle. At a northing of 6600000 a float moves in
                 // steps of 0.5, too coarse for a circle of radius 10.
                 const double turn = 6.283185307179586 * ((k * 7919) % n) / n;
                 vertices.push_back({e + 5, o + static_cast<float>(reach * std::cos(turn)),
                                     static_cast<float>(reach * std::sin(turn))});
                 faces.push_back(k % 2 == 0 ? std::array<std::uint16_t, 3>{1, 0, k}
                                            : std::array<std::uint16_t, 3>{0, 1, k});
             }
             return triangles(vertices, faces);
         }},
    };
    for (const auto& c : cases) {
        // The second position has the size of map coordinates, where floats are coarse and normals
        // come out less exact, so a search that works only near the origin shows itself.
        for (const auto& [east, north] : {std::pair{0.0f, 0.0f}, std::pair{600000.0f, 6600000.0f}}) {
            std::size_t visits[2] = {};
            for (int size = 0; size < 2; ++size) {
                const std::uint16_t faces = size == 0 ? 1000 : 4000;
                reset_host();
                const auto found = bodies(script_3d(single_material(c.shape(faces, east, north))));
                ASSERT_EQ(found.size(), 2u) << c.title;
                EXPECT_EQ(starting(found[1], "PGON ").size(), faces) << c.title << " at " << east;
                // The count is read straight after the run, before the next size goes through the
                // same creator instance.
                visits[size] = libpart_creator::instance().edge_visits();
            }
            // The lower bound shows that the counter really counts. With two zeros the comparison
            // below would pass without testing anything.
            EXPECT_GT(visits[0], 1000u) << c.title;
            // Four times the faces should cost about four times the visits, whereas work that
            // grows with the square would cost sixteen times. The factor 5 leaves some room above
            // the straight line and still rules out the square.
            EXPECT_LE(visits[1], 5 * visits[0]) << c.title << " at " << east << ": " << visits[0] << " -> " << visits[1];
        }
    }
}

// Quads through one edge at many angles, each split along the edge into two
// triangles wound alike (so they run the edge in opposite directions) and
// bent a little, the triangles in scrambled order: settling pairs every
// triangle with the other half of its quad, whose normal is the nearest to
// its own out of hundreds, so the two name the same soft record for the edge.
TEST_F(Script3dGeometry, SettlingFindsTheNearestNormalAmongHundreds)
{
    for (const auto& [east, north] : {std::pair{0.0f, 0.0f}, std::pair{600000.0f, 6600000.0f}}) {
        const std::uint16_t quads = 400;
        const float reach = east == 0 ? 10.0f : 2000.0f;
        std::vector<vertex_3ds> vertices = {{east, north, 0}, {east + 10, north, 0}};
        for (std::uint16_t q = 0; q < quads; ++q) {
            // The second triangle bends off flat by a third of the step between quads.
            const double turn = 3.141592653589793 * (q + 0.5) / quads;
            const double bent = turn + 3.141592653589793 / quads / 3;
            vertices.push_back({east + 5, north + static_cast<float>(reach * std::cos(turn)),
                                static_cast<float>(reach * std::sin(turn))});
            // The second apex lies on the opposite side of the edge. As its triangle is also wound
            // from 1 to 0, the two normals of a quad point almost the same way.
            vertices.push_back({east + 5, north - static_cast<float>(reach * std::cos(bent)),
                                -static_cast<float>(reach * std::sin(bent))});
        }
        std::vector<std::array<std::uint16_t, 3>> faces;
        std::vector<int> quad_of;
        for (int i = 0; i < 2 * quads; ++i) {
            // 577 and 800 have no common factor, so every triangle turns up exactly once, and the
            // halves of a quad do not simply follow each other in the list.
            const int t = (i * 577) % (2 * quads);   // scrambled
            // Vertices 0 and 1 are the edge, and each quad adds two more. Triangle 7 is the second
            // half of quad 3 and has its apex at index 9.
            const auto apex = static_cast<std::uint16_t>(2 + t);
            faces.push_back(t % 2 == 0 ? std::array<std::uint16_t, 3>{0, 1, apex}
                                       : std::array<std::uint16_t, 3>{1, 0, apex});
            quad_of.push_back(t / 2);
        }
        reset_host();
        const auto found = bodies(script_3d(single_material(triangles(vertices, faces))));
        ASSERT_EQ(found.size(), 2u);
        const lines edges = starting(found[1], "EDGE ");
        const lines pgons = starting(found[1], "PGON ");
        ASSERT_EQ(pgons.size(), faces.size());
        // The first side of every triangle runs along the edge (0, 1).
        std::map<int, int> record_of_quad;
        for (std::size_t f = 0; f < faces.size(); ++f) {
            int k = 0, side = 0;
            ASSERT_EQ(std::sscanf(pgons[f].c_str(), "PGON 3,%d,0,%d", &k, &side), 2) << pgons[f];
            // The two halves run the edge in opposite directions and name the same record with
            // opposite signs, so only the size of the number is compared.
            const int record = std::abs(side);
            // The first half met stores its record, and for the second half the insertion leaves
            // that value in place, so the check below compares the two.
            const auto [at, made] = record_of_quad.try_emplace(quad_of[f], record);
            EXPECT_EQ(at->second, record) << "quad " << quad_of[f] << " at " << east;
            ASSERT_GE(record, 1);
            ASSERT_LE(static_cast<std::size_t>(record), edges.size());
            // Record numbers start at 1 while the list starts at 0. The trailing 2 shows that the
            // pair was also found flat enough to be soft.
            EXPECT_EQ(edges[static_cast<std::size_t>(record) - 1], "EDGE 1,2,-1,-1,2") << "quad " << quad_of[f];
        }
        // The map has one entry per quad, so this confirms that no quad was missed by the loop.
        EXPECT_EQ(record_of_quad.size(), quads);
    }
}

// One face, twice, runs the edge one way, dozens of faces the other way. The
// nearest of those takes the first record; two others are mirror images about
// the plane of the first face's normal and the edge, so their angles to it
// are equal to the last bit and nearer than the rest. The later of the two
// stands last in the list, so it moves into the place of the face taken
// first and now stands before the other: it takes the second record.
TEST_F(Script3dGeometry, AmongEqualAnglesTheFaceFirstInTheListTakesTheRecord)
{
    for (const auto& [east, north] : {std::pair{0.0f, 0.0f}, std::pair{600000.0f, 6600000.0f}}) {
        // Swapping the two mirrored faces keeps their angles but exchanges their places. The
        // outcome must follow the place in the list and not the side on which a face lies.
        for (const bool mirror_first : {false, true}) {
            const float reach = east == 0 ? 1.0f : 100.0f;
            std::vector<vertex_3ds> vertices = {{east, north, 0}, {east + 1, north, 0}, {east + 0.5f, north + 1, 0}};
            // The angle is measured from +y in the plane across the edge, so one near 3.14 points
            // to -y, and `side` mirrors the apex in z. The vertex is added on the spot and its
            // index returned.
            const auto apex = [&](double turn, float side) {
                vertices.push_back({east + 0.5f, north + static_cast<float>(reach * std::cos(turn)),
                                    side * static_cast<float>(reach * std::sin(turn))});
                return static_cast<std::uint16_t>(vertices.size() - 1);
            };
            // The first face lies in z = 0 with its normal down; faces whose
            // apexes lie nearer the direction -y make smaller angles with it.
            std::vector<std::array<std::uint16_t, 3>> faces = {{1, 0, 2}, {1, 0, 2}};
            const auto other_way = [&](double turn, float side) { faces.push_back({0, 1, apex(turn, side)}); };
            // The angle to the first face's normal is 3.14 less the turn. These fillers stop at
            // 2.9 and are at least 0.24 away, against 0.04 for the nearest face at 3.1 and 0.14
            // for the mirrored pair at 3.0.
            for (int k = 0; k < 20; ++k) other_way(2.9 - 0.1 * k, k % 2 == 0 ? 1.0f : -1.0f);
            const std::size_t nearest = faces.size();
            other_way(3.1, 1.0f);
            // More fillers stand between the faces that matter, so that their places in the list
            // are well apart. Their turns go down from 1.9 and cannot win.
            for (int k = 20; k < 30; ++k) other_way(2.9 - 0.05 * k, k % 2 == 0 ? 1.0f : -1.0f);
            const std::size_t earlier = faces.size();
            other_way(3.0, mirror_first ? -1.0f : 1.0f);
            for (int k = 30; k < 40; ++k) other_way(2.9 - 0.05 * k, k % 2 == 0 ? 1.0f : -1.0f);
            const std::size_t later = faces.size();
            other_way(3.0, mirror_first ? 1.0f : -1.0f);

            reset_host();
            const auto found = bodies(script_3d(single_material(triangles(vertices, faces))));
            ASSERT_EQ(found.size(), 2u);
            const lines pgons = starting(found[1], "PGON ");
            ASSERT_EQ(pgons.size(), faces.size());
            // The result keeps its sign. A line that cannot be read gives 0, which is no record's
            // number, as those start at 1.
            const auto first_side = [&](std::size_t f) {
                int k = 0, side = 0;
                return std::sscanf(pgons[f].c_str(), "PGON 3,%d,0,%d", &k, &side) == 2 ? side : 0;
            };
            // The two first faces made the edge's records 1 and 4.
            const std::string where = std::string("at ") + std::to_string(east) + (mirror_first ? ", mirrored" : "");
            // The number is positive because the face runs the edge from vertex 0 to 1. Record 4
            // below exists because the first face used up 1 to 3 for its three sides and its
            // repeat, wound the same way, could share none of them.
            EXPECT_EQ(first_side(nearest), 1) << where;
            EXPECT_EQ(first_side(later), 4) << where;
            // The earlier of the pair loses the tie and is left without a partner, so it has to
            // name a record other than the two settled ones.
            EXPECT_NE(first_side(earlier), 1) << where;
            EXPECT_NE(first_side(earlier), 4) << where;
        }
    }
}

TEST_F(Script3dGeometry, ADoubleSidedSquarePairsFacesThatAgree)
{
    const auto found = bodies(script_3d(single_material(triangles(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}}))));
    ASSERT_EQ(found.size(), 2u);
    const lines edges = starting(found[1], "EDGE ");
    // At the diagonal four triangles meet, two facing up and two facing down. Each must pair with
    // the one facing the same way, which gives two soft records. Pairing front with back would put
    // opposite normals together.
    const lines diagonal = {"EDGE 1,3,-1,-1,2", "EDGE 1,3,-1,-1,2"};
    lines seen;
    for (const std::string& e : edges)
        if (e.rfind("EDGE 1,3,", 0) == 0) seen.push_back(e);
    EXPECT_EQ(seen, diagonal);
    // Twelve sides in pairs make 6 records: the two diagonals and the four outer sides, where
    // front and back triangle share one.
    EXPECT_EQ(edges.size(), 6u);
}

TEST_F(Script3dGeometry, VerticesAreWrittenPerBodyAndWithTextureCoordinatesWhenTheMeshHasThem)
{
    model m;
    m.materials = {{.name = "A"}, {.name = "B"}};
    mesh shape = triangles({{0.5f, 0.25f, 2}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
    // Giving one of the two faces the second material splits a single mesh over two bodies,
    // although the faces share vertices 0 and 2.
    shape.faces[1].material = 1;
    shape.tex_coords = {{0.1f, 0.9f}, {1, 0}, {1, 1}, {0, 1}};
    m.meshes = {shape};
    const auto found = bodies(script_3d(m));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1][0], "material uMat[1]");
    EXPECT_EQ(found[2][0], "material uMat[2]");
    const lines first = {"TEVE 0.500000,0.250000,2.000000,0.100000,0.900000",
                         "TEVE 1.000000,0.000000,0.000000,1.000000,0.000000",
                         "TEVE 1.000000,1.000000,0.000000,1.000000,1.000000"};
    // Only vertices used by the body's faces are written. The second face has corners 0, 2 and 3,
    // so vertex 1 is absent here, and the shared vertices 0 and 2 are written a second time.
    const lines second = {"TEVE 0.500000,0.250000,2.000000,0.100000,0.900000",
                          "TEVE 1.000000,1.000000,0.000000,1.000000,1.000000",
                          "TEVE 0.000000,1.000000,0.000000,0.000000,1.000000"};
    const lines body1 = geometry(found[1]);
    const lines body2 = geometry(found[2]);
    ASSERT_GE(body1.size(), 3u);
    ASSERT_GE(body2.size(), 3u);
    EXPECT_EQ(lines(body1.begin(), body1.begin() + 3), first);
    EXPECT_EQ(lines(body2.begin(), body2.begin() + 3), second);
    // Texture coordinates replace the VERT lines altogether. A vertex is written once as TEVE and
    // not in both forms.
    EXPECT_EQ(starting(body1, "VERT ").size(), 0u);
    // Each body numbers its vertices from 1.
    EXPECT_EQ(starting(found[2], "PGON "), lines{"PGON 3,1,0,1,2,-3"});
}

TEST_F(Script3dGeometry, AModelWithoutMaterialsDrawsItsFacesWithThePartsMaterial)
{
    model m;
    m.meshes = {cube_mesh(), cube_mesh()};
    const auto found = bodies(script_3d(m));
    // Each of the two meshes gives a leading body and a drawn one, so mesh number i is found at 2i
    // and 2i + 1.
    ASSERT_EQ(found.size(), 4u);
    for (std::size_t mesh = 0; mesh < 2; ++mesh) {
        SCOPED_TRACE(mesh);
        const lines& leading = found[2 * mesh];
        EXPECT_EQ(leading.front(), "material M_");
        EXPECT_EQ(geometry(leading), lines{});
        const lines& drawn = found[2 * mesh + 1];
        // With an empty material list the faces still need an entry to draw with, and the first
        // one is used. Without this fallback they would belong to no body and disappear.
        EXPECT_EQ(drawn.front(), "material uMat[1]");
        EXPECT_EQ(starting(drawn, "VERT ").size(), 8u);
        EXPECT_EQ(starting(drawn, "PGON ").size(), 12u);
    }
}

TEST_F(Script3dGeometry, InvalidFacesAreLeftOutAndCounted)
{
    const struct {
        const char* title;
        std::array<std::uint16_t, 3> face;
        int invalid;
    } cases[] = {
        {"a valid triangle", {0, 1, 2}, 0},
        {"two corners closer than 1e-9", {0, 3, 2}, 1},
        {"a repeated corner index", {0, 0, 1}, 1},
        {"corners on one line", {0, 1, 4}, 1},
        {"a corner index past the vertices", {0, 1, 9}, 1},
    };
    for (const auto& c : cases) {
        reset_host();
        // Vertex 3 lies about 1.4e-10 from vertex 0, and vertex 4 lies on the line through 0 and
        // 1. With five vertices, index 9 points past the end and has to be caught before any
        // position is read.
        mesh shape = triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1e-10f, 1e-10f, 0}, {2, 0, 0}}, {c.face});
        const lines script = script_3d(single_material(shape));
        const auto found = bodies(script);
        // The body is written even when its only face is dropped, so an invalid face changes the
        // contents and the final count but not the number of bodies.
        ASSERT_EQ(found.size(), 2u) << c.title;
        EXPECT_EQ(starting(found[1], "PGON ").size(), c.invalid == 0 ? 1u : 0u) << c.title;
        EXPECT_EQ(script.back(), "!! there were " + std::to_string(c.invalid) + " invalid faces") << c.title;
    }
}

TEST_F(Script3dGeometry, RepeatedTrianglesAreKeptUnlessDuplicateRemovalIsOn)
{
    // The same three indices in another order and winding, and one invalid face.
    const mesh shape = triangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {0, 0, 1}});

    const lines kept = script_3d(single_material(shape));
    // Three of the four faces are valid and all are drawn, whatever their order or winding. The
    // fourth repeats index 0 and goes into the invalid count.
    EXPECT_EQ(starting(bodies(kept).at(1), "PGON ").size(), 3u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), "!! there were 0 duplicated faces"), 0);
    EXPECT_EQ(kept.back(), "!! there were 1 invalid faces");

    host_table::set(fake_host::reset_table());
    const lines removed = script_3d(single_material(shape), nullptr, true);
    // The first face met is the one that stays, with its own winding. The faces 2,1,0 and 1,2,0
    // have the same three corners and count as its duplicates.
    EXPECT_EQ(starting(bodies(removed).at(1), "PGON "), lines{"PGON 3,1,0,1,2,-3"});
    ASSERT_GE(removed.size(), 2u);
    // The duplicates are counted on a line of their own ahead of the invalid faces, and the
    // invalid face stays out of that number: 1 drawn, 2 duplicated and 1 invalid make up the four.
    EXPECT_EQ(removed[removed.size() - 2], "!! there were 2 duplicated faces");
    EXPECT_EQ(removed.back(), "!! there were 1 invalid faces");
}

} // namespace
