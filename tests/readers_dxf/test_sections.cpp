// The section loop and the HEADER, TABLES, BLOCKS and ENTITIES sections.
#include "dxf_test.hpp"

namespace quorvik_test {
namespace {

using SimpleDxf::Circle;
using SimpleDxf::Line;
using SimpleDxf::Reader;

class Sections : public DxfTest {};

TEST_F(Sections, HeaderReadsVersionAndPoints)
{
    DxfWriter w;
    w.begin_section("HEADER")(9, "$ACADVER")(1, "AC1015")(9, "$DWGCODEPAGE")(3, "ANSI_1252");
    w(9, "$INSBASE")(10, "1")(20, "2")(30, "3");
    // The $EXTMIN point has no group 30, so its z must stay 0 and not take the 3 of the point
    // before.
    w(9, "$EXTMIN")(10, "-5")(20, "-6")(10, "-7");   // a later 10 overwrites
    w(9, "$EXTMAX")(10, "50")(20, "60")(30, "70").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_TRUE(reader.header.has_value());
    const SimpleDxf::Header& h = *reader.header;
    EXPECT_EQ(textOf(h.version), "AC1015");
    EXPECT_EQ(h.insertionBase.x, 1.0);
    EXPECT_EQ(h.insertionBase.y, 2.0);
    EXPECT_EQ(h.insertionBase.z, 3.0);
    EXPECT_EQ(h.extentsMin.x, -7.0);
    EXPECT_EQ(h.extentsMin.y, -6.0);
    EXPECT_EQ(h.extentsMin.z, 0.0);
    EXPECT_EQ(h.extentsMax.z, 70.0);
}

// The value of the group after $ACADVER becomes the version, whatever its code. That same group
// must still start its own variable, or the 10 and 20 behind it would be lost.
TEST_F(Sections, VersionWithoutGroup1TakesTheNextVariablesName)
{
    DxfWriter w;
    w.begin_section("HEADER")(9, "$ACADVER")(9, "$INSBASE")(10, "4")(20, "5").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    EXPECT_EQ(textOf(reader.header->version), "$INSBASE");
    EXPECT_EQ(reader.header->insertionBase.x, 4.0);
    EXPECT_EQ(reader.header->insertionBase.y, 5.0);
}

TEST_F(Sections, HeaderWithoutVariablesHasNoVersion)
{
    DxfWriter w;
    w.begin_section("HEADER").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    // The section alone creates the header; the version inside it stays absent until a variable
    // supplies it.
    ASSERT_TRUE(reader.header.has_value());
    EXPECT_FALSE(reader.header->version.has_value());
}

TEST_F(Sections, SecondEntitiesSectionReplacesTheFirst)
{
    DxfWriter w;
    w.begin_section("ENTITIES")(0, "LINE")(0, "LINE").end_section();
    w.begin_section("ENTITIES")(0, "CIRCLE")(40, "3").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    // Appending would give three entities, so a count of one means that the two LINEs are gone.
    ASSERT_EQ(reader.entities.size(), 1u);
    EXPECT_EQ(entityAt<Circle>(reader.entities, 0).radius, 3.0);
}

TEST_F(Sections, SectionsAndTablesNotHandledPassWithoutEffect)
{
    // Each part that is passed over holds something that would show if it were read: an entity, a
    // layer record, or the word ENDSEC under code 1, which must not end the section.
    DxfWriter w;
    // Skipped to ENDSEC whatever the codes: the LINE inside makes nothing.
    w.begin_section("CLASSES")(0, "LINE")(8, "inside")(1, "ENDSEC");
    // An unknown section passes group by group at the top level.
    w.begin_section("ACDSDATA")(0, "X")(0, "ENDSEC");
    // The LAYER record stands in a VPORT table. What counts is the name of the table, so "hidden"
    // must not appear among the layers.
    w.begin_section("TABLES")(0, "TABLE")(2, "VPORT")(0, "LAYER")(2, "hidden")(0, "ENDTAB");
    w(0, "TABLE")(2, "UNKNOWN")(0, "ENDTAB");
    w(0, "TABLE")(2, "LAYER")(0, "LAYER")(2, "seen")(0, "ENDTAB").end_section();
    w.begin_section("OBJECTS")(0, "CIRCLE")(0, "ENDSEC");
    w.begin_section("ENTITIES")(0, "LINE")(8, "seen").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 1u);
    EXPECT_EQ(textOf(entityAt<Line>(reader.entities, 0).layerName), "seen");
    ASSERT_EQ(reader.tables.layers.size(), 1u);
    EXPECT_EQ(reader.tables.layers.begin()->first, "seen");
}

// The comment group between SECTION and its name is passed over; the name need not follow
// directly.
TEST_F(Sections, SectionNameIsTheNextGroupOfCode2)
{
    DxfWriter w;
    w(0, "SECTION")(999, "comment")(2, "ENTITIES")(0, "POINT")(10, "8").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    EXPECT_EQ(entityAt<SimpleDxf::Point>(reader.entities, 0).x, 8.0);
}

TEST_F(Sections, UnstoredKindInABlockLeavesTheBlockAlone)
{
    DxfWriter w;
    w.begin_section("BLOCKS")(0, "BLOCK")(8, "blockLayer")(2, "B")(70, "2")(10, "1")(20, "2")(30, "3");
    // These groups use the same codes as the block's own layer, name and base point. Given to the
    // block by mistake, they would rename it to "other" and move its base to 99.
    w(0, "HATCH")(8, "hatchLayer")(2, "other")(10, "99")(20, "99");
    // The group 8 after ENDBLK comes when the block is already closed and must not change its
    // layer.
    w(0, "LINE")(8, "lineLayer")(0, "ENDBLK")(8, "afterEnd").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.blocks.size(), 1u);
    const SimpleDxf::Block& block = reader.blocks.begin()->second;
    EXPECT_EQ(reader.blocks.begin()->first, "B");
    EXPECT_EQ(textOf(block.layerName), "blockLayer");
    EXPECT_EQ(textOf(block.name), "B");
    EXPECT_EQ(block.flags, 2);
    EXPECT_EQ(block.baseX, 1.0);
    EXPECT_EQ(block.baseY, 2.0);
    EXPECT_EQ(block.baseZ, 3.0);
    ASSERT_EQ(block.entities.size(), 1u);
    EXPECT_EQ(textOf(entityAt<Line>(block.entities, 0).layerName), "lineLayer");
}

TEST_F(Sections, UnstoredKindInEntitiesMakesNothingOfItsValues)
{
    DxfWriter w;
    // The values name known entity kinds, but under codes 8, 2 and 1. Only a group 0 starts an
    // entity, so the ARC is the only one made.
    w.begin_section("ENTITIES")(0, "HATCH")(8, "TEXT")(2, "LINE")(1, "CIRCLE")(0, "ARC")(40, "1").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 1u);
    EXPECT_EQ(entityAt<SimpleDxf::Arc>(reader.entities, 0).radius, 1.0);
}

TEST_F(Sections, BlocksByNameFirstOneStaysNamelessDropped)
{
    DxfWriter w;
    w.begin_section("BLOCKS");
    w(0, "BLOCK")(2, "b")(0, "LINE")(0, "ENDBLK");
    w(0, "BLOCK")(2, "a")(0, "CIRCLE")(0, "ENDBLK");
    w(0, "BLOCK")(2, "a")(0, "LINE")(0, "LINE")(0, "ENDBLK");   // duplicate: dropped
    w(0, "BLOCK")(0, "ARC")(0, "ENDBLK");                       // no name: dropped
    w(0, "BLOCK")(2, "B")(0, "ENDBLK");
    // Two bytes above 127, which would sort before "B" if they were compared as signed values.
    w(0, "BLOCK")(2, "\xC3\xA9")(0, "ENDBLK");
    w(0, "BLOCK")(2, "ab")(0, "ENDBLK");
    w.end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    std::vector<std::string> names;
    for (const auto& [name, block] : reader.blocks) names.emplace_back(name);
    // Byte order with bytes as unsigned values; a prefix first.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "ab", "b", "\xC3\xA9"}));
    // One entity, and a CIRCLE, means that the first "a" was kept; the dropped one has two LINEs.
    ASSERT_EQ(reader.blocks.find(std::string_view("a"))->second.entities.size(), 1u);
    EXPECT_NO_THROW(entityAt<Circle>(reader.blocks.find(std::string_view("a"))->second.entities, 0));
}

TEST_F(Sections, SecondBlocksSectionReplacesTheFirst)
{
    DxfWriter w;
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "old")(0, "ENDBLK").end_section();
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "new")(0, "ENDBLK").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    // The map is replaced as a whole: the names differ, so merging the two sections would leave
    // two blocks.
    ASSERT_EQ(reader.blocks.size(), 1u);
    EXPECT_EQ(reader.blocks.begin()->first, "new");
}

TEST_F(Sections, BytesAfterEofAreIgnored)
{
    DxfWriter w;
    // If the second section were read, it would replace the LINE with an empty list, and without
    // its ENDSEC the read would fail.
    w.begin_section("ENTITIES")(0, "LINE").end_section().end_of_file()(0, "SECTION")(2, "ENTITIES");
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    EXPECT_EQ(reader.entities.size(), 1u);
}

// Only ENDBLK closes a block, so ENDSEC and EOF are taken as groups inside it and the buffer ends
// first. The block is stored once it is closed, so the map stays empty.
TEST_F(Sections, BlockWithoutEndblkRunsToTheEndAndFails)
{
    DxfWriter w;
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "B")(0, "LINE").end_section().end_of_file();
    Reader reader;
    EXPECT_FALSE(reader.read(w.bytes()));
    EXPECT_TRUE(reader.blocks.empty());
}

TEST_F(Sections, ReadingAgainStartsFromAnEmptyDrawing)
{
    DxfWriter first;
    first.begin_section("BLOCKS")(0, "BLOCK")(2, "B")(0, "ENDBLK").end_section();
    first.begin_section("ENTITIES")(0, "INSERT")(2, "B").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(first.bytes()));
    DxfWriter second;
    // This drawing has no ENTITIES section that could replace the old list. The insert of the
    // first drawing is therefore gone only if read clears the entities itself.
    second.begin_section("BLOCKS")(0, "BLOCK")(2, "C")(0, "ENDBLK").end_section().end_of_file();
    ASSERT_TRUE(reader.read(second.bytes()));
    EXPECT_TRUE(reader.entities.empty());   // no insert left pointing at a freed block
    EXPECT_EQ(reader.blocks.size(), 1u);
}

} // namespace
} // namespace quorvik_test
