// The entity readers: fields of each kind, the vertex records of POLYLINE,
// the pairs of LWPOLYLINE, and the 2D/3D classification.
#include "dxf_test.hpp"

namespace quorvik_test {
namespace {

using namespace SimpleDxf;

// Each test builds a small drawing in memory through a DxfWriter callback, reads it with a fresh
// Reader, and checks the entities left in the reader's list. A read has two stages that the tests
// tell apart: the groups are first turned into entities, then resolution binds inserts to blocks
// and classifies entities as 2D or 3D. Failure in the first stage makes read return false, while
// an insert whose block is not found throws a ReaderError, and in both cases the entities already
// stored can still be inspected. Parameterised suites cover LWPOLYLINE counts, impossible POLYLINE
// counts and the classification rules, and pointsOf and polylineFlags flatten polylines into lists
// that compare in one step.
class Entities : public DxfTest {};

TEST_F(Entities, EveryKindReadsItsFields)
{
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        d(0, "INSERT")(8, "i")(2, "B")(10, "1")(20, "2")(30, "3")(41, "4")(42, "5")(43, "6")(50, "7.5");
        d(0, "LINE")(31, "6")(21, "5")(11, "4")(30, "3")(20, "2")(10, "1")(8, "l")(2, "n")(62, "5");
        d(210, "0.5")(220, "0.25")(230, "1");
        d(0, "CIRCLE")(8, "c")(2, "n")(10, "1")(20, "2")(30, "3")(210, "7")(220, "8")(230, "9")(40, "10")(39, "11");
        d(0, "ARC")(8, "a")(10, "1")(20, "2")(40, "3")(50, "45")(51, "270")(39, "2")(230, "1");
        d(0, "POINT")(8, "p")(10, "1")(20, "2")(30, "3")(210, "4")(220, "5")(230, "6")(39, "7")(2, "n");
        d(0, "TEXT")(8, "t")(10, "1")(20, "2")(30, "3")(1, "Hello map")(2, "n");
        d(0, "TEXT")(10, "9");
        d(0, "INSERT")(2, "B");
    });
    Reader reader;
    // No BLOCKS section: the inserts cannot be bound.
    EXPECT_THROW(reader.read(w.bytes()), ReaderError);
    // The exception comes from resolution, after the whole section has been read, so all eight
    // entities are in the list, even the insert that stands last.
    ASSERT_EQ(reader.entities.size(), 8u);

    const auto& insert = entityAt<Insert>(reader.entities, 0);
    EXPECT_EQ(insert.type, 2u);
    EXPECT_EQ(textOf(insert.layerName), "i");
    EXPECT_EQ(textOf(insert.blockName), "B");
    EXPECT_EQ((std::array{insert.x, insert.y, insert.z, insert.scaleX, insert.scaleY, insert.scaleZ,
                          insert.rotation}),
              (std::array{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.5}));
    // Both flags are true at once on an insert that has no block bound, so they are not opposites
    // and neither says anything about block contents here.
    EXPECT_TRUE(insert.all2D);
    EXPECT_TRUE(insert.all3D);

    // Groups in any order give the same line; 62 is read for vertices only.
    const auto& line = entityAt<Line>(reader.entities, 1);
    EXPECT_EQ(line.type, 3u);
    EXPECT_EQ((std::array{line.x1, line.y1, line.z1, line.x2, line.y2, line.z2}),
              (std::array{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}));
    EXPECT_EQ((std::array{line.extrusionX, line.extrusionY, line.extrusionZ}), (std::array{0.5, 0.25, 1.0}));
    EXPECT_EQ(textOf(line.name), "n");
    EXPECT_EQ(line.colour, 0);

    const auto& circle = entityAt<Circle>(reader.entities, 2);
    EXPECT_EQ(circle.type, 4u);
    EXPECT_EQ((std::array{circle.x, circle.y, circle.z, circle.extrusionX, circle.extrusionY,
                          circle.extrusionZ, circle.radius, circle.thickness}),
              (std::array{1.0, 2.0, 3.0, 7.0, 8.0, 9.0, 10.0, 11.0}));

    const auto& arc = entityAt<Arc>(reader.entities, 3);
    EXPECT_EQ(arc.type, 5u);
    EXPECT_EQ((std::array{arc.x, arc.y, arc.radius, arc.startAngle, arc.endAngle, arc.thickness, arc.extrusionZ}),
              (std::array{1.0, 2.0, 3.0, 45.0, 270.0, 2.0, 1.0}));

    const auto& point = entityAt<Point>(reader.entities, 4);
    EXPECT_EQ(point.type, 6u);
    EXPECT_EQ((std::array{point.x, point.y, point.z, point.extrusionX, point.extrusionY, point.extrusionZ,
                          point.thickness}),
              (std::array{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}));
    EXPECT_EQ(textOf(point.name), "n");

    const auto& text = entityAt<Text>(reader.entities, 5);
    EXPECT_EQ(text.type, 7u);
    EXPECT_EQ(textOf(text.text), "Hello map");
    EXPECT_EQ((std::array{text.x, text.y, text.z}), (std::array{1.0, 2.0, 3.0}));

    // The second TEXT has only group 10. Its text and layer hold no value, which shows that
    // nothing carries over from the TEXT before it and that an absent string differs from an empty
    // one.
    EXPECT_FALSE(entityAt<Text>(reader.entities, 6).text.has_value());
    EXPECT_FALSE(entityAt<Text>(reader.entities, 6).layerName.has_value());
    // Without groups 41 to 43 the scales read as 0.0, not 1.0, so a missing scale looks the same
    // as a written 0.
    const auto& bare = entityAt<Insert>(reader.entities, 7);
    EXPECT_EQ((std::array{bare.scaleX, bare.scaleY, bare.scaleZ}), (std::array{0.0, 0.0, 0.0}));
}

struct Xy {
    double x;
    double y;
    // The comparison is exact, member by member, and lets whole vectors of points be compared. No
    // tolerance is needed, because the expected values are the doubles that the written decimals
    // convert to.
    bool operator==(const Xy&) const = default;
};

// Keeps the order of the vertices and drops everything but x and y, so z, layer and flags need
// checks of their own.
std::vector<Xy> pointsOf(const VertexList& vertices)
{
    std::vector<Xy> points;
    for (const Vertex& v : vertices) points.push_back({v.x, v.y});
    return points;
}

struct LwCase {
    const char* name;
    std::vector<std::pair<int, const char*>> groups;   // after "0"/"LWPOLYLINE"
    std::vector<Xy> vertices;
    // Two in every case: the polyline and the LINE that the test writes after it.
    std::size_t entitiesAfter;                          // entities read in all
};

class LwPolylines : public DxfCaseTest<LwCase> {};

TEST_P(LwPolylines, CountTurns)
{
    const LwCase& c = GetParam();
    const DxfWriter w = entitiesDrawing([&](DxfWriter& d) {
        d(0, "LWPOLYLINE");
        for (const auto& [code, value] : c.groups) d(code, value);
        // This LINE shows that the polyline neither swallows nor loses the group that ends it. In
        // CountBeyondPairs it arrives while one vertex is still expected, and it must still be
        // read as an entity.
        d(0, "LINE")(8, "after");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), c.entitiesAfter);
    const auto& polyline = entityAt<Polyline>(reader.entities, 0);
    EXPECT_EQ(polyline.type, 1u);
    // LWPOLYLINE and POLYLINE share the class and type 1; kind tells them apart, 2 here and 1 for
    // a POLYLINE.
    EXPECT_EQ(polyline.kind, 2u);
    EXPECT_EQ(polyline.mCount, 0);
    EXPECT_TRUE(polyline.mVertices.empty());
    EXPECT_EQ(pointsOf(polyline.vertices), c.vertices);
    // A pair gives only x and y. The layer "L" of ThreePairs belongs to the polyline and is not
    // copied to its vertices.
    for (const Vertex& v : polyline.vertices) {
        EXPECT_EQ(v.z, 0.0);
        EXPECT_FALSE(v.layerName.has_value());
    }
}

// The vertices kept are limited both by group 90 and by the pairs present: CountBelowPairs has a
// count of 2 and three pairs and keeps two, CountBeyondPairs has a count of 2 and one pair and
// keeps one. A missing or negative count keeps none, yet the read succeeds, unlike a negative
// count in a POLYLINE, which fails it.
INSTANTIATE_TEST_SUITE_P(Dxf, LwPolylines,
    ::testing::Values(
        LwCase{"ThreePairs",
               {{8, "L"}, {90, "3"}, {70, "1"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {10, "5"}, {20, "6"}},
               {{1, 2}, {3, 4}, {5, 6}}, 2},
        // Widths (40, 41), bulges (42) and ids (91) belong to the vertex before them.
        LwCase{"BulgeBetweenPairs", {{90, "2"}, {10, "1"}, {20, "2"}, {42, "0.5"}, {10, "3"}, {20, "4"}},
               {{1, 2}, {3, 4}}, 2},
        LwCase{"WidthsOnSeveralVertices",
               {{90, "3"}, {10, "1"}, {20, "2"}, {40, "0.1"}, {41, "0.2"}, {10, "3"}, {20, "4"}, {40, "0.3"},
                {41, "0.4"}, {42, "-1"}, {10, "5"}, {20, "6"}, {40, "0.5"}, {41, "0.6"}},
               {{1, 2}, {3, 4}, {5, 6}}, 2},
        LwCase{"VertexIds", {{90, "2"}, {91, "7"}, {10, "1"}, {20, "2"}, {91, "8"}, {10, "3"}, {20, "4"}},
               {{1, 2}, {3, 4}}, 2},
        LwCase{"NoCount", {{10, "1"}, {20, "2"}}, {}, 2},
        LwCase{"NegativeCount", {{90, "-4"}, {10, "1"}, {20, "2"}}, {}, 2},
        // The count bounds the vertices; a "0" group ends the entity whatever
        // the count still expects.
        LwCase{"CountBelowPairs", {{90, "2"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {10, "5"}, {20, "6"}},
               {{1, 2}, {3, 4}}, 2},
        LwCase{"CountBeyondPairs", {{90, "2"}, {10, "1"}, {20, "2"}}, {{1, 2}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A closed outline with one bulge and one width pair, as drawing programs
// write it, then a second LWPOLYLINE: each keeps its own vertices.
TEST_F(Entities, TwoLwPolylinesInARowKeepTheirVertices)
{
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        d(0, "LWPOLYLINE")(5, "2F")(100, "AcDbEntity")(8, "walls")(100, "AcDbPolyline")(90, "5")(70, "1")(43, "0");
        // The bulge follows the second pair and the widths follow the third. If either were taken
        // for a coordinate or for a new vertex, the five points expected below would shift.
        d(10, "0")(20, "0")(10, "8")(20, "0")(42, "0.4142")(10, "8")(20, "6")(40, "0.2")(41, "0.2");
        d(10, "0")(20, "6")(10, "0")(20, "3");
        d(0, "LWPOLYLINE")(8, "roads")(90, "3")(70, "0")(10, "20")(20, "1")(10, "21")(20, "2")(10, "22")(20, "1");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    const auto& outline = entityAt<Polyline>(reader.entities, 0);
    EXPECT_EQ(textOf(outline.layerName), "walls");
    EXPECT_EQ(outline.flags, 1);
    EXPECT_EQ(pointsOf(outline.vertices), (std::vector<Xy>{{0, 0}, {8, 0}, {8, 6}, {0, 6}, {0, 3}}));
    const auto& line = entityAt<Polyline>(reader.entities, 1);
    EXPECT_EQ(textOf(line.layerName), "roads");
    EXPECT_EQ(pointsOf(line.vertices), (std::vector<Xy>{{20, 1}, {21, 2}, {22, 1}}));
}

TEST_F(Entities, PolylineVertexRecordsThenSeqendWithItsOwnLayer)
{
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        // Group 30 here is the polyline's own z and stays apart from the z of its vertices: 7 on
        // the polyline, 3 on the first vertex.
        d(0, "POLYLINE")(8, "first")(70, "1")(10, "0")(20, "0")(30, "7");
        d(0, "VERTEX")(8, "v")(10, "1")(20, "2")(30, "3")(70, "32")(62, "4")(71, "1")(73, "-3");
        d(0, "VERTEX")(10, "3")(20, "4");
        d(0, "VERTEX")(10, "5")(20, "6");
        // Groups after SEQEND still go to the polyline, so this layer replaces "first". The LINE
        // that follows ends them.
        d(0, "SEQEND")(8, "second");
        d(0, "LINE");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    const auto& polyline = entityAt<Polyline>(reader.entities, 0);
    EXPECT_EQ(polyline.kind, 1u);
    EXPECT_EQ(polyline.flags, 1);
    EXPECT_EQ(polyline.z, 7.0);
    EXPECT_EQ(textOf(polyline.layerName), "second");
    EXPECT_EQ(pointsOf(polyline.vertices), (std::vector<Xy>{{1, 2}, {3, 4}, {5, 6}}));
    const Vertex& v = polyline.vertices.front();
    // Type 0 lies outside the numbers 1 to 7 of the stored entities: a vertex lives inside its
    // polyline and does not appear in the entity list.
    EXPECT_EQ(v.type, 0u);
    EXPECT_EQ(textOf(v.layerName), "v");
    EXPECT_EQ(v.z, 3.0);
    EXPECT_EQ(v.flags, 32);
    EXPECT_EQ(v.colour, 4);
    // Group 71 depends on where it stands: on a VERTEX it is the first face index, on the POLYLINE
    // itself it is the M count.
    EXPECT_EQ(v.faceVertex1, 1);
    // Group 72 was not written, so the index has no value rather than 0. The third index is still
    // taken from group 73, with its sign kept.
    EXPECT_FALSE(v.faceVertex2.has_value());
    EXPECT_EQ(v.faceVertex3, -3);
    EXPECT_FALSE(polyline.vertices[1].faceVertex1.has_value());
}

TEST_F(Entities, CountedPolylineFillsMThenNVertices)
{
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        d(0, "POLYLINE")(70, "16")(71, "4")(72, "2");
        // Records 1 to 4 fill mVertices and records 5 and 6 fill nVertices. The fifth is named
        // "ANYTHING" because a counted record is taken by its position; its name is not compared
        // with VERTEX. Group 10 carries the record's number, so the order can be checked.
        for (int i = 1; i <= 6; ++i) d(0, i == 5 ? "ANYTHING" : "VERTEX")(10, std::to_string(i));
        d(0, "SEQEND")(0, "CIRCLE");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    const auto& polyline = entityAt<Polyline>(reader.entities, 0);
    EXPECT_EQ(polyline.mCount, 4);
    EXPECT_EQ(polyline.nCount, 2);
    EXPECT_EQ(pointsOf(polyline.mVertices), (std::vector<Xy>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(pointsOf(polyline.nVertices), (std::vector<Xy>{{5, 0}, {6, 0}}));
    // The plain list stays empty when counts are given, so code that walks a polyline must look at
    // all three lists.
    EXPECT_TRUE(polyline.vertices.empty());
}

// Counts of 0 act like absent counts: the records up to SEQEND go to the plain vertex list.
TEST_F(Entities, ZeroCountsReadUncountedVertices)
{
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        d(0, "POLYLINE")(71, "0")(72, "0")(0, "VERTEX")(10, "1")(0, "VERTEX")(10, "2")(0, "SEQEND");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    const auto& polyline = entityAt<Polyline>(reader.entities, 0);
    EXPECT_EQ(pointsOf(polyline.vertices), (std::vector<Xy>{{1, 0}, {2, 0}}));
}

TEST_F(Entities, PolylineWithoutSeqendTakesTheFollowingEntitiesAsVertices)
{
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        // Once vertex records have begun, each "0" group before SEQEND opens another vertex
        // whatever its name. The LINE with x 2 therefore becomes the second vertex, and only the
        // CIRCLE after SEQEND is an entity again.
        d(0, "POLYLINE")(0, "VERTEX")(10, "1")(0, "LINE")(10, "2")(0, "SEQEND")(0, "CIRCLE");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    EXPECT_EQ(pointsOf(entityAt<Polyline>(reader.entities, 0).vertices), (std::vector<Xy>{{1, 0}, {2, 0}}));

    // When no SEQEND comes, the read runs to the end and fails.
    const DxfWriter cut = entitiesDrawing([](DxfWriter& d) { d(0, "POLYLINE")(0, "VERTEX")(0, "LINE"); });
    Reader second;
    EXPECT_FALSE(second.read(cut.bytes()));
    // A polyline joins the list only when complete, so the unfinished one leaves no trace.
    EXPECT_TRUE(second.entities.empty());
}

struct CountCase {
    const char* name;
    int code;
    std::string count;
};

class ImpossibleCounts : public DxfCaseTest<CountCase> {};

// A count is checked against what the rest of the buffer could hold before room is made for its
// vertices. Without that, a few bytes of input could ask for two thousand million vertices.
TEST_P(ImpossibleCounts, FailTheReadBeforeAllocating)
{
    const CountCase& c = GetParam();
    const DxfWriter w = entitiesDrawing([&](DxfWriter& d) {
        d(0, "LINE")(8, "kept")(0, "POLYLINE")(c.code, c.count)(0, "VERTEX")(0, "VERTEX")(0, "SEQEND");
    });
    // Taken after the drawing has been written, so the difference covers the reader and the checks
    // on it, not the building of the text.
    const std::size_t requests_before = sim::memory::counts().requests;
    Reader reader;
    EXPECT_FALSE(reader.read(w.bytes()));
    // The line read before stays; the polyline is dropped.
    ASSERT_EQ(reader.entities.size(), 1u);
    EXPECT_EQ(textOf(entityAt<Line>(reader.entities, 0).layerName), "kept");
    // The bound leaves room for the small requests of the reader, the kept line and the checks; it
    // is not an exact count.
    EXPECT_LT(sim::memory::counts().requests - requests_before, 20u);
}

// The cases take both ends of the 32-bit range, a plain -1, and a count that is a reasonable
// number but too large for the data. A record needs at least three bytes, a "0" with its line end
// and an empty line, so 100 records need 300, while only a few dozen bytes follow the count.
INSTANTIATE_TEST_SUITE_P(Dxf, ImpossibleCounts,
    ::testing::Values(CountCase{"NegativeM", 71, "-1"}, CountCase{"NegativeN", 72, "-2147483648"},
                      CountCase{"HugeM", 71, "2147483647"}, CountCase{"BeyondTheBytesN", 72, "100"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Entities, CountThatTheRestCouldFillIsAccepted)
{
    // Three counted records in as few bytes as they can take.
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n71\n3\n0\nVERTEX\n0\n\n0\n\n0\nSEQEND\n0\nENDSEC\n0\nEOF";
    Reader reader;
    ASSERT_TRUE(reader.read(asBytes(text)));
    EXPECT_EQ(entityAt<Polyline>(reader.entities, 0).mVertices.size(), 3u);
}

// update2DFlags through resolution, which classifies every entity.
struct FlagCase {
    const char* name;
    std::vector<std::pair<int, const char*>> groups;   // "0"/kind first
    // The two flags are stored separately and can both be false, as for a TEXT or a polyline
    // without vertices, so neither may be derived by negating the other.
    bool is2D;
    bool has3D;
};

class Flags : public DxfCaseTest<FlagCase> {};

TEST_P(Flags, Classify)
{
    const FlagCase& c = GetParam();
    const DxfWriter w = entitiesDrawing([&](DxfWriter& d) {
        for (const auto& [code, value] : c.groups) d(code, value);
    });
    Reader reader;
    // The read must succeed for the flags to mean anything, since they are set by resolution,
    // which a failed read does not reach.
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 1u);
    EXPECT_EQ(reader.entities[0]->is2D, c.is2D);
    EXPECT_EQ(reader.entities[0]->has3D, c.has3D);
}

// A line is flat while its two z values differ by no more than the tolerance: 0.00001 passes and
// 0.00002 does not. Any extrusion given makes an entity 3D, even the plain upward normal 0, 0, 1,
// whereas a point's z of 5 does not. For vertices, flags 32 and 64 mean 3D and 16 means flat. A
// polyline follows its first vertex, which is the first M vertex when counts are given.
INSTANTIATE_TEST_SUITE_P(Dxf, Flags,
    ::testing::Values(
        FlagCase{"CircleWithoutExtrusion", {{0, "CIRCLE"}, {40, "1"}}, true, false},
        FlagCase{"CircleWithExplicitNormal", {{0, "CIRCLE"}, {210, "0"}, {220, "0"}, {230, "1"}}, false, true},
        FlagCase{"ArcWithExtrusion", {{0, "ARC"}, {220, "0.5"}}, false, true},
        FlagCase{"PointFlat", {{0, "POINT"}, {30, "5"}}, true, false},
        FlagCase{"LineWithinTolerance", {{0, "LINE"}, {30, "0"}, {31, "0.00001"}}, true, false},
        FlagCase{"LineBeyondTolerance", {{0, "LINE"}, {30, "0"}, {31, "0.00002"}}, false, true},
        FlagCase{"LineWithExtrusion", {{0, "LINE"}, {230, "-1"}}, false, true},
        FlagCase{"Text", {{0, "TEXT"}, {30, "9"}, {1, "x"}}, false, false},
        FlagCase{"PolylineFromFirstVertex",
                 {{0, "POLYLINE"}, {0, "VERTEX"}, {70, "64"}, {0, "VERTEX"}, {0, "SEQEND"}}, false, true},
        FlagCase{"PolylineFlatVertex", {{0, "POLYLINE"}, {0, "VERTEX"}, {70, "16"}, {0, "SEQEND"}}, true, false},
        FlagCase{"CountedPolylineFromFirstM",
                 {{0, "POLYLINE"}, {71, "1"}, {72, "1"}, {0, "VERTEX"}, {70, "32"}, {0, "VERTEX"}, {0, "SEQEND"}},
                 false, true},
        FlagCase{"PolylineWithoutVertices", {{0, "POLYLINE"}, {0, "SEQEND"}}, false, false},
        FlagCase{"LwPolylineIsFlat", {{0, "LWPOLYLINE"}, {90, "1"}, {10, "1"}, {20, "1"}}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Entities, VertexFlagsOfEveryVertexAreSet)
{
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        d(0, "POLYLINE")(71, "1")(72, "1")(0, "VERTEX")(0, "VERTEX")(70, "32")(0, "SEQEND");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    const auto& polyline = entityAt<Polyline>(reader.entities, 0);
    EXPECT_TRUE(polyline.mVertices[0].is2D);
    EXPECT_TRUE(polyline.nVertices[0].has3D);
    // The polyline follows its M vertex and is 2D although its N vertex is 3D, so is2D on a
    // polyline does not promise that all its vertices are flat.
    EXPECT_TRUE(polyline.is2D);
}

// Each stored kind is taken by its exact name only: a text one byte off at
// either end, one byte longer or shorter, or in lower case opens nothing.
TEST_F(Entities, KindsAreTakenByTheirWholeName)
{
    // Both polyline names lead to the same type, so the type alone does not tell which name was
    // read.
    const std::pair<std::string, std::uint32_t> kinds[] = {
        {"POLYLINE", EntityType::polyline}, {"LWPOLYLINE", EntityType::polyline}, {"INSERT", EntityType::insert},
        {"LINE", EntityType::line},         {"CIRCLE", EntityType::circle},        {"ARC", EntityType::arc},
        {"POINT", EntityType::point},       {"TEXT", EntityType::text},
    };
    const auto read = [](const std::string& kind) {
        auto reader = std::make_unique<Reader>();
        // Groups 10 and 20 are written under the near misses too. An unknown name must have its
        // groups passed over without an entity being made from them.
        const DxfWriter w = entitiesDrawing([&](DxfWriter& d) { d(0, kind)(10, "600000.5")(20, "6600000.25"); });
        try {
            reader->read(w.bytes());
        } catch (const ReaderError&) {
            // An insert without a block; the entity stays.
        }
        return reader;
    };
    for (const auto& [name, type] : kinds) {
        SCOPED_TRACE(name);
        const auto stored = read(name);
        ASSERT_EQ(stored->entities.size(), 1u);
        EXPECT_EQ(stored->entities[0]->type, type);
        std::string lower = name;
        // Plain arithmetic on the letters is enough because the names hold only the capitals A to
        // Z.
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        // For LINE these are LINF, MINE, LINEE, LIN and line. Together they catch a comparison
        // that skips the first or last byte, ignores the length or ignores case.
        const std::string near_misses[] = {
            name.substr(0, name.size() - 1) + static_cast<char>(name.back() + 1),
            static_cast<char>(name.front() + 1) + name.substr(1),
            name + name.back(),
            name.substr(0, name.size() - 1),
            lower,
        };
        for (const std::string& miss : near_misses) EXPECT_TRUE(read(miss)->entities.empty()) << miss;
    }
}

// The flags (is2D, has3D) of every vertex of every polyline in `list`, in
// order, with each polyline's own flags before its vertices'.
std::vector<std::pair<bool, bool>> polylineFlags(const EntityList& list)
{
    std::vector<std::pair<bool, bool>> flags;
    for (const EntityPtr& entity : list) {
        // The cast gives null for other kinds, so inserts and lines add no entries and the indices
        // below count polylines and their vertices only.
        const auto* polyline = dynamic_cast<const Polyline*>(entity.get());
        if (polyline == nullptr) continue;
        flags.emplace_back(polyline->is2D, polyline->has3D);
        // At most one of the two storage forms is filled, counted or plain, so visiting all three
        // lists in this order gives the vertices in the order they were read.
        for (const VertexList* vertices : {&polyline->mVertices, &polyline->nVertices, &polyline->vertices})
            for (const Vertex& vertex : *vertices) flags.emplace_back(vertex.is2D, vertex.has3D);
    }
    return flags;
}

// Vertices are classified as their polyline ends; a read that fails, or
// whose resolution stops, shows them unclassified unless resolution reached
// their polyline, as when resolution alone classified them.
TEST_F(Entities, OnlyResolvedPolylinesShowClassifiedVertices)
{
    // Uncounted records (a 3D one first), pairs, and counted records whose
    // second array holds a polyface vertex, at map coordinates; then a line,
    // which a cut can break without breaking them.
    const auto polylines = [](DxfWriter& d) {
        d(0, "POLYLINE")(0, "VERTEX")(10, "600000.5")(20, "6600000.25")(70, "32");
        d(0, "VERTEX")(10, "600001.5")(20, "6600001.25")(0, "SEQEND");
        d(0, "LWPOLYLINE")(90, "2")(10, "600002")(20, "6600002")(10, "600003")(20, "6600003");
        d(0, "POLYLINE")(71, "1")(72, "1")(0, "VERTEX")(10, "1")(0, "VERTEX")(70, "64")(0, "SEQEND");
        d(0, "LINE")(10, "600004")(20, "6600004");
    };
    Reader clean;
    ASSERT_TRUE(clean.read(entitiesDrawing(polylines).bytes()));
    const auto resolved = polylineFlags(clean.entities);
    // A list of the same length with both flags false everywhere, the state before classification,
    // used below as the expected result for polylines that resolution did not reach.
    const std::vector<std::pair<bool, bool>> unresolved(resolved.size(), {false, false});
    // Nine entries, three for each polyline: its own flags and those of its two vertices.
    ASSERT_EQ(resolved.size(), 9u);
    EXPECT_EQ(resolved[1], (std::pair{false, true}));   // the 3D vertex
    EXPECT_EQ(resolved[2], (std::pair{true, false}));

    // Cut short within the line: nothing is resolved.
    const DxfWriter whole = entitiesDrawing(polylines);
    const std::string& text = whole.result();
    // The cut falls before the closing group: two more bytes back from ENDSEC remove its "0" and a
    // one-byte line end. The buffer then stops after the LINE's last value, with no "0" group to
    // finish that entity.
    const std::string cut = text.substr(0, text.rfind("ENDSEC") - 2);
    Reader cut_short;
    EXPECT_FALSE(cut_short.read(asBytes(cut)));
    // The three finished polylines stay; the LINE, cut before its end, is not stored.
    ASSERT_EQ(cut_short.entities.size(), 3u);
    EXPECT_EQ(polylineFlags(cut_short.entities), unresolved);

    // An unknown block after the first polyline: resolution reaches the
    // first only.
    const DxfWriter broken = entitiesDrawing([](DxfWriter& d) {
        // The same three polylines in the same order as in the clean read, so the two lists of
        // flags match entry by entry. The INSERT between them adds no entry.
        d(0, "POLYLINE")(0, "VERTEX")(10, "600000.5")(20, "6600000.25")(70, "32");
        d(0, "VERTEX")(10, "600001.5")(20, "6600001.25")(0, "SEQEND");
        d(0, "INSERT")(2, "nowhere");
        d(0, "LWPOLYLINE")(90, "2")(10, "600002")(20, "6600002")(10, "600003")(20, "6600003");
        d(0, "POLYLINE")(71, "1")(72, "1")(0, "VERTEX")(10, "1")(0, "VERTEX")(70, "64")(0, "SEQEND");
    });
    Reader stopped;
    EXPECT_THROW(stopped.read(broken.bytes()), ReaderError);
    auto expected = unresolved;
    // The first three entries, the first polyline and its two vertices, come before the INSERT and
    // are classified. The other six must stay false, although their polylines were read in full.
    std::copy_n(resolved.begin(), 3, expected.begin());
    EXPECT_EQ(polylineFlags(stopped.entities), expected);
}

} // namespace
} // namespace quorvik_test
