// The base map "Alle data.dxf": balanced sections, tables and blocks, the
// end group, every entity kind the import draws, and the layer cases.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "package/package_writer.hpp"

namespace {

// The code stays text, so it is compared as "0" or "10" once its padding is gone; the value keeps
// its spaces.
struct Group {
    std::string code;
    std::string value;
};

// Takes off leading spaces only; a line of nothing but spaces becomes empty.
std::string trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// The drawing's groups; fails the test when the lines do not pair up.
std::vector<Group> groups_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final line feed adds no empty line: "  0\nEOF\n" gives two lines.
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        EXPECT_NE(lf, std::string::npos) << "last line without its end";
        // EXPECT_NE records the failure but goes on, so the loop has to stop itself; npos + 1 is 0
        // and would start the text over.
        if (lf == std::string::npos) break;
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    EXPECT_EQ(lines.size() % 2, 0u);
    std::vector<Group> groups;
    // The bound i + 1 leaves out an unpaired last line, whose odd count is reported above.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) groups.push_back(Group{trimmed(lines[i]), lines[i + 1]});
    return groups;
}

struct Entity {
    std::string kind;
    std::string section; // "BLOCKS" or "ENTITIES"
    // Without a value when the entity has no group 8, which is kept apart from a layer with an
    // empty name.
    std::optional<std::string> layer;
    std::string block;   // group 2 of an INSERT
};

struct Drawing {
    std::vector<std::string> sections;
    std::set<std::string> layers;
    std::set<std::string> blocks;
    std::vector<Entity> entities;
};

// Checks the brackets while it gathers what the drawing holds.
Drawing read_drawing(const std::vector<Group>& groups)
{
    Drawing d;
    // Both names double as state: empty means outside a section or a table.
    std::string section, table;
    bool in_block = false;
    bool in_layer_record = false;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        if (g.code == "0") {
            // A group 0 starts a new record, so the names that follow no longer belong to the
            // layer before it.
            in_layer_record = false;
            if (g.value == "SECTION") {
                EXPECT_TRUE(section.empty()) << "section inside " << section;
                EXPECT_EQ(groups[i + 1].code, "2");
                section = groups[i + 1].value;
                d.sections.push_back(section);
            } else if (g.value == "ENDSEC") {
                EXPECT_FALSE(section.empty()) << "ENDSEC without SECTION";
                EXPECT_TRUE(table.empty() && !in_block) << "section closed inside a table or block";
                section.clear();
            } else if (g.value == "TABLE") {
                EXPECT_EQ(section, "TABLES");
                EXPECT_TRUE(table.empty());
                table = groups[i + 1].value;
            } else if (g.value == "ENDTAB") {
                EXPECT_FALSE(table.empty()) << "ENDTAB without TABLE";
                table.clear();
            } else if (g.value == "BLOCK") {
                EXPECT_EQ(section, "BLOCKS");
                EXPECT_FALSE(in_block);
                in_block = true;
            } else if (g.value == "ENDBLK") {
                EXPECT_TRUE(in_block) << "ENDBLK without BLOCK";
                in_block = false;
            } else if (g.value == "EOF") {
                EXPECT_EQ(i + 1, groups.size()) << "groups after EOF";
                EXPECT_TRUE(section.empty()) << "EOF inside " << section;
            } else if (g.value == "LAYER" && table == "LAYER") {
                // The table's own name is also LAYER, but it comes as a group 2 before this flag
                // is set, so it is not taken for a layer.
                in_layer_record = true;
            } else if (section == "ENTITIES" || in_block) {
                // Comes last in the chain, so brackets such as ENDBLK are not counted as entities.
                // VERTEX and SEQEND do count as entities of their own, which the tests of the
                // kinds rely on.
                d.entities.push_back(Entity{g.value, section, std::nullopt, {}});
            }
        } else if (g.code == "2" && in_layer_record) {
            d.layers.insert(g.value);
        } else if (g.code == "2" && in_block && d.entities.empty()) {
            d.blocks.insert(g.value);
        } else if (g.code == "8" && !d.entities.empty() && (section == "ENTITIES" || in_block)) {
            // Goes to the entity whose group 0 came last; a group 8 met before the first entity is
            // passed over.
            d.entities.back().layer = g.value;
        } else if (g.code == "2" && !d.entities.empty() && d.entities.back().kind == "INSERT") {
            d.entities.back().block = g.value;
        }
    }
    return d;
}

// The members are initialised in the order of their declaration, each from the one before, so they
// must not be reordered. GoogleTest builds a new fixture for each test, so the checks made while
// reading run again every time.
class BaseMap : public ::testing::Test {
protected:
    const std::string text_ = qpkg::base_map_dxf(qpkg::make_scene(5, 16), "Kart Sentrum");
    const std::vector<Group> groups_ = groups_of(text_);
    const Drawing drawing_ = read_drawing(groups_);
};

TEST_F(BaseMap, HasItsFourSectionsBalancedAndEndsWithEof)
{
    EXPECT_EQ(drawing_.sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));
    // Stops the test here, because back() needs at least one group.
    ASSERT_FALSE(groups_.empty());
    EXPECT_EQ(groups_.back().code, "0");
    EXPECT_EQ(groups_.back().value, "EOF");
    // Eight characters: three for the padded code, three for EOF and two line feeds.
    EXPECT_EQ(text_.substr(text_.size() - 8), "  0\nEOF\n");
}

TEST_F(BaseMap, DrawsEveryEntityKindOfTheImport)
{
    std::map<std::string, int> kinds;
    // A kind that never occurs reads as 0 below, since operator[] adds it, and so fails by name.
    for (const Entity& e : drawing_.entities) ++kinds[e.kind];
    for (const char* kind : {"LINE", "LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND", "ARC", "CIRCLE", "TEXT", "INSERT"})
        EXPECT_GT(kinds[kind], 0) << kind;
    EXPECT_EQ(kinds["POLYLINE"], kinds["SEQEND"]);
    // One more than the 16 handed to make_scene in the fixture; the two change together.
    EXPECT_EQ(kinds["VERTEX"], 17) << "one vertex per terrain column on the road's centre line";
}

TEST_F(BaseMap, PutsEntitiesOnTableLayersOnDefaultAndOnNoLayer)
{
    int on_default = 0, without_layer = 0, in_block_without_layer = 0;
    for (const Entity& e : drawing_.entities) {
        if (!e.layer) {
            // The conditional picks one of the two counters, and the increment applies to that
            // one.
            ++(e.section == "BLOCKS" ? in_block_without_layer : without_layer);
            continue;
        }
        EXPECT_TRUE(drawing_.layers.count(*e.layer)) << e.kind << " on " << *e.layer << " not in the table";
        // The comparison adds 1 or 0. DEFAULT has passed the table check above like other layers.
        on_default += *e.layer == "DEFAULT";
    }
    EXPECT_GE(on_default, 2);
    EXPECT_GE(without_layer, 2);
    EXPECT_GE(in_block_without_layer, 1);
}

TEST_F(BaseMap, InsertsNameTheBlockItDefines)
{
    // A set, so this asks for one distinct block name, however often it was met.
    EXPECT_EQ(drawing_.blocks, std::set<std::string>{"TRE"});
    int inserts = 0;
    for (const Entity& e : drawing_.entities) {
        if (e.kind != "INSERT") continue;
        ++inserts;
        EXPECT_EQ(e.block, "TRE");
    }
    // The scene is made a second time, so the arguments must stay equal to the fixture's and the
    // tree count must repeat for them.
    EXPECT_EQ(inserts, static_cast<int>(qpkg::make_scene(5, 16).trees.size()));
}

TEST_F(BaseMap, CarriesTheProjectNameAndPlainDecimalNumbers)
{
    // The leading line feed makes the code a whole line, so the name is found only as the complete
    // value of a group 1.
    EXPECT_NE(text_.find("\n  1\nKart Sentrum\n"), std::string::npos);
    for (const Group& g : groups_) {
        // Text values are left out, since a name may hold the letter e, as "Kart Sentrum" does.
        if (g.code != "10" && g.code != "20" && g.code != "40") continue;
        EXPECT_EQ(g.value.find(','), std::string::npos) << g.value;
        EXPECT_EQ(g.value.find('e'), std::string::npos) << g.value;
    }
}

TEST(DxfWriter, WritesGroupsWithRightAlignedCodes)
{
    qpkg::DxfWriter out("\n", qpkg::DxfCodes::right_aligned);
    out.group(0, "SECTION");
    out.group(1001, 7);
    out.group(40, 2.5);
    out.group(20, -0.0);
    // Codes are padded to three characters and longer ones stay whole, as 1001 shows. Negative
    // zero loses its sign, and 2.5 gets no trailing zeros.
    EXPECT_EQ(out.result(), "  0\nSECTION\n1001\n7\n 40\n2.5\n 20\n0\n");
}

} // namespace
