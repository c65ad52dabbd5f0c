// Memory exhaustion at every request of a read: the read fails (or, while
// resolving, throws std::bad_alloc), and the drawing is freed whole.
#include "dxf_test.hpp"

#include <new>
#include <string>
#include <utility>

namespace quorvik_test {
namespace {

using namespace SimpleDxf;

// Makes host memory requests fail one after another during DXF reads, and measures what a reader
// still holds afterwards. A drawing with many kinds of record drives the failure loop, while large
// commented drawings show that the input is released. Both run for the copying and the consuming
// form of read, chosen by the test parameter. The last test reads twice with one reader. The
// checks compare counters taken before and after, so the place where a snapshot is taken decides
// which allocations it covers.
DxfWriter everyRecord()
{
    // Names beyond the short-string buffer need storage of their own, which gives the loop more
    // requests to fail.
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
    // The drawing inserts the outer block, which inserts the inner one twice, so resolving has
    // nested and repeated references to follow.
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

using HostBytes = QZ::HostVector<std::uint8_t>;

HostBytes hostBytesOf(const DxfWriter& w)
{
    return HostBytes(w.bytes().begin(), w.bytes().end());
}

// The two forms of read: the bytes copied, or handed over.
enum class Input { copied, handedOver };

// Only the consuming form touches `handed`; the copying form reads from the writer and leaves it
// as it was.
bool readAs(Input input, Reader& reader, const DxfWriter& w, HostBytes& handed)
{
    return input == Input::copied ? reader.read(w.bytes()) : reader.read(std::move(handed));
}

class MemoryExhaustion : public DxfTest {};
class EitherRead : public DxfTest, public ::testing::WithParamInterface<Input> {};

INSTANTIATE_TEST_SUITE_P(Dxf, EitherRead, ::testing::Values(Input::copied, Input::handedOver),
                         [](const ::testing::TestParamInfo<Input>& info) {
                             return std::string(info.param == Input::copied ? "Copied" : "HandedOver");
                         });

TEST_P(EitherRead, EveryFailedRequestFailsTheReadAndFreesAll)
{
    const DxfWriter w = everyRecord();
    // Taken once the writer exists, so its own storage is not mistaken for a leak.
    const std::size_t live_before = sim::memory::counts().live_blocks;
    std::size_t failed_in_parse = 0;
    std::size_t failed_in_resolution = 0;
    // Moves the failure one request further each round until a read finishes without reaching it,
    // so no request count has to be written down here.
    for (std::size_t n = 1;; ++n) {
        bool ok = false;
        bool threw = false;
        std::size_t requests_before = 0;
        {
            // The input is built before the request count is read and the failure armed, so only
            // requests of the read itself are numbered. The inner scope destroys reader and input
            // before live blocks are compared.
            HostBytes handed = GetParam() == Input::handedOver ? hostBytesOf(w) : HostBytes();
            Reader reader;
            requests_before = sim::memory::counts().requests;
            sim::memory::fail_nth_request(n);
            try {
                ok = readAs(GetParam(), reader, w, handed);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            // Resets the injection before anything outside the read can run into it, since the
            // last round never reaches its request.
            sim::memory::fail_nth_request(0);
        }
        EXPECT_EQ(sim::memory::counts().live_blocks, live_before) << "failure at request " << n;
        // Tells whether request n was reached. If a full read makes 40 requests, n = 40 gives 40
        // >= 40, a hit; n = 41 gives 40 >= 41, no hit, and that read must succeed.
        const bool hit = sim::memory::counts().requests - requests_before >= n;
        if (!hit) {
            EXPECT_TRUE(ok) << "no failure at request " << n;
            break;
        }
        EXPECT_FALSE(ok) << "failure at request " << n;
        (threw ? failed_in_resolution : failed_in_parse) += 1;
        // Ends the test if the loop never gets past the last request.
        ASSERT_LT(n, 10000u);
    }
    // Both ways of failing must have occurred, or the loop would have proved nothing about one of
    // them.
    EXPECT_GT(failed_in_parse, 10u);
    EXPECT_GE(failed_in_resolution, 1u);
}

// A drawing of `lines` LINEs at map coordinates, each after a long comment,
// cut short (no "0"/"EOF") or whole.
DxfWriter commentedLines(int lines, bool whole)
{
    // The comments make the input far larger than the records read from it, so input kept alive
    // would break the limits checked later.
    const std::string comment(400, 'c');
    DxfWriter w;
    w.begin_section("ENTITIES");
    for (int i = 0; i < lines; ++i)
        w(999, comment)(0, "LINE")(8, "L")(10, 600000.0 + i)
            (20, 6600000.5)(11, 600000.0 + i)(21, 6600001.5);
    // Without the closing groups, the last LINE is not followed by a group 0, and the reader does
    // not keep it.
    if (whole) w.end_section().end_of_file();
    return w;
}

TEST_P(EitherRead, TheInputIsFreedOnceItsGroupsAreRead)
{
    // Whatever the outcome, only the records stay: the same for either form
    // of read, and growing with the lines, not with the comments' bytes.
    for (const bool whole : {true, false}) {
        for (const int lines : {500, 2000}) {
            const DxfWriter w = commentedLines(lines, whole);
            HostBytes handed = hostBytesOf(w);
            // Bytes handed over become the reader's.
            const std::size_t given = GetParam() == Input::handedOver ? handed.size() : 0;
            const sim::memory::Counts before = sim::memory::counts();
            Reader reader;
            EXPECT_EQ(readAs(GetParam(), reader, w, handed), whole);
            // Bytes handed over are in the earlier snapshot but are freed by the read, so they are
            // added back. With 1000 bytes live before, 300 of them handed over, and 900 after, the
            // reader keeps 900 + 300 - 1000 = 200.
            const std::size_t kept = sim::memory::counts().live_bytes + given - before.live_bytes;
            // A cut drawing of 500 lines fails to read, yet leaves 499 entities in the reader.
            ASSERT_EQ(reader.entities.size(), static_cast<std::size_t>(whole ? lines : lines - 1));
            const Line& last = entityAt<Line>(reader.entities, reader.entities.size() - 1);
            EXPECT_EQ(last.x2, 600000.0 + static_cast<double>(reader.entities.size() - 1));
            EXPECT_EQ(last.y2, 6600001.5);
            const std::size_t records = reader.entities.size() * (sizeof(Line) + sizeof(EntityPtr));
            // Twice the size of the records leaves room for spare capacity, and 4096 bytes cover
            // fixed costs.
            EXPECT_LE(kept, 2 * records + 4096) << lines << " lines, input " << w.bytes().size() << " bytes";
            EXPECT_LT(kept, w.bytes().size()) << lines << " lines";
            if (GetParam() == Input::handedOver) {
                EXPECT_TRUE(handed.empty());
            }
        }
    }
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
        // Measures what the second drawing costs a new reader, as the baseline for the reused one.
        Reader fresh;
        ASSERT_TRUE(fresh.read(second.bytes()));
        fresh_bytes = sim::memory::counts().live_bytes - before.live_bytes;
    }
    {
        Reader reader;
        ASSERT_TRUE(reader.read(first.bytes()));
        // This entity is allocated apart from the reader's arena, so the next read has to free
        // both kinds.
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
        // Leaves a mixed list for the destructor, whose work the block count below checks.
        reader.entities.push_back(EntityPtr(makeEntity<Circle>().release()));
    }
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
}

} // namespace
} // namespace quorvik_test
