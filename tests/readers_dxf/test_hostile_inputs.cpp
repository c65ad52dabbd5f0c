// Inputs built to make the reader's work grow faster than their size: each is
// built at two sizes, four times apart, and the work done (host memory kept,
// memory-manager requests, entities visited while resolving) may grow by
// about four times, not sixteen.
#include "dxf_test.hpp"

#include <string>

namespace quorvik_test {
namespace {

using namespace SimpleDxf;

class HostileInputs : public DxfTest {};

struct Work {
    bool read = false;
    std::size_t bytes = 0;        // the drawing's size
    std::size_t kept = 0;         // host bytes the drawing holds after the read
    std::size_t requests = 0;     // memory-manager requests of the read
    std::size_t visits = 0;       // entities visited while resolving
    std::size_t vertices = 0;     // vertices of the first entity, when a polyline
};

Work readAndCount(const DxfWriter& w)
{
    Work work;
    work.bytes = w.result().size();
    const sim::memory::Counts before = sim::memory::counts();
    Reader reader;
    work.read = reader.read(w.bytes());
    const sim::memory::Counts after = sim::memory::counts();
    work.kept = after.live_bytes - before.live_bytes;
    work.requests = after.requests - before.requests;
    work.visits = reader.resolveVisits();
    if (!reader.entities.empty())
        if (const auto* polyline = dynamic_cast<const Polyline*>(reader.entities.front().get()))
            work.vertices = polyline->vertices.size();
    return work;
}

// At most about four times the work for four times the input.
void expectLinear(std::size_t small, std::size_t large, const char* what)
{
    EXPECT_GT(small, 0u) << what;
    EXPECT_LE(large, 5 * small) << what << ": " << small << " then " << large;
}

// `n` POLYLINEs in a row, each with a group 71 count of a third of the bytes
// that follow all of them: each count alone could be filled, all together
// never.
DxfWriter countedPolylines(int n)
{
    const int padding_lines = 10 * n;
    const std::string filler(60, 'x');
    const int count = padding_lines * static_cast<int>(filler.size() + 5) / 3;
    return entitiesDrawing([&](DxfWriter& d) {
        for (int i = 0; i < n; ++i) d(0, "POLYLINE")(71, count);
        for (int i = 0; i < padding_lines; ++i) d(999, filler);
    });
}

TEST_F(HostileInputs, CountedPolylinesShareOneBudget)
{
    const Work small = readAndCount(countedPolylines(100));
    const Work large = readAndCount(countedPolylines(400));
    // The first count takes the budget; the second is refused.
    EXPECT_FALSE(small.read);
    EXPECT_FALSE(large.read);
    expectLinear(small.kept, large.kept, "bytes kept");
    expectLinear(small.requests, large.requests, "requests");
}

TEST_F(HostileInputs, CountedPolylinesWithinTheBudgetAreRead)
{
    // Counts that the records after them fill take no more than their share.
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        for (int i = 0; i < 50; ++i) d(0, "POLYLINE")(71, 2)(0, "VERTEX")(0, "VERTEX")(0, "SEQEND");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 50u);
    EXPECT_EQ(entityAt<Polyline>(reader.entities, 49).mVertices.size(), 2u);
}

// One POLYLINE whose counts ask for as many vertices as the bytes after it
// could hold, and no vertex record; then a LINE.
DxfWriter countWithoutRecords(int padding_lines)
{
    const std::string filler(60, 'x');
    const int count = padding_lines * static_cast<int>(filler.size() + 5) / 3;
    return entitiesDrawing([&](DxfWriter& d) {
        d(0, "POLYLINE")(8, "P")(71, count / 2)(72, count / 2 - 1);
        for (int i = 0; i < padding_lines; ++i) d(999, filler);
        d(0, "LINE")(10, 600000.5)(20, 6600000.25)(11, 600010.5)(21, 6600010.25);
    });
}

TEST_F(HostileInputs, CountsWithoutRecordsCostNothing)
{
    const DxfWriter small_input = countWithoutRecords(2000);
    const DxfWriter large_input = countWithoutRecords(8000);
    const Work small = readAndCount(small_input);
    const Work large = readAndCount(large_input);
    ASSERT_TRUE(small.read);
    ASSERT_TRUE(large.read);
    // Apart from the copy of the input, a few records: not the counts' vertices.
    EXPECT_LE(small.kept, small.bytes + 4096) << small.bytes << " bytes";
    EXPECT_LE(large.kept, large.bytes + 4096) << large.bytes << " bytes";
    expectLinear(small.kept, large.kept, "bytes kept");

    // The records: the counts as read, no vertex, the polyline flat as its
    // empty vertices made it, and the line after it whole.
    Reader reader;
    ASSERT_TRUE(reader.read(large_input.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    const auto& polyline = entityAt<Polyline>(reader.entities, 0);
    EXPECT_EQ(polyline.layerName, OptionalText("P"));
    EXPECT_EQ(polyline.mCount, 8000 * 65 / 3 / 2);
    EXPECT_EQ(polyline.nCount, 8000 * 65 / 3 / 2 - 1);
    EXPECT_TRUE(polyline.mVertices.empty());
    EXPECT_TRUE(polyline.nVertices.empty());
    EXPECT_TRUE(polyline.is2D);
    EXPECT_FALSE(polyline.has3D);
    const auto& line = entityAt<Line>(reader.entities, 1);
    EXPECT_EQ(line.x1, 600000.5);
    EXPECT_EQ(line.y2, 6600010.25);
}

TEST_F(HostileInputs, CountedRecordsFillTheirArraysAgainInTheirOrder)
{
    // A second run of records reads into the same elements; a count read
    // again starts its array anew.
    const DxfWriter w = entitiesDrawing([](DxfWriter& d) {
        d(0, "POLYLINE")(71, 2)(72, 1)(0, "VERTEX")(10, 1)(70, 32)(0, "VERTEX")(10, 2)(0, "VERTEX")(10, 3);
        d(0, "SEQEND")(0, "VERTEX")(20, 4)(0, "VERTEX")(0, "VERTEX")(10, 5)(0, "SEQEND");
        d(0, "POLYLINE")(71, 3)(0, "VERTEX")(10, 6)(0, "VERTEX")(0, "VERTEX")(0, "SEQEND")(71, 1);
        d(0, "VERTEX")(10, 7)(0, "SEQEND");
    });
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    const auto& first = entityAt<Polyline>(reader.entities, 0);
    ASSERT_EQ(first.mVertices.size(), 2u);
    ASSERT_EQ(first.nVertices.size(), 1u);
    EXPECT_EQ(first.mVertices[0].x, 1.0);
    EXPECT_EQ(first.mVertices[0].y, 4.0);
    EXPECT_EQ(first.mVertices[0].flags, 32);
    EXPECT_EQ(first.mVertices[1].x, 2.0);
    EXPECT_EQ(first.nVertices[0].x, 5.0);
    EXPECT_TRUE(first.has3D);
    // The count after SEQEND drops the three vertices before it.
    const auto& second = entityAt<Polyline>(reader.entities, 1);
    EXPECT_EQ(second.mCount, 1);
    ASSERT_EQ(second.mVertices.size(), 1u);
    EXPECT_EQ(second.mVertices[0].x, 7.0);
}

// One LWPOLYLINE of `pairs` pairs with the count `count`.
DxfWriter longLwPolyline(int count, int pairs)
{
    return entitiesDrawing([&](DxfWriter& d) {
        d(0, "LWPOLYLINE")(90, count);
        for (int i = 0; i < pairs; ++i) d(10, i)(20, i);
    });
}

TEST_F(HostileInputs, SmallCountOfManyPairsReadsTheCount)
{
    const Work small = readAndCount(longLwPolyline(1, 5000));
    const Work large = readAndCount(longLwPolyline(1, 20000));
    EXPECT_EQ(small.vertices, 1u);
    EXPECT_EQ(large.vertices, 1u);
    EXPECT_EQ(large.requests, small.requests);
}

TEST_F(HostileInputs, LwPolylineVertexListGrowsGeometrically)
{
    const Work small = readAndCount(longLwPolyline(2147483647, 5000));
    const Work large = readAndCount(longLwPolyline(2147483647, 20000));
    EXPECT_EQ(small.vertices, 5000u);
    EXPECT_EQ(large.vertices, 20000u);
    expectLinear(small.kept, large.kept, "bytes kept");
    // Doubling: two more requests for four times the vertices, give or take.
    EXPECT_LE(large.requests, small.requests + 3);
}

// The three ways a polyline takes vertices, each writing `n` vertices at map
// coordinates; the first and the last VERTEX record carry a layer name too
// long for a short-string buffer.
struct VertexShape {
    const char* name;
    void (*write)(DxfWriter& d, int n);
    const VertexList& (*list)(const Polyline& p);
    bool named;   // whether its vertices take layer names
};

constexpr const char* long_layer = "a vertex layer name beyond any short-string buffer";

double eastingOf(int i) { return 600000.0 + 0.25 * i; }
double northingOf(int i) { return 6600000.0 - 0.5 * i; }

void vertexRecords(DxfWriter& d, int n)
{
    for (int i = 0; i < n; ++i) {
        d(0, "VERTEX");
        if (i == 0 || i == n - 1) d(8, long_layer);
        d(10, eastingOf(i))(20, northingOf(i));
    }
    d(0, "SEQEND");
}

const VertexShape vertex_shapes[] = {
    {"VertexRecords", [](DxfWriter& d, int n) { d(0, "POLYLINE"); vertexRecords(d, n); },
     [](const Polyline& p) -> const VertexList& { return p.vertices; }, true},
    {"CountedRecords", [](DxfWriter& d, int n) { d(0, "POLYLINE")(71, n); vertexRecords(d, n); },
     [](const Polyline& p) -> const VertexList& { return p.mVertices; }, true},
    {"LwPolylinePairs",
     [](DxfWriter& d, int n) {
         d(0, "LWPOLYLINE")(90, n);
         for (int i = 0; i < n; ++i) d(10, eastingOf(i))(20, northingOf(i));
     },
     [](const Polyline& p) -> const VertexList& { return p.vertices; }, false},
};

TEST_F(HostileInputs, VertexListsHoldTheirVerticesAndNoMore)
{
    // Counts just past a power of two, where a list grown by doubling holds
    // nearly twice its vertices; the input is gone once read.
    for (const VertexShape& shape : vertex_shapes) {
        for (const int n : {4097, 16385}) {
            const DxfWriter w = entitiesDrawing([&](DxfWriter& d) { shape.write(d, n); });
            const sim::memory::Counts before = sim::memory::counts();
            Reader reader;
            ASSERT_TRUE(reader.read(w.bytes())) << shape.name;
            const std::size_t kept = sim::memory::counts().live_bytes - before.live_bytes;
            const std::size_t vertices = n * sizeof(Vertex);
            EXPECT_LE(kept, vertices + 4096) << shape.name << ", " << n << " vertices";

            const VertexList& list = shape.list(entityAt<Polyline>(reader.entities, 0));
            ASSERT_EQ(list.size(), static_cast<std::size_t>(n)) << shape.name;
            for (const int i : {0, 1, n / 2, n - 1}) {
                EXPECT_EQ(list[i].x, eastingOf(i)) << shape.name << ", vertex " << i;
                EXPECT_EQ(list[i].y, northingOf(i)) << shape.name << ", vertex " << i;
            }
            const char* const layer = shape.named ? long_layer : "<none>";
            EXPECT_EQ(textOf(list.front().layerName), layer) << shape.name;
            EXPECT_EQ(textOf(list[n - 1].layerName), layer) << shape.name;
            EXPECT_EQ(textOf(list[1].layerName), "<none>") << shape.name;
        }
    }
}

// `n` inserts of one block of `n` lines.
DxfWriter manyInsertsOfOneBlock(int n)
{
    DxfWriter w;
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "B");
    for (int i = 0; i < n; ++i) w(0, "LINE")(11, i);
    w(0, "ENDBLK").end_section();
    w.begin_section("ENTITIES");
    for (int i = 0; i < n; ++i) w(0, "INSERT")(2, "B")(10, i);
    w.end_section().end_of_file();
    return w;
}

TEST_F(HostileInputs, ReferencesAreResolvedOncePerBlock)
{
    const Work small = readAndCount(manyInsertsOfOneBlock(500));
    const Work large = readAndCount(manyInsertsOfOneBlock(2000));
    EXPECT_TRUE(small.read);
    EXPECT_TRUE(large.read);
    expectLinear(small.visits, large.visits, "visits");
}

TEST_F(HostileInputs, LaterInsertsTakeTheBlocksFlags)
{
    // One flat and one 3D line: every insert, first or later, nested or not,
    // gets the same flags.
    DxfWriter w;
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "B")(0, "LINE")(0, "LINE")(31, "1")(0, "ENDBLK");
    w(0, "BLOCK")(2, "N")(0, "INSERT")(2, "B")(0, "ENDBLK").end_section();
    w.begin_section("ENTITIES")(0, "INSERT")(2, "B")(0, "INSERT")(2, "N")(0, "INSERT")(2, "B").end_section();
    w.end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    // The insert inside "N" is both flat and 3D, so "N" is all of both.
    const bool all[] = {false, true, false};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& insert = entityAt<Insert>(reader.entities, i);
        EXPECT_TRUE(insert.is2D) << i;
        EXPECT_TRUE(insert.has3D) << i;
        EXPECT_EQ(insert.all2D, all[i]) << i;
        EXPECT_EQ(insert.all3D, all[i]) << i;
    }
}

} // namespace
} // namespace quorvik_test
