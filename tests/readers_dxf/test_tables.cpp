// The LTYPE, LAYER, STYLE and APPID tables.
#include "dxf_test.hpp"

namespace quorvik_test {
namespace {

using namespace SimpleDxf;

class Tables : public DxfTest {};

// Writes the head of a table and returns the writer, so a test chains the first record's groups
// straight on. The caller must still write the closing ENDTAB.
DxfWriter& table(DxfWriter& w, std::string_view name, std::string_view max)
{
    return w(0, "TABLE")(2, name)(70, max);
}

// The declared maxima 1 to 4 differ per table, so a value stored in the wrong table shows. They
// need not match the records that follow: LAYER declares 2 and holds one.
TEST_F(Tables, EveryRecordReadsItsFields)
{
    DxfWriter w;
    w.begin_section("TABLES");
    table(w, "LTYPE", "1")(0, "LTYPE")(2, "DASHED")(70, "64")(3, "Dashed __ __")(72, "65")(73, "2")(40, "0.75");
    // Repeated 49 groups add up in file order, and the sign of -0.25 must survive.
    w(49, "0.5")(49, "-0.25")(0, "ENDTAB");
    table(w, "LAYER", "2")(0, "LAYER")(2, "walls")(70, "1")(62, "-7")(6, "DASHED")(0, "ENDTAB");
    table(w, "STYLE", "3")(0, "STYLE")(2, "Standard")(70, "4")(40, "2.5")(41, "0.8")(50, "15")(71, "2")(42, "3.5");
    w(3, "txt.shx")(4, "big.shx")(0, "ENDTAB");
    table(w, "APPID", "4")(0, "APPID")(2, "APP")(70, "8")(0, "ENDTAB");
    w.end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    // The qualifier is needed because plain Tables names the fixture inside a test body.
    const SimpleDxf::Tables& t = reader.tables;
    EXPECT_EQ((std::array{t.lineTypesMax, t.layersMax, t.textStylesMax, t.appIdsMax}), (std::array{1, 2, 3, 4}));

    const LineType& dashed = t.lineTypes.at(QZ::HostString("DASHED"));
    EXPECT_EQ(dashed.flags, 64);
    EXPECT_EQ(textOf(dashed.description), "Dashed __ __");
    EXPECT_EQ(dashed.alignment, 65);
    EXPECT_EQ(dashed.dashCount, 2);
    EXPECT_EQ(dashed.totalLength, 0.75);
    EXPECT_EQ(std::vector<double>(dashed.dashLengths.begin(), dashed.dashLengths.end()),
              (std::vector<double>{0.5, -0.25}));

    const Layer& walls = t.layers.at(QZ::HostString("walls"));
    EXPECT_EQ(walls.flags, 1);
    EXPECT_EQ(walls.colour, -7);
    EXPECT_EQ(textOf(walls.lineTypeName), "DASHED");

    const TextStyle& style = t.textStyles.at(QZ::HostString("Standard"));
    // Exact comparison: 0.8 has no exact binary form, so the reader must arrive at the same double
    // as the literal.
    EXPECT_EQ((std::array{style.height, style.widthFactor, style.obliqueAngle, style.lastHeight}),
              (std::array{2.5, 0.8, 15.0, 3.5}));
    EXPECT_EQ(style.flags, 4);
    EXPECT_EQ(style.generationFlags, 2);
    EXPECT_EQ(textOf(style.fontFile), "txt.shx");
    EXPECT_EQ(textOf(style.bigFontFile), "big.shx");

    EXPECT_EQ(t.appIds.at(QZ::HostString("APP")).flags, 8);
}

// Four records leave two layers. The second "L" does not overwrite colour 1, the record with
// colour 3 has no name to be stored under, and "l" is a key of its own because names are
// case-sensitive.
TEST_F(Tables, FirstRecordOfANameStaysAndNamelessRecordsAreDropped)
{
    DxfWriter w;
    w.begin_section("TABLES");
    table(w, "LAYER", "3")(0, "LAYER")(2, "L")(62, "1")(0, "LAYER")(2, "L")(62, "2")(0, "LAYER")(62, "3");
    w(0, "LAYER")(2, "l")(62, "4")(0, "ENDTAB").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.tables.layers.size(), 2u);
    EXPECT_EQ(reader.tables.layers.at(QZ::HostString("L")).colour, 1);
    EXPECT_EQ(reader.tables.layers.at(QZ::HostString("l")).colour, 4);
}

// STYLE and APPID come before both LAYER tables, so a LAYER table that cleared more than its own
// map would lose them.
TEST_F(Tables, EachTableEmptiesOnlyItsOwnMap)
{
    DxfWriter w;
    w.begin_section("TABLES");
    table(w, "STYLE", "1")(0, "STYLE")(2, "S")(0, "ENDTAB");
    table(w, "APPID", "1")(0, "APPID")(2, "A")(0, "ENDTAB");
    table(w, "LAYER", "1")(0, "LAYER")(2, "first")(0, "ENDTAB");
    table(w, "LAYER", "1")(0, "LAYER")(2, "second")(0, "ENDTAB");   // replaces the layers only
    w.end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    EXPECT_EQ(reader.tables.textStyles.size(), 1u);
    EXPECT_EQ(reader.tables.appIds.size(), 1u);
    ASSERT_EQ(reader.tables.layers.size(), 1u);
    // Reading begin() relies on the size assertion above, which ends the test on an empty map.
    EXPECT_EQ(reader.tables.layers.begin()->first, "second");
}

// A new section resets more than a new table does: the styles go although the second section has
// no STYLE table, and their maximum falls from 1 back to 0.
TEST_F(Tables, SecondTablesSectionReplacesTheFirst)
{
    DxfWriter w;
    w.begin_section("TABLES");
    table(w, "STYLE", "1")(0, "STYLE")(2, "S")(0, "ENDTAB").end_section();
    w.begin_section("TABLES");
    table(w, "LAYER", "1")(0, "LAYER")(2, "L")(0, "ENDTAB").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    EXPECT_TRUE(reader.tables.textStyles.empty());
    EXPECT_EQ(reader.tables.textStylesMax, 0);
    EXPECT_EQ(reader.tables.layers.size(), 1u);
}

TEST_F(Tables, TableWithoutEndtabRunsToTheEndAndFails)
{
    DxfWriter w;
    w.begin_section("TABLES");
    // Neither the end of the section nor the end of the file stands in for the omitted ENDTAB, so
    // the whole read has to report failure.
    table(w, "LAYER", "1")(0, "LAYER")(2, "L").end_section().end_of_file();
    Reader reader;
    EXPECT_FALSE(reader.read(w.bytes()));
}

} // namespace
} // namespace quorvik_test
