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
