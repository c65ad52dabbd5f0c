// Every script of a part made from a hostile model is one the host can read:
// no "nan" or "inf", every line with its end and its double quotes in pairs.
#include "libpart_fixture.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <regex>

using namespace libpart_test;

namespace {

using lines = std::vector<std::string>;

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_value = std::numeric_limits<float>::infinity();

// Two triangles of one material over a unit square, the first corner of the
// first triangle given; the second triangle stays valid.
mesh square_with_corner(vertex_3ds corner)
{
    mesh m;
    m.vertices = {corner, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    m.faces = {{0, 1, 2, 0, 0}, {4, 2, 3, 0, 0}};
    return m;
}

model one_material(material mat, mesh shape)
{
    model m;
    m.materials = {std::move(mat)};
    m.meshes = {std::move(shape)};
    return m;
}

material plain(std::string name = "M") { return material{.name = std::move(name)}; }

struct validity_case {
    const char* title;
    model source;
    int invalid_faces;
    lines expected;   // lines the 3D script holds, in this order (not necessarily adjacent)
};

std::vector<validity_case> cases()
{
    material texture_nan = plain("T");
    texture_nan.map_name = "T.JPG";
    texture_nan.u_scale = nan_value;
    texture_nan.v_scale = inf_value;
    texture_nan.angle = -nan_value;

    material shiny = plain("S");
    shiny.shininess_strength = inf_value;
    shiny.transparency = 0.5f;
    shiny.transparency_falloff = nan_value;

    material see_through = plain("X");
    see_through.transparency = inf_value;
    see_through.transparency_falloff = 1e38f;   // times -4 overflows

    mesh uv_nan = square_with_corner({0, 0, 0});
    uv_nan.tex_coords = {{nan_value, inf_value}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};

    model no_materials;
    no_materials.meshes = {square_with_corner({0, 0, 0})};

    return {
        {"a NaN coordinate", one_material(plain(), square_with_corner({nan_value, 0, 0})), 1,
         {"VERT 0.000000,0.000000,0.000000", "PGON 3,1,0,-1,2,3"}},
        // 1e36 is finite in the file, infinite once scaled by 1000.
        {"a huge coordinate", one_material(plain(), square_with_corner({1e36f, 0, 0})), 1,
         {"VERT 0.000000,0.000000,0.000000", "PGON 3,1,0,-1,2,3"}},
        {"an infinite coordinate", one_material(plain(), square_with_corner({0, -inf_value, 0})), 1, {}},
        {"NaN texture values", one_material(texture_nan, square_with_corner({0, 0, 0})), 0,
         {"\tDEFINE TEXTURE \"T0\" 1, 0.000000, 0.000000, 0, 0.000000"}},
        {"an infinite shininess and a NaN falloff", one_material(shiny, square_with_corner({0, 0, 0})), 0,
         {"\t\t0.000000, 0.000000, 0.000000, 0.500000,", "\t\t0.000000, 0.000000,"}},
        {"an infinite transparency and an overflowing falloff", one_material(see_through, square_with_corner({0, 0, 0})),
         0, {"\t\t0.000000, 0.000000, 0.000000, 0.000000,", "\t\t0.000000, 0.000000,"}},
        {"NaN texture coordinates", one_material(plain(), uv_nan), 0,
         {"TEVE 0.000000,0.000000,0.000000,0.000000,0.000000"}},
        // The name is cut so that the line keeps its closing quote and its end.
        {"a long material name", one_material(plain(std::string(1100, 'n')), square_with_corner({0, 0, 0})), 0,
         {"\tDEFINE MATERIAL \"" + std::string(255, 'n') + "0\" 20,",
          "\tuMat[1] = ind(MATERIAL, \"" + std::string(255, 'n') + "0\")"}},
        {"no materials", no_materials, 0, {"\tuMat[1] = mat_1", "material uMat[1]", "PGON 3,2,0,-4,5,6"}},
    };
}

bool holds_non_finite(const std::string& line)
{
    static const std::regex word(R"((^|[^A-Za-z_])-?(nan|inf)([^A-Za-z_]|$))", std::regex::icase);
    return std::regex_search(line, word);
}

// True when every expected line is found in the script, in that order.
bool in_order(const lines& script, const lines& expected)
{
    auto at = script.begin();
    for (const std::string& line : expected) {
        at = std::find(at, script.end(), line);
        if (at == script.end()) return false;
        ++at;
    }
    return true;
}

class ScriptValidity : public LibpartTest {};

TEST_F(ScriptValidity, HostileModelsGiveScriptsTheHostCanRead)
{
    for (const validity_case& c : cases()) {
        SCOPED_TRACE(c.title);
        reset_host();
        host_libpart_record part = named_part("Hostile");
        ASSERT_EQ(create(c.source, part), 0);
        const auto& sections = fake_host::host().libpart_sections;
        ASSERT_EQ(sections.size(), 4u);
        for (const fake_host::libpart_section& section : sections) {
            for (const std::string& write : section.writes) {
                EXPECT_TRUE(!write.empty() && write.back() == '\n') << "a line without its end: " << write;
                EXPECT_FALSE(holds_non_finite(write)) << write;
                EXPECT_EQ(std::count(write.begin(), write.end(), '"') % 2, 0) << "unpaired quotes: " << write;
            }
        }
        const lines script = section_lines(host_section_code::Script3D);
        EXPECT_TRUE(in_order(script, c.expected)) << ::testing::PrintToString(script);
        EXPECT_EQ(script.back(), "!! there were " + std::to_string(c.invalid_faces) + " invalid faces");
    }
}

} // namespace
