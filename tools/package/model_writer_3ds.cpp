/*
 * Turns a model description into the bytes of a 3DS file held in memory. write_model_3ds checks
 * the objects against the material list first, then writes the chunk tree in one pass through a
 * single ChunkWriter3ds that the helpers share. Chunks nest by paired begin and end calls, so a
 * helper has to close what it opens before it returns. Because the checks run before the first
 * chunk, the helpers narrow counts and face numbers to 16 bits without testing them again.
 */
#include "model_writer_3ds.hpp"

#include <limits>
#include <stdexcept>

#include "chunk_writer_3ds.hpp"

namespace qpkg {

namespace {

// Unscoped, so that an enumerator converts by itself to the std::uint16_t id that the helpers
// take.
enum ChunkId : std::uint16_t {
    colour_24 = 0x0011,
    linear_colour_24 = 0x0012,
    percent_u16 = 0x0030,
    version = 0x0002,
    master_scale = 0x0100,
    editor = 0x3D3D,
    mesh_version = 0x3D3E,
    named_object = 0x4000,
    tri_object = 0x4100,
    vertex_list = 0x4110,
    face_list = 0x4120,
    material_group = 0x4130,
    tex_coord_list = 0x4140,
    smoothing_groups = 0x4150,
    mesh_matrix = 0x4160,
    main = 0x4D4D,
    material_name = 0xA000,
    ambient = 0xA010,
    diffuse = 0xA020,
    specular = 0xA030,
    shininess = 0xA040,
    shininess_strength = 0xA041,
    transparency = 0xA050,
    texture_map = 0xA200,
    map_file_name = 0xA300,
    map_u_scale = 0xA354,
    map_v_scale = 0xA356,
    material_entry = 0xAFFF,
};

// Vertex, face and coordinate counts are written as 16-bit numbers, so 65535 is the longest list
// that can be stored. The highest face number is then 65534, which fits as well.
constexpr std::size_t max_list = std::numeric_limits<std::uint16_t>::max();

void colour(ChunkWriter3ds& out, std::uint16_t id, Rgb rgb)
{
    // Both forms, as modelling programs write them; a reader prefers the linear one.
    out.begin(id);
    // The same three bytes go into both forms; nothing is converted between them.
    for (const std::uint16_t form : {colour_24, linear_colour_24}) {
        out.begin(form);
        out.u8(rgb.red);
        out.u8(rgb.green);
        out.u8(rgb.blue);
        out.end();
    }
    out.end();
}

void percentage(ChunkWriter3ds& out, std::uint16_t id, std::uint16_t percent)
{
    out.begin(id);
    out.chunk_u16(percent_u16, percent);
    out.end();
}

void material(ChunkWriter3ds& out, const ModelMaterial& m)
{
    out.begin(material_entry);
    out.chunk_name(material_name, m.name);
    colour(out, ambient, m.ambient);
    colour(out, diffuse, m.diffuse);
    colour(out, specular, m.specular);
    percentage(out, shininess, m.shininess_percent);
    percentage(out, shininess_strength, m.shininess_percent);
    percentage(out, transparency, m.transparency_percent);
    if (m.texture) {
        out.begin(texture_map);
        out.chunk_u16(percent_u16, 100);
        out.chunk_name(map_file_name, m.texture->file_name);
        out.chunk_f32(map_u_scale, m.texture->u_scale);
        out.chunk_f32(map_v_scale, m.texture->v_scale);
        out.end();
    }
    out.end();
}

// Guards the narrowing casts and the lookups of the writing helpers. An object without faces
// passes, but with an empty material list the first face fails, since even material 0 is then out
// of range.
void check(const ModelObject& object, std::size_t material_count)
{
    if (object.vertices.size() > max_list || object.faces.size() > max_list)
        throw std::invalid_argument("3DS object " + object.name + " has more than 65535 vertices or faces");
    if (!object.tex_coords.empty() && object.tex_coords.size() != object.vertices.size())
        throw std::invalid_argument("3DS object " + object.name + " needs one texture coordinate per vertex");
    for (const ModelFace& f : object.faces) {
        // Corners count from 0: with 4 vertices, 3 is the last valid corner and 4 is refused.
        if (f.a >= object.vertices.size() || f.b >= object.vertices.size() || f.c >= object.vertices.size())
            throw std::invalid_argument("3DS object " + object.name + " has a face with a missing corner");
        if (f.material >= material_count)
            throw std::invalid_argument("3DS object " + object.name + " has a face with a missing material");
    }
}

// Must be called while the face list chunk is open, because the groups are written as its
// children. Groups follow the order of the material list, and a material that no face of this
// object uses gets no group. Each material scans the whole face list.
void material_groups(ChunkWriter3ds& out, const ModelObject& object, const std::vector<ModelMaterial>& materials)
{
    for (std::size_t m = 0; m < materials.size(); ++m) {
        std::vector<std::uint16_t> faces;
        // Faces with materials 1, 0, 1 give the group {1} for material 0 and the group {0, 2} for
        // material 1.
        for (std::size_t i = 0; i < object.faces.size(); ++i)
            if (object.faces[i].material == m) faces.push_back(static_cast<std::uint16_t>(i));
        if (faces.empty()) continue;
        out.begin(material_group);
        out.name(materials[m].name);
        out.u16(static_cast<std::uint16_t>(faces.size()));
        for (const std::uint16_t face : faces) out.u16(face);
        out.end();
    }
}

void object(ChunkWriter3ds& out, const ModelObject& o, const std::vector<ModelMaterial>& materials)
{
    out.begin(named_object);
    out.name(o.name);
    out.begin(tri_object);

    out.begin(vertex_list);
    out.u16(static_cast<std::uint16_t>(o.vertices.size()));
    for (const Point3& p : o.vertices) {
        out.f32(p.x);
        out.f32(p.y);
        out.f32(p.z);
    }
    out.end();

    if (!o.tex_coords.empty()) {
        out.begin(tex_coord_list);
        out.u16(static_cast<std::uint16_t>(o.tex_coords.size()));
        for (const UV& t : o.tex_coords) {
            out.f32(t.u);
            out.f32(t.v);
        }
        out.end();
    }

    // The identity placement: the vertices are already in map coordinates.
    out.begin(mesh_matrix);
    // Nine values for the three axes, then three for the origin at zero.
    for (const float value : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f}) out.f32(value);
    out.end();

    out.begin(face_list);
    out.u16(static_cast<std::uint16_t>(o.faces.size()));
    for (const ModelFace& f : o.faces) {
        out.u16(f.a);
        out.u16(f.b);
        out.u16(f.c);
        out.u16(7); // all three edges visible
    }
    // Material and smoothing groups come after the face records but before the face list is
    // closed, which makes them its subchunks; closing it earlier would move them up a level.
    material_groups(out, o, materials);
    out.begin(smoothing_groups);
    // One 32-bit mask per face in face order, with no count of its own, so the number written must
    // match the face list. The same bit in each mask puts all faces of the object in one smoothing
    // group.
    for (std::size_t i = 0; i < o.faces.size(); ++i) out.u32(1);
    out.end();
    out.end();

    out.end();
    out.end();
}

} // namespace

std::vector<std::uint8_t> write_model_3ds(const ModelDescription& model)
{
    for (const ModelObject& o : model.objects) check(o, model.materials.size());

    ChunkWriter3ds out;
    out.begin(main);
    out.chunk_u32(version, 3);
    out.begin(editor);
    out.chunk_u32(mesh_version, 3);
    out.chunk_f32(master_scale, 1.0f);
    for (const ModelMaterial& m : model.materials) material(out, m);
    for (const ModelObject& o : model.objects) object(out, o, model.materials);
    out.end();
    out.end();
    return out.bytes();
}

} // namespace qpkg
