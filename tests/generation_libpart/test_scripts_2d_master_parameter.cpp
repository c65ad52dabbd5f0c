// The 2D, master and parameter scripts of a generated part.
#include "libpart_fixture.hpp"

#include <algorithm>

using namespace libpart_test;

namespace {

using lines = std::vector<std::string>;

const std::string S = "! ------------------------------------------------------------------------------";

// A count of 0 gives a model that has a mesh but no materials, which the scripts treat as having
// one material slot.
model materials_model(std::size_t count)
{
    model m;
    for (std::size_t i = 0; i < count; ++i) m.materials.push_back({.name = "M" + std::to_string(i)});
    m.meshes = {cube_mesh()};
    return m;
}

class PartScripts : public LibpartTest {
protected:
    // ASSERT_EQ returns from this helper only, not from the test that called it. The failure is
    // recorded, but the test goes on and reads whatever sections exist.
    void make(std::size_t materials, std::array<double, 6> box = default_box)
    {
        host_libpart_record part = named_part("Scripts");
        ASSERT_EQ(create(materials_model(materials), part, box), 0);
    }
};

TEST_F(PartScripts, TheMasterScriptGivesTheSizeAndTheLabels)
{
    make(1);
    // The whole section is compared, so order, tabs and empty lines count too. A, B and ZZYZX are
    // the size taken from default_box. With the values given here, the script's own nUiRows comes
    // to int((260 - 115) / 26) = 5.
    const lines expected = {
        "EPS = 0.0001",
        "A = 15.000000",
        "B = 30.000000",
        "ZZYZX = 7.500000",
        "",
        S, "! Definitions", S,
        "BUTTON_UI_START\t= 1500",
        "BUTTON_UI_UP\t= 1501",
        "BUTTON_UI_DOWN\t= 1502",
        "BUTTON_UI_END\t= 1503",
        "",
        "uiStartY\t\t= 115",
        "uiEndY\t\t\t= 260",
        "uiLineHeight\t= 26",
        "nUiRows\t\t\t= int((uiEndY-uiStartY)/uiLineHeight)",
        "nDefaultList\t= 2",
        "",
        "if not(nElem2D) then bShowText = 0",
        "",
        S, "! Localization", S,
        "dim\tstTextRot[3]",
        "\tstTextRot[1]\t= `Readable`",
        "\tstTextRot[2]\t= `Always Horizontal`",
        "\tstTextRot[3]\t= `Align with Symbol`",
    };
    EXPECT_EQ(section_lines(host_section_code::MasterScript), expected);
}

TEST_F(PartScripts, The2DScriptMovesTheProjectionToTheBox)
{
    // The move is the negated lower corner of the box, whose first two values are x and y. For 0.0
    // and -3.25 that gives -0.000000 and 3.250000, the negative zero keeping its sign.
    const struct {
        std::array<double, 6> box;
        std::string move;
    } cases[] = {
        {default_box, "ADD2 -10.000000, -20.000000"},
        {{0.0, -3.25, 0.0, 1.0, 1.0, 1.0}, "ADD2 -0.000000, 3.250000"},
    };
    for (const auto& c : cases) {
        reset_host();
        make(0, c.box);
        const lines script = section_lines(host_section_code::Script2D);
        ASSERT_EQ(script.size(), 61u);
        EXPECT_EQ(script[53], "") << c.move;
        EXPECT_EQ(script[54], c.move);
        const lines tail = {"DEL 1",
                            "pen qz_cont_pen",
                            "PROJECT2{3} 3, 270, 2 + 16 + 32 + 256 + 1024 + 2048, 8, 0",
                            "pen qz_fill_pen",
                            "fill qz_fill_type",
                            "PROJECT2{3} 3, 270, 3 + 16 + 32 + 256, 4, qz_back_pen"};
        EXPECT_EQ(lines(script.begin() + 55, script.end()), tail);
        const lines head = {"", S, "! General Settings", S, "unID = 1", "", S, "! Hotspots", S,
                            "hotspot2 0,\t\t0,\tunID \t: unID = unID + 1"};
        EXPECT_EQ(lines(script.begin(), script.begin() + 10), head);
    }
}

TEST_F(PartScripts, TheParameterScriptNamesOneMaterialParameterPerMaterial)
{
    // A model without materials has one material slot (the 3D script draws
    // its faces with mat_1).
    const struct {
        std::size_t materials;
        std::size_t slots;
        lines names;   // between the 3D heading's condition line and the empty line before bLockMat
    } cases[] = {
        {0, 1, {"dim matNames[1]", "\tmatNames[1]\t\t= \"mat_1\""}},
        {2, 2, {"dim matNames[2]", "\tmatNames[1]\t\t= \"mat_1\"", "\tmatNames[2]\t\t= \"mat_2\""}},
    };
    for (const auto& c : cases) {
        reset_host();
        make(c.materials);
        const lines script = section_lines(host_section_code::ParameterScript);
        // Each slot adds one line, its matNames entry, so the script has 184 lines for one slot
        // and 185 for two.
        EXPECT_EQ(script.size(), 183u + c.slots);
        EXPECT_EQ(script.front(), "lock \"A\", \"B\", \"ZZYZX\"");
        EXPECT_EQ(script.back(), "!if nsp > 0 then values \"item\" get (nsp)");

        const auto condition = std::find(script.begin(), script.end(), "! if GLOB_CONTEXT = 1 | GLOB_CONTEXT = 5 then");
        ASSERT_NE(condition, script.end());
        // names has one entry more than there are slots, because the "dim" line comes first. The
        // empty line and bLockMat are found from its size, so they move down as slots are added.
        EXPECT_EQ(lines(condition + 1, condition + 1 + static_cast<std::ptrdiff_t>(c.names.size())), c.names);
        EXPECT_EQ(*(condition + 1 + static_cast<std::ptrdiff_t>(c.names.size())), "");
        EXPECT_EQ(*(condition + 2 + static_cast<std::ptrdiff_t>(c.names.size())), "\tbLockMat = 0");

        const lines lock = {"", "\tif bLockMat | bUseInternalMaterial then", "\t\tfor i = 1 to vardim1(matNames)",
                            "\t\t\thideparameter\tmatNames[i]", "\t\t\tlock\t\t\tmatNames[i]", "\t\tnext i",
                            "\tendif"};
        const auto pen = std::find(script.begin(), script.end(), "\t\tparameters iPen3D = iPen3D, pen3D = pen3D");
        ASSERT_NE(pen, script.end());
        // The pen line occurs twice in the script. The search restarts after the first one, and
        // the + 2 steps over the second one and the line after it, to where the material lock
        // begins.
        const auto pen_end = std::find(pen + 1, script.end(), "\t\tparameters iPen3D = iPen3D, pen3D = pen3D") + 2;
        const auto end3d = std::find(pen_end, script.end(), "!endif");
        EXPECT_EQ(lines(pen_end, end3d), lock);
    }

    // Without material slots the writer leaves out the names and the lock.
    reset_host();
    // The writer is called directly because create() gives even a model without materials one
    // slot, so 0 cannot be reached through make().
    libpart_creator::instance().write_parameter_script(0);
    const lines none = section_lines(host_section_code::ParameterScript);
    // Compared with the 184 lines for one slot, the "dim" line, one name and the seven lines of
    // the lock are gone: 184 - 9 = 175.
    EXPECT_EQ(none.size(), 175u);
    EXPECT_EQ(std::count(none.begin(), none.end(), "\tif bLockMat | bUseInternalMaterial then"), 0);
}

TEST_F(PartScripts, ThePenCouplingsClampTheirIntegerCompanions)
{
    make(0);
    const lines script = section_lines(host_section_code::ParameterScript);
    // The text pen is held between 1 and 255, so 0 becomes 1 and 300 becomes 255, while the back
    // pen may also be -1. The rotation runs in reverse: 3 - i turns 1, 2, 3 into 2, 1, 0, the
    // order of the "values" line. Each line must occur exactly once, so a doubled coupling fails
    // as well.
    for (const char* line : {"\t\t\tiTextPen \t= min(max(iTextPen, 1), 255)", "\t\t\ttextPen\t\t= iTextPen",
                             "\t\tiBackPen\t= min(max(iBackPen, -1), 255)", "\t\tqz_back_pen\t= max(qz_back_pen, -1)",
                             "values \"typeTextRotation_m\" 2, 1, 0", "\t\t\ttypeTextRotation_m = 3 - i"})
        EXPECT_EQ(std::count(script.begin(), script.end(), line), 1) << line;
    EXPECT_EQ(std::count(script.begin(), script.end(), S), 8);
}

} // namespace
