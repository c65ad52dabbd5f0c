// Memory exhaustion at every request of a read: the read fails (or, while
// resolving, throws std::bad_alloc), and the drawing is freed whole.
#include "dxf_test.hpp"

#include <new>

namespace quorvik_test {
namespace {

using namespace SimpleDxf;

DxfWriter everyRecord()
{
    const std::string long_name = "a layer name too long for any short-string buffer";
    DxfWriter w;
    w.begin_section("HEADER")(9, "$ACADVER")(1, "AC1015 with a long version text")(9, "$EXTMAX")(10, "1").end_section();
    w.begin_section("TABLES");
    w(0, "TABLE")(2, "LTYPE")(0, "LTYPE")(2, "DASHED line type name")(49, "1")(49, "2")(0, "ENDTAB");
    w(0, "TABLE")(2, "LAYER")(0, "LAYER")(2, long_name)(6, "DASHED line type name")(0, "ENDTAB");
    w(0, "TABLE")(2, "STYLE")(0, "STYLE")(2, "a style of a long name")(3, "font file name.shx")(0, "ENDTAB");
    w(0, "TABLE")(2, "APPID")(0, "APPID")(2, "an application id name")(0, "ENDTAB").end_section();
    w.begin_section("BLOCKS");
    w(0, "BLOCK")(2, "inner block of a long name")(8, long_name)(0, "LINE")(8, long_name)(0, "ENDBLK");
    w(0, "BLOCK")(2, "outer block of a long name")(0, "INSERT")(2, "inner block of a long name");
    w(0, "INSERT")(2, "inner block of a long name")(0, "ENDBLK").end_section();
    w.begin_section("ENTITIES");
    w(0, "INSERT")(2, "outer block of a long name")(8, long_name);
    w(0, "POLYLINE")(8, long_name)(71, "2")(72, "1")(0, "VERTEX")(8, long_name)(0, "VERTEX")(0, "VERTEX")(0, "SEQEND");
    w(0, "POLYLINE")(0, "VERTEX")(10, "1")(0, "VERTEX")(10, "2")(0, "VERTEX")(0, "SEQEND");
    w(0, "LWPOLYLINE")(90, "3")(10, "1")(20, "1")(10, "2")(20, "2")(10, "3")(20, "3");
    w(0, "CIRCLE")(8, long_name)(0, "ARC")(2, "an arc name of some length")(0, "POINT")(0, "TEXT")(1, long_name);
    w.end_section().end_of_file();
    return w;
}

class MemoryExhaustion : public DxfTest {};

TEST_F(MemoryExhaustion, EveryFailedRequestFailsTheReadAndFreesAll)
{
    const DxfWriter w = everyRecord();
    const std::size_t live_before = sim::memory::counts().live_blocks;
    std::size_t failed_in_parse = 0;
    std::size_t failed_in_resolution = 0;
    for (std::size_t n = 1;; ++n) {
        const std::size_t requests_before = sim::memory::counts().requests;
        bool ok = false;
        bool threw = false;
        {
            Reader reader;
            sim::memory::fail_nth_request(n);
            try {
                ok = reader.read(w.bytes());
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            sim::memory::fail_nth_request(0);
        }
        EXPECT_EQ(sim::memory::counts().live_blocks, live_before) << "failure at request " << n;
        const bool hit = sim::memory::counts().requests - requests_before >= n;
        if (!hit) {
            EXPECT_TRUE(ok) << "no failure at request " << n;
            break;
        }
        EXPECT_FALSE(ok) << "failure at request " << n;
        (threw ? failed_in_resolution : failed_in_parse) += 1;
        ASSERT_LT(n, 10000u);
    }
    EXPECT_GT(failed_in_parse, 10u);
    EXPECT_GE(failed_in_resolution, 1u);
}

TEST_F(MemoryExhaustion, AReaderReadAgainHoldsOnlyTheLaterDrawing)
{
    // The entities live in the reader's arena beside any the caller adds;
    // a second read frees the first drawing, arena and all.
    const DxfWriter first = everyRecord();
    const DxfWriter second = entitiesDrawing([](DxfWriter& d) {
        d(0, "LINE")(8, "L")(10, 600000.5)(20, 6600000.5)(11, 600001.5)(21, 6600001.5);
    });
    const sim::memory::Counts before = sim::memory::counts();
    std::size_t fresh_bytes = 0;
    {
        Reader fresh;
        ASSERT_TRUE(fresh.read(second.bytes()));
        fresh_bytes = sim::memory::counts().live_bytes - before.live_bytes;
    }
    {
        Reader reader;
        ASSERT_TRUE(reader.read(first.bytes()));
        reader.entities.push_back(EntityPtr(makeEntity<Circle>().release()));
        ASSERT_TRUE(reader.read(second.bytes()));
        // The entity list keeps its room; the first drawing's arena (2 KB
        // and more) is gone.
        EXPECT_LT(sim::memory::counts().live_bytes - before.live_bytes, fresh_bytes + 512);
        ASSERT_EQ(reader.entities.size(), 1u);
        const Line& line = entityAt<Line>(reader.entities, 0);
        EXPECT_EQ(line.layerName, OptionalText("L"));
        EXPECT_EQ(line.x2, 600001.5);
        EXPECT_EQ(line.y1, 6600000.5);
        reader.entities.push_back(EntityPtr(makeEntity<Circle>().release()));
    }
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
}

} // namespace
} // namespace quorvik_test
