// Writes the 3D script the library-part creator makes of 3DS models, line by
// line, to check by hand that a change to the script writer keeps its output:
// dump before and after, then compare.
//
//   dump_3d_script [--generated] FILE...
//
// --generated adds crafted models whose faces share edges in every way: many
// faces over few vertices in both windings, repeated faces, fans around one
// edge, flat grids (equal normals, so ties), textured and not, near the origin
// and at map coordinates, each written with duplicate removal off and on.
#include "fake_host.hpp"
#include "generation/libpart_creator.hpp"
#include "host/libpart_records.hpp"
#include "package/chunk_writer_3ds.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "support/host_table.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

struct corner3 {
    std::uint16_t a, b, c, material;
};

struct crafted_mesh {
    std::vector<float> xyz;                   // three a vertex
    std::vector<corner3> faces;
    bool textured = false;
};

// A small linear congruential generator, so that every run makes the same models.
class numbers {
public:
    explicit numbers(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next(std::uint32_t below)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % below;
    }

private:
    std::uint32_t state_;
};

std::vector<std::uint8_t> model_bytes(const std::vector<crafted_mesh>& meshes, int materials)
{
    namespace id = chunk_id_3ds;
    qpkg::ChunkWriter3ds w;
    w.begin(id::m3d_magic).begin(id::mdata);
    for (int m = 0; m < materials; ++m)
        w.begin(id::mat_entry).chunk_name(id::mat_name, "M" + std::to_string(m)).end();
    for (std::size_t i = 0; i < meshes.size(); ++i) {
        const crafted_mesh& mesh = meshes[i];
        const auto vertices = static_cast<std::uint16_t>(mesh.xyz.size() / 3);
        w.begin(id::named_object).name("Object" + std::to_string(i)).begin(id::tri_object);
        w.begin(id::point_array).u16(vertices);
        for (const float v : mesh.xyz) w.f32(v);
        w.end();
        w.begin(id::face_array).u16(static_cast<std::uint16_t>(mesh.faces.size()));
        for (const corner3& f : mesh.faces) w.u16(f.a).u16(f.b).u16(f.c).u16(0);
        for (int m = 0; m < materials; ++m) {
            std::vector<std::uint16_t> picked;
            for (std::size_t f = 0; f < mesh.faces.size(); ++f)
                if (mesh.faces[f].material == m) picked.push_back(static_cast<std::uint16_t>(f));
            if (picked.empty()) continue;
            w.begin(id::msh_mat_group).name("M" + std::to_string(m)).u16(static_cast<std::uint16_t>(picked.size()));
            for (const std::uint16_t f : picked) w.u16(f);
            w.end();
        }
        w.end();
        if (mesh.textured) {
            w.begin(id::tex_verts).u16(vertices);
            for (std::uint16_t v = 0; v < vertices; ++v) w.f32(0.125f * v).f32(1.0f - 0.0625f * v);
            w.end();
        }
        w.end().end();
    }
    w.end().end();
    return w.bytes();
}

// Many faces over few vertices: shared edges in both windings, repeated and
// degenerate faces, several materials.
crafted_mesh tangle(std::uint32_t seed, int vertices, int faces, double east, double north, bool flat)
{
    numbers random(seed);
    crafted_mesh mesh;
    for (int v = 0; v < vertices; ++v) {
        mesh.xyz.push_back(static_cast<float>(east + random.next(7) * 0.5));
        mesh.xyz.push_back(static_cast<float>(north + random.next(7) * 0.5));
        mesh.xyz.push_back(flat ? 0.0f : static_cast<float>(random.next(5) * 0.25));
    }
    for (int f = 0; f < faces; ++f) {
        const auto pick = [&] { return static_cast<std::uint16_t>(random.next(static_cast<std::uint32_t>(vertices))); };
        mesh.faces.push_back({pick(), pick(), pick(), static_cast<std::uint16_t>(random.next(3))});
    }
    mesh.textured = seed % 2 == 1;
    return mesh;
}

// Faces around the edge (0, 1), each wound one way or the other.
crafted_mesh fan(std::uint32_t seed, int faces)
{
    numbers random(seed);
    crafted_mesh mesh;
    mesh.xyz = {0, 0, 0, 1, 0, 0};
    for (int f = 0; f < faces; ++f) {
        const double turn = random.next(64) * 0.09817477042;
        mesh.xyz.push_back(0.5f);
        mesh.xyz.push_back(static_cast<float>(std::cos(turn)));
        mesh.xyz.push_back(static_cast<float>(std::sin(turn)));
        const auto apex = static_cast<std::uint16_t>(f + 2);
        if (random.next(2) == 0)
            mesh.faces.push_back({0, 1, apex, 0});
        else
            mesh.faces.push_back({1, 0, apex, 0});
    }
    return mesh;
}

// One face repeated in both windings, in runs.
crafted_mesh copies(std::uint32_t seed, int faces)
{
    numbers random(seed);
    crafted_mesh mesh;
    mesh.xyz = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5f};
    for (int f = 0; f < faces; ++f) {
        const std::uint32_t kind = random.next(4);
        mesh.faces.push_back(kind == 0 ? corner3{0, 1, 2, 0}
                             : kind == 1 ? corner3{0, 2, 1, 0}
                             : kind == 2 ? corner3{1, 3, 2, 0}
                                         : corner3{2, 1, 0, 0});
    }
    return mesh;
}

std::vector<std::vector<crafted_mesh>> generated_models()
{
    std::vector<std::vector<crafted_mesh>> models;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const bool far = seed % 3 == 0;
        models.push_back({tangle(seed, 6 + static_cast<int>(seed % 5) * 4, 400 + static_cast<int>(seed) * 90,
                                 far ? 600000.0 : 0.0, far ? 6600000.0 : 0.0, seed % 4 == 0),
                          fan(seed, 60), copies(seed, 120)});
    }
    return models;
}

void dump_script(const std::filesystem::path& file, std::string_view title)
{
    for (const bool remove_duplicates : {false, true}) {
        host_table::set(fake_host::reset_table());
        libpart_creator& creator = libpart_creator::instance();
        creator.smooth_angle = 45;
        creator.remove_duplicate_faces = remove_duplicates;
        creator.model_file = QF::Location(QZ::UniString(file.string().c_str(), CC_UTF8));
        std::uint32_t materials = 0;
        const std::int32_t answer = creator.write_3d_script(materials);
        std::printf("== %.*s duplicates %s: answer %d, materials %u\n", static_cast<int>(title.size()), title.data(),
                    remove_duplicates ? "removed" : "kept", answer, materials);
        for (const fake_host::libpart_section& section : fake_host::host().libpart_sections)
            if (section.code == host_section_code::Script3D)
                for (const std::string& write : section.writes) std::fputs(write.c_str(), stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool generated = false;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--generated")
            generated = true;
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty() && !generated) {
        std::fprintf(stderr, "usage: dump_3d_script [--generated] FILE...\n");
        return 2;
    }
    for (const std::filesystem::path& file : files) dump_script(file, file.filename().string());
    if (generated) {
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("dump_3d_script-" + std::to_string(getpid()) + ".3ds");
        int number = 0;
        for (const auto& meshes : generated_models()) {
            const std::vector<std::uint8_t> bytes = model_bytes(meshes, 3);
            std::ofstream(scratch, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            dump_script(scratch, "generated " + std::to_string(++number));
        }
        std::filesystem::remove(scratch);
    }
    return 0;
}
