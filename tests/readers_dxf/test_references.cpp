// Reference resolution: inserts bound to blocks, layer records, cycles,
// shared blocks, and the errors that leave read.
#include "dxf_test.hpp"

#include <string>
#include <vector>

namespace quorvik_test {
namespace {

using namespace SimpleDxf;

class References : public DxfTest {};

// Reads `w`, expecting the reference error `text`.
void expectError(Reader& reader, const DxfWriter& w, std::string_view text)
{
    // `read` is expected to leave by throwing. If it returns, the failure is recorded but the test
    // goes on, so the caller's later checks still run. The caller owns `reader` and can look at
    // what it holds after the throw. An exception of another type is not caught here and ends the
    // test as a failure.
    try {
        reader.read(w.bytes());
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const ReaderError& error) {
        EXPECT_EQ(std::string_view(error.what()), text);
    }
}

// `name` must be a block of the drawing that was read, since the result of the lookup is
// dereferenced as it is. The returned reference is to the element in the reader's own container,
// so its address can be compared with `Insert::block` to show that an insert points at that very
// block and not at an equal one.
const Block& blockNamed(const Reader& reader, std::string_view name)
{
    return reader.blocks.find(name)->second;
}

TEST_F(References, InsertIsBoundToItsBlockAndEntitiesToTheirLayers)
{
    DxfWriter w;
    w.begin_section("TABLES")(0, "TABLE")(2, "LAYER")(0, "LAYER")(2, "walls")(0, "ENDTAB").end_section();
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "Door")(0, "LINE")(8, "walls")(0, "ENDBLK").end_section();
    w.begin_section("ENTITIES")(0, "INSERT")(2, "Door")(8, "walls")(0, "CIRCLE")(8, "none")(0, "ARC").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    const auto& insert = entityAt<Insert>(reader.entities, 0);
    EXPECT_EQ(insert.block, &blockNamed(reader, "Door"));
    // The table holds a single record, so the first one is "walls".
    const Layer* walls = &reader.tables.layers.begin()->second;
    EXPECT_EQ(insert.layer, walls);
    // Entities inside a block get their layer too, not only those of the ENTITIES section.
    EXPECT_EQ(insert.block->entities[0]->layer, walls);
    EXPECT_EQ(reader.entities[1]->layer, nullptr);   // no such layer record
    EXPECT_EQ(reader.entities[2]->layer, nullptr);   // no layer name
    // A top-level entity keeps state 0 even after it is resolved; entities inside blocks end at 2,
    // as SharedBlockIsEnteredOnce checks.
    EXPECT_EQ(reader.entities[0]->resolveState, 0u);
}

// Neighbouring entities mostly share a layer; each still gets the record of
// its own name, whatever its neighbours' names, and a reader read again
// binds to the later drawing's table only.
TEST_F(References, EveryEntityIsBoundToTheLayerOfItsOwnName)
{
    // The order matters: runs of one name, a return to an earlier name ("A", "B", "A"), a missing
    // name twice in a row, and "AB", which only begins like a present one. A binding carried over
    // wrongly from the entity before shows up at one of these steps.
    const std::vector<std::string> names = {"A", "A", "B", "A", "none", "none", "B", "B", "AB", "a", "A"};
    // Both drawings have the same eleven lines; only the layer records differ.
    const auto drawing = [&names](const std::vector<std::string>& layers) {
        DxfWriter w;
        w.begin_section("TABLES")(0, "TABLE")(2, "LAYER");
        for (const std::string& layer : layers) w(0, "LAYER")(2, layer);
        w(0, "ENDTAB").end_section();
        w.begin_section("ENTITIES");
        for (const std::string& name : names) w(0, "LINE")(8, name);
        w.end_section().end_of_file();
        return w;
    };
    // One reader serves both rounds. "A" has a record only in the first drawing and "none" only in
    // the second, so a result kept from the first read would fail in the second.
    Reader reader;
    for (const std::vector<std::string>& layers :
         {std::vector<std::string>{"A", "B"}, std::vector<std::string>{"B", "none"}}) {
        const DxfWriter w = drawing(layers);
        ASSERT_TRUE(reader.read(w.bytes()));
        ASSERT_EQ(reader.entities.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The expected layer comes from the reader's own table, so this checks that binding
            // agrees with a lookup by name, with null where the lookup finds nothing.
            const auto found = reader.tables.layers.find(std::string_view(names[i]));
            const Layer* expected = found != reader.tables.layers.end() ? &found->second : nullptr;
            EXPECT_EQ(reader.entities[i]->layer, expected) << "entity " << i << " of layer " << names[i];
        }
    }
}

TEST_F(References, DrawingsWithoutBlocksOrTablesResolve)
{
    DxfWriter w;
    // A layer name without a record leaves a null layer and is no error, unlike an insert whose
    // block is missing.
    w.begin_section("ENTITIES")(0, "LINE")(8, "L")(0, "CIRCLE").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    EXPECT_EQ(reader.entities[0]->layer, nullptr);
    EXPECT_TRUE(reader.entities[0]->is2D);
    EXPECT_TRUE(reader.entities[1]->is2D);
}

// `name` becomes part of the test's name, so it must be unique and made of characters GoogleTest
// accepts there. `blocks` may be null, which leaves the whole section out; `entities` is called
// unconditionally and must be set.
struct ErrorCase {
    const char* name;
    std::function<void(DxfWriter&)> blocks;     // groups of the BLOCKS section
    std::function<void(DxfWriter&)> entities;   // groups of the ENTITIES section
    const char* text;
};

class ReferenceErrors : public DxfCaseTest<ErrorCase> {};

TEST_P(ReferenceErrors, LeaveReadWithTheirText)
{
    const ErrorCase& c = GetParam();
    DxfWriter w;
    if (c.blocks) {
        w.begin_section("BLOCKS");
        c.blocks(w);
        w.end_section();
    }
    w.begin_section("ENTITIES");
    c.entities(w);
    w.end_section().end_of_file();
    Reader reader;
    expectError(reader, w, c.text);
}

void blockB(DxfWriter& w) { w(0, "BLOCK")(2, "B")(0, "LINE")(0, "ENDBLK"); }
// Leaves the ENTITIES section empty, so the expected error can come only from the blocks: they are
// resolved even when no entity inserts them.
void nothing(DxfWriter&) {}

INSTANTIATE_TEST_SUITE_P(Dxf, ReferenceErrors,
    ::testing::Values(
        ErrorCase{"MissingBlock", blockB, [](DxfWriter& w) { w(0, "INSERT")(2, "C"); }, "unknown reference"},
        ErrorCase{"LetterCaseCounts", blockB, [](DxfWriter& w) { w(0, "INSERT")(2, "b"); }, "unknown reference"},
        ErrorCase{"NoBlockName", blockB, [](DxfWriter& w) { w(0, "INSERT")(10, "1"); }, "unknown reference"},
        ErrorCase{"NoBlocksSection", nullptr, [](DxfWriter& w) { w(0, "INSERT")(2, "B"); }, "unknown reference"},
        ErrorCase{"MissingBlockInsideABlock",
                  [](DxfWriter& w) { w(0, "BLOCK")(2, "A")(0, "INSERT")(2, "Z")(0, "ENDBLK"); }, nothing,
                  "unknown reference"},
        ErrorCase{"BlockInsertsItself",
                  [](DxfWriter& w) { w(0, "BLOCK")(2, "A")(0, "LINE")(0, "INSERT")(2, "A")(0, "ENDBLK"); }, nothing,
                  "Circular references!"},
        ErrorCase{"TwoBlocksInsertEachOther",
                  [](DxfWriter& w) {
                      // "A" names "B" before "B" is defined. The expected text is the circular
                      // one, so names must be looked up only once all blocks are known; otherwise
                      // this would be an unknown reference.
                      w(0, "BLOCK")(2, "A")(0, "INSERT")(2, "B")(0, "ENDBLK");
                      w(0, "BLOCK")(2, "B")(0, "INSERT")(2, "A")(0, "ENDBLK");
                  },
                  nothing, "Circular references!"},
        ErrorCase{"CycleBelowAnAcyclicBlock",
                  [](DxfWriter& w) {
                      // The path is A, B, C, then B again: the cycle does not contain the block
                      // where the path starts.
                      w(0, "BLOCK")(2, "A")(0, "INSERT")(2, "B")(0, "ENDBLK");
                      w(0, "BLOCK")(2, "B")(0, "INSERT")(2, "C")(0, "ENDBLK");
                      w(0, "BLOCK")(2, "C")(0, "LINE")(0, "INSERT")(2, "B")(0, "ENDBLK");
                  },
                  [](DxfWriter& w) { w(0, "INSERT")(2, "A"); }, "Circular references!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(References, ErrorStopsResolutionWhereItStands)
{
    DxfWriter w;
    w.begin_section("TABLES")(0, "TABLE")(2, "LAYER")(0, "LAYER")(2, "L")(0, "ENDTAB").end_section();
    // All three entities name the existing layer "L", so a null layer afterwards means that
    // resolution did not get as far as binding it.
    w.begin_section("ENTITIES")(0, "LINE")(8, "L")(0, "INSERT")(2, "missing")(8, "L")(0, "CIRCLE")(8, "L");
    w.end_section().end_of_file();
    Reader reader;
    expectError(reader, w, "unknown reference");
    ASSERT_EQ(reader.entities.size(), 3u);
    EXPECT_NE(reader.entities[0]->layer, nullptr);
    EXPECT_TRUE(reader.entities[0]->is2D);
    // The insert's block is looked up before its layer is bound, so the failed lookup leaves both
    // null.
    EXPECT_EQ(reader.entities[1]->layer, nullptr);
    EXPECT_EQ(entityAt<Insert>(reader.entities, 1).block, nullptr);
    EXPECT_EQ(reader.entities[2]->layer, nullptr);
    // A resolved circle is flat, so both flags being false shows that this one was not reached.
    EXPECT_FALSE(reader.entities[2]->is2D);
    EXPECT_FALSE(reader.entities[2]->has3D);
}

TEST_F(References, SharedBlockIsEnteredOnce)
{
    DxfWriter w;
    w.begin_section("BLOCKS");
    // "B" is inserted twice by "A" and once more by "C". Meeting a block that is already finished
    // is not a cycle, and the later inserts must still be bound to it.
    w(0, "BLOCK")(2, "A")(0, "INSERT")(2, "B")(0, "INSERT")(2, "B")(0, "ENDBLK");
    w(0, "BLOCK")(2, "B")(0, "LINE")(0, "ENDBLK");
    w(0, "BLOCK")(2, "C")(0, "INSERT")(2, "A")(0, "INSERT")(2, "B")(0, "ENDBLK");
    w.end_section().begin_section("ENTITIES")(0, "INSERT")(2, "C")(0, "INSERT")(2, "A").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    const Block& a = blockNamed(reader, "A");
    const Block& b = blockNamed(reader, "B");
    EXPECT_EQ(b.entities[0]->resolveState, 2u);
    EXPECT_EQ(entityAt<Insert>(a.entities, 0).block, &b);
    EXPECT_EQ(entityAt<Insert>(a.entities, 1).block, &b);
    EXPECT_EQ(a.entities[1]->resolveState, 2u);
    EXPECT_EQ(entityAt<Insert>(reader.entities, 0).block, &blockNamed(reader, "C"));
}

TEST_F(References, InsertFlagsTakeThoseOfItsBlocksEntities)
{
    DxfWriter w;
    w.begin_section("BLOCKS");
    w(0, "BLOCK")(2, "Mixed")(0, "LINE")(0, "LINE")(31, "5")(0, "ENDBLK");
    w(0, "BLOCK")(2, "Empty")(0, "ENDBLK");
    w(0, "BLOCK")(2, "Flat")(0, "CIRCLE")(0, "ENDBLK");
    w(0, "BLOCK")(2, "Outer")(0, "INSERT")(2, "Flat")(0, "ENDBLK");
    w.end_section().begin_section("ENTITIES");
    w(0, "INSERT")(2, "Mixed")(0, "INSERT")(2, "Empty")(0, "INSERT")(2, "Outer").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    const auto& mixed = entityAt<Insert>(reader.entities, 0);
    // The order in these arrays is: some entity flat, some 3D, all flat, all 3D.
    EXPECT_EQ((std::array{mixed.is2D, mixed.has3D, mixed.all2D, mixed.all3D}),
              (std::array{true, true, false, false}));
    const auto& empty = entityAt<Insert>(reader.entities, 1);
    // With no entities, "some" is false and "all" is true, for flat and 3D alike.
    EXPECT_EQ((std::array{empty.is2D, empty.has3D, empty.all2D, empty.all3D}),
              (std::array{false, false, true, true}));
    const auto& outer = entityAt<Insert>(reader.entities, 2);
    EXPECT_EQ((std::array{outer.is2D, outer.has3D, outer.all2D, outer.all3D}),
              (std::array{true, false, true, false}));
}

// A chain of blocks, each inserting the next, deeper than any call stack.
DxfWriter chain(int depth, bool close_the_cycle)
{
    // With a depth of 3, B0 inserts B1 and B1 inserts B2; B2 then holds either a 3D line or an
    // insert of B0. `depth` must be at least 1, or the insert in ENTITIES would name a block that
    // does not exist.
    DxfWriter w;
    w.begin_section("BLOCKS");
    for (int i = 0; i < depth; ++i) {
        w(0, "BLOCK")(2, "B" + std::to_string(i));
        if (i + 1 < depth)
            w(0, "INSERT")(2, "B" + std::to_string(i + 1));
        else if (close_the_cycle)
            w(0, "INSERT")(2, "B0");
        else
            w(0, "LINE")(31, "1");
        w(0, "ENDBLK");
    }
    w.end_section().begin_section("ENTITIES")(0, "INSERT")(2, "B0").end_section().end_of_file();
    return w;
}

TEST_F(References, DeepNestingDoesNotExhaustTheStack)
{
    // Resolution that recursed once per level would need 200000 nested calls.
    constexpr int depth = 200000;
    {
        Reader reader;
        ASSERT_TRUE(reader.read(chain(depth, false).bytes()));
        const auto& top = entityAt<Insert>(reader.entities, 0);
        // The only 3D line lies in the last block, so its flag has to pass up through every level:
        // a block's entities must be finished before the insert that refers to it takes its flags.
        EXPECT_TRUE(top.has3D);
        EXPECT_TRUE(top.all3D);
    }
    Reader cyclic;
    expectError(cyclic, chain(depth, true), "Circular references!");
}

} // namespace
} // namespace quorvik_test
