// The 3D script up to its geometry: opening lines and hotspots, the reading
// of the model, its textures and materials, and the list uMat through which
// the part draws with either those materials or its material parameters.
#include "generation/libpart_creator.hpp"

#include "support/errors.hpp"
#include "support/file_reading.hpp"
#include "generation/script_section.hpp"
#include "readers/3ds/reader_3ds.hpp"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::string_view S = script_rule_line;

constexpr std::string_view opening_lines[] = {
    S,
    "! General Settings",
    S,
    "if not(bShow3D) then end",
    "unID = 1",
    "pen pen3D",
    "if not(qz_shadow) then shadow off",
    "",
    "",
    S,
    "! Hotspots",
    S,
    "hotspot\t0,\t0, 0,\tunID\t: unID = unID + 1",
    "hotspot\tA,\t0, 0,\tunID\t: unID = unID + 1",
    "hotspot\tA,\tB, 0,\tunID\t: unID = unID + 1",
    "hotspot\t0,\tB, 0,\tunID\t: unID = unID + 1",
    "",
    "hotspot\t0,\t0, ZZYZX,\tunID\t: unID = unID + 1",
    "hotspot\tA,\t0, ZZYZX,\tunID\t: unID = unID + 1",
    "hotspot\tA,\tB, ZZYZX,\tunID\t: unID = unID + 1",
    "hotspot\t0,\tB, ZZYZX,\tunID\t: unID = unID + 1",
    "",
    "",
    S,
    "! Material Manager",
    S,
    "dim uMat[]",
    "if bUseInternalMaterial then",
};
static_assert(std::size(opening_lines) == 28);

constexpr std::string_view material_manager_end[] = {"endif", "", "", S, "! 3D Datas", S};

// The map name without its extension (the last four characters); a name of
// fewer than four characters gives the empty stem.
QZ::HostString texture_stem(const material_3ds& material)
{
    const std::string_view map(material.texture_map.map_name);
    return script_quoted_text(map.substr(0, map.size() < 4 ? 0 : map.size() - 4));
}

bool is_textured(const material_3ds& material) { return !material.texture_map.map_name.empty(); }

// At least 0 (a value that is not a number gives 0), at most 1.
float clamp_unit(float value)
{
    const float positive = value > 0.0f ? value : 0.0f;
    return std::min(positive, 1.0f);
}

float mean(const color_3ds& color) { return clamp_unit((color.red + color.green + color.blue) / 3.0f); }

void write_material(const material_3ds& material, std::size_t index)
{
    const QZ::HostString name = script_quoted_text(material.name);
    const bool transparent = material.transparency > 0.0f;
    const float self_illum = material.self_illum ? 0.7f : 0.0f;

    write_script_format("\tDEFINE MATERIAL \"%s%d\" 20,", {std::string_view(name), index});
    write_script_format("\t\t%f, %f, %f,", {clamp_unit(material.ambient.red), clamp_unit(material.ambient.green),
                                            clamp_unit(material.ambient.blue)});
    write_script_format("\t\t%f, %f, %f, %f,", {mean(material.ambient), mean(material.diffuse),
                                                mean(material.specular),
                                                transparent ? script_finite(material.transparency) : 0.0f});
    write_script_format("\t\t%f, %f,", {script_finite(material.shininess_strength * 100.0f),
                                        transparent ? script_finite(-material.transparency_falloff * 4.0f) : 0.0f});
    write_script_format("\t\t%f, %f, %f,", {clamp_unit(material.specular.red), clamp_unit(material.specular.green),
                                            clamp_unit(material.specular.blue)});
    write_script_format("\t\t%f, %f, %f,", {self_illum, self_illum, self_illum});
    write_script_format("\t\t%f,", {material.self_illum ? 30.0f : 0.0f});
    libpart_creator::write_script_line("\t\t0, 1,");
    if (is_textured(material))
        write_script_format("\t\tIND(TEXTURE, \"%s%d\")", {std::string_view(texture_stem(material)), index});
    else
        libpart_creator::write_script_line("\t\t0");
    libpart_creator::write_script_line("");
}

// Writes the textures, the materials and uMat for `slots` material slots:
// one per model material, and one for a model without materials, whose faces
// (all of material 0) then draw with the part's parameter mat_1.
void write_materials(const model_3ds& model, std::size_t slots)
{
    const auto& materials = model.materials;

    int texture_number = 0;
    for (std::size_t i = 0; i < materials.size(); ++i) {
        const texture_map_3ds& map = materials[i].texture_map;
        if (!is_textured(materials[i])) continue;
        write_script_format("\tDEFINE TEXTURE \"%s%d\" %d, %f, %f, %d, %f",
                            {std::string_view(texture_stem(materials[i])), i, ++texture_number, script_finite(map.u_scale),
                             script_finite(map.v_scale), 0, script_finite(map.angle)});
    }
    libpart_creator::write_script_line("");

    for (std::size_t i = 0; i < materials.size(); ++i) write_material(materials[i], i);

    // uMat[k] names the material with index k - 1, from the last to the first;
    // a slot without a model material takes the part's parameter either way.
    for (std::size_t k = slots; k >= 1; --k) {
        if (k > materials.size())
            write_script_format("\tuMat[%d] = mat_%d", {k, k});
        else
            write_script_format("\tuMat[%d] = ind(MATERIAL, \"%s%d\")",
                                {k, std::string_view(script_quoted_text(materials[k - 1].name)), k - 1});
    }
    libpart_creator::write_script_line("else");
    for (std::size_t k = slots; k >= 1; --k) write_script_format("\tuMat[%d] = mat_%d", {k, k});
    write_script_lines(material_manager_end);
}

QZ::HostString display_text(const QF::Location& location)
{
    QZ::UniString text;
    location.ToDisplayText(&text);
    return text.ToCStr(CC_Default);
}

} // namespace

std::int32_t libpart_creator::write_3d_script(std::uint32_t& materials)
{
    open_script_section(host_section_code::Script3D);
    write_script_lines(opening_lines);

    // After a failed read the opening lines stay and the section stays open;
    // the creator writes no further section.
    byte_vector bytes;
    if (read_file_bytes(bytes, model_file) != NoError) {
        report_text("Error: 3DS File (%s) not found!", display_text(model_file).c_str());
        return 2;
    }
    model_3ds model;
    if (!read_3ds_model(model, bytes)) {
        report_text("Error while parsing 3DS File (%s)!", display_text(model_file).c_str());
        return 2;
    }
    bytes = byte_vector();

    const std::size_t slots = std::max<std::size_t>(model.materials.size(), 1);
    write_materials(model, slots);
    materials = static_cast<std::uint32_t>(slots);
    write_3d_geometry(model, materials);
    return 0;
}
