// The 3D script up to its geometry: opening lines, textures, materials and
// the uMat list.
#include "libpart_fixture.hpp"

using namespace libpart_test;

namespace {

using lines = std::vector<std::string>;

const std::string S = "! ------------------------------------------------------------------------------";

// The material manager between "if bUseInternalMaterial then" and "endif".
lines manager(const lines& script) { return lines_between(script, "if bUseInternalMaterial then", "endif"); }

// The class adds nothing to LibpartTest; it gives these tests a suite name of their own.
class Script3dMaterials : public LibpartTest {};

TEST_F(Script3dMaterials, OpeningLinesAndAModelWithoutMaterials)
{
    model m;
    m.meshes.push_back(cube_mesh());
    // The start value 99 differs from the expected result, so the check fails if script_3d leaves
    // the count unwritten.
    std::uint32_t count = 99;
    const lines script = script_3d(m, &count);
    EXPECT_EQ(count, 1u) << "one material slot, so that the faces show";

    const lines opening = {
        S, "! General Settings", S, "if not(bShow3D) then end", "unID = 1", "pen pen3D",
        "if not(qz_shadow) then shadow off", "", "", S, "! Hotspots", S,
        "hotspot\t0,\t0, 0,\tunID\t: unID = unID + 1", "hotspot\tA,\t0, 0,\tunID\t: unID = unID + 1",
        "hotspot\tA,\tB, 0,\tunID\t: unID = unID + 1", "hotspot\t0,\tB, 0,\tunID\t: unID = unID + 1", "",
        "hotspot\t0,\t0, ZZYZX,\tunID\t: unID = unID + 1", "hotspot\tA,\t0, ZZYZX,\tunID\t: unID = unID + 1",
        "hotspot\tA,\tB, ZZYZX,\tunID\t: unID = unID + 1", "hotspot\t0,\tB, ZZYZX,\tunID\t: unID = unID + 1", "", "",
        S, "! Material Manager", S, "dim uMat[]", "if bUseInternalMaterial then",
        // without materials: one empty line, and the one slot takes the
        // part's material parameter either way
        "", "\tuMat[1] = mat_1", "else", "\tuMat[1] = mat_1", "endif", "", "", S, "! 3D Datas", S,
    };
    // Only the start of the script is compared, since the geometry follows it. The size check has
    // to come first, because the range below would otherwise run past the end of a short script.
    ASSERT_GE(script.size(), opening.size());
    EXPECT_EQ(lines(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(opening.size())), opening);
    EXPECT_TRUE(fake_host::host().libpart_sections.at(0).ended);
}

TEST_F(Script3dMaterials, MaterialDefinitionsClampAndWidenTheirValues)
{
    model m;
    material roof;
    roof.name = "Roof";
    // Values outside 0 to 1 show where clamping applies. The colour line is clamped to 1, 0, 0.5,
    // but the mean on the next line comes from the raw values: (1.5 - 0.2 + 0.5) / 3 = 0.6. The
    // specular mean is likewise 2.25 / 3 = 0.75, and the transparency of 1.5 is written as it is.
    roof.ambient = {1.5f, -0.2f, 0.5f};
    roof.diffuse = {0.2f, 0.1f, 0.1f};
    roof.specular = {0.25f, 2.0f, 0.0f};
    roof.shininess_strength = 0.25f;
    roof.transparency = 1.5f;
    roof.transparency_falloff = 0.5f;
    roof.self_illum = true;
    material wall;
    wall.name = "Wall";
    wall.ambient = {0.2f, 0.1f, 0.1f};
    wall.transparency = 0.0f;
    // Both materials have a falloff of 0.5. It becomes 0.5 * -4 = -2 for the roof, but 0 for the
    // wall, whose transparency is 0.
    wall.transparency_falloff = 0.5f;
    m.materials = {roof, wall};
    std::uint32_t count = 0;
    const lines script = script_3d(m, &count);
    EXPECT_EQ(count, 2u);

    // The block holds the opening "if" line but not the "endif". Material names end in the 0-based
    // index while the uMat slots count from 1, so "Roof0" belongs to uMat[1]. The slots are filled
    // from the last to the first in both branches. Shininess 0.25 is written as 25, and self_illum
    // decides between 0.7 with 30 and zeros.
    const lines expected = {
        "if bUseInternalMaterial then",
        "",
        "\tDEFINE MATERIAL \"Roof0\" 20,",
        "\t\t1.000000, 0.000000, 0.500000,",
        "\t\t0.600000, 0.133333, 0.750000, 1.500000,",
        "\t\t25.000000, -2.000000,",
        "\t\t0.250000, 1.000000, 0.000000,",
        "\t\t0.700000, 0.700000, 0.700000,",
        "\t\t30.000000,",
        "\t\t0, 1,",
        "\t\t0",
        "",
        "\tDEFINE MATERIAL \"Wall1\" 20,",
        "\t\t0.200000, 0.100000, 0.100000,",
        "\t\t0.133333, 0.000000, 0.000000, 0.000000,",
        "\t\t0.000000, 0.000000,",
        "\t\t0.000000, 0.000000, 0.000000,",
        "\t\t0.000000, 0.000000, 0.000000,",
        "\t\t0.000000,",
        "\t\t0, 1,",
        "\t\t0",
        "",
        "\tuMat[2] = ind(MATERIAL, \"Wall1\")",
        "\tuMat[1] = ind(MATERIAL, \"Roof0\")",
        "else",
        "\tuMat[2] = mat_2",
        "\tuMat[1] = mat_1",
    };
    EXPECT_EQ(manager(script), expected);
}

TEST_F(Script3dMaterials, TextureNumbersFollowTheTexturedMaterialsOnly)
{
    // Two counters run side by side: the suffix of a texture name is the index of its material,
    // while the number after the name counts textured materials only. With maps "", "A.JPG",
    // "B.PNG" the textures are therefore "A1" with number 1 and "B2" with number 2. The last case
    // shows that a name too short for an extension leaves just the suffix.
    const struct {
        const char* title;
        std::vector<std::string> maps;   // per material, empty for none
        lines textures;
        std::vector<std::string> references;   // line 9 of each definition
    } cases[] = {
        {"only the second textured",
         {"", "BRICK.JPG", ""},
         {"\tDEFINE TEXTURE \"BRICK1\" 1, 2.000000, 3.000000, 0, 0.500000"},
         {"\t\t0", "\t\tIND(TEXTURE, \"BRICK1\")", "\t\t0"}},
        {"two textured after one without",
         {"", "A.JPG", "B.PNG"},
         {"\tDEFINE TEXTURE \"A1\" 1, 2.000000, 3.000000, 0, 0.500000",
          "\tDEFINE TEXTURE \"B2\" 2, 2.000000, 3.000000, 0, 0.500000"},
         {"\t\t0", "\t\tIND(TEXTURE, \"A1\")", "\t\tIND(TEXTURE, \"B2\")"}},
        {"all textured",
         {"X.JPG", "Y.JPG", "Z.JPG"},
         {"\tDEFINE TEXTURE \"X0\" 1, 2.000000, 3.000000, 0, 0.500000",
          "\tDEFINE TEXTURE \"Y1\" 2, 2.000000, 3.000000, 0, 0.500000",
          "\tDEFINE TEXTURE \"Z2\" 3, 2.000000, 3.000000, 0, 0.500000"},
         {"\t\tIND(TEXTURE, \"X0\")", "\t\tIND(TEXTURE, \"Y1\")", "\t\tIND(TEXTURE, \"Z2\")"}},
        {"a map name shorter than its extension",
         {"AB"},
         {"\tDEFINE TEXTURE \"0\" 1, 2.000000, 3.000000, 0, 0.500000"},
         {"\t\tIND(TEXTURE, \"0\")"}},
    };
    for (const auto& c : cases) {
        reset_host();
        model m;
        for (std::size_t i = 0; i < c.maps.size(); ++i) {
            material mat;
            mat.name = "";
            mat.map_name = c.maps[i];
            // The three values differ from each other, so a swap of the two scales or the angle
            // would show in the texture line.
            mat.u_scale = 2.0f;
            mat.v_scale = 3.0f;
            mat.angle = 0.5f;
            m.materials.push_back(mat);
        }
        const lines block = manager(script_3d(m));
        // The block starts with its "if" line, so the textures begin at index 1. This check keeps
        // the range below within the block.
        ASSERT_GT(block.size(), c.textures.size()) << c.title;
        EXPECT_EQ(lines(block.begin() + 1, block.begin() + 1 + static_cast<std::ptrdiff_t>(c.textures.size())),
                  c.textures)
            << c.title;
        EXPECT_EQ(block[1 + c.textures.size()], "") << c.title;
        // The "if" line, the textures and one empty line come before the first definition. A
        // definition takes nine lines and an empty one, hence the step of 10, and its ninth line
        // is at offset 8. With one texture the definitions start at 3, and the references are at
        // 11, 21 and 31.
        const std::size_t definitions = 2 + c.textures.size();
        for (std::size_t i = 0; i < c.references.size(); ++i)
            EXPECT_EQ(block.at(definitions + 10 * i + 8), c.references[i]) << c.title << " material " << i;
    }
}

TEST_F(Script3dMaterials, QuotesAndLineBreaksLeaveTheNames)
{
    model m;
    material mat;
    // Quotes, carriage return and line feed are removed without a space in their place, so the two
    // words join to "redroof". A quote left in would end the string early in the script, and a
    // line break would split the line.
    mat.name = "Big \"red\"\r\nroof";
    mat.map_name = "\"tile\".JPG";
    m.materials = {mat};
    const lines block = manager(script_3d(m));
    // The definition and the ind() call must hold the same cleaned name, or the reference would
    // not match what was defined. The lines are searched for one by one, so their order is not
    // tested here.
    const lines expected_named = {
        "\tDEFINE TEXTURE \"tile0\" 1, 0.000000, 0.000000, 0, 0.000000",
        "\tDEFINE MATERIAL \"Big redroof0\" 20,",
        "\t\tIND(TEXTURE, \"tile0\")",
        "\tuMat[1] = ind(MATERIAL, \"Big redroof0\")",
    };
    for (const std::string& line : expected_named)
        EXPECT_NE(std::find(block.begin(), block.end(), line), block.end()) << line;
}

} // namespace
