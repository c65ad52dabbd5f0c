// Writes the 3D script the library-part creator makes of 3DS models, line by
// line, to check by hand that a change to the script writer keeps its output:
// dump before and after, then compare.
//
//   dump_3d_script [--generated] [--fan N] FILE...
//
// --generated adds crafted models whose faces share edges in every way: many
// faces over few vertices in both windings, repeated faces, fans around one
// edge, flat grids (equal normals, so ties), textured and not, near the origin
// and at map coordinates, each written with duplicate removal off and on.
// --fan N adds one model of N faces (at most 65,533) around one edge with
// pairwise different normals in both windings, to time settling by hand.
#include "fake_host.hpp"
#include "generation/libpart_creator.hpp"
#include "host/libpart_records.hpp"
#include "package/chunk_writer_3ds.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "support/host_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// Faces around the edge (0, 1) whose apexes lie at other angles around it, so
// that their normals differ pairwise, each wound one way or the other: spread
// over the whole turn, in a few tight bunches (normals a rounding apart),
// mirrored about the plane z = 0 (equal angles to a normal in that plane), or
// with apexes used again (repeated normals).
enum class fan_kind { spread, bunched, mirrored, reused };

crafted_mesh spread_fan(std::uint32_t seed, int faces, fan_kind kind, double east, double north)
{
    numbers random(seed);
    crafted_mesh mesh;
    const double radius = east == 0.0 ? 2.0 : 300.0;   // apexes a float step apart at map coordinates too
    mesh.xyz = {static_cast<float>(east), static_cast<float>(north), 0, static_cast<float>(east + radius), static_cast<float>(north), 0};
    const auto apex = [&](double turn, double reach) {
        mesh.xyz.push_back(static_cast<float>(east + radius * 0.5));
        mesh.xyz.push_back(static_cast<float>(north + reach * std::cos(turn)));
        mesh.xyz.push_back(static_cast<float>(reach * std::sin(turn)));
        return static_cast<std::uint16_t>(mesh.xyz.size() / 3 - 1);
    };
    for (int f = 0; f < faces; ++f) {
        const double turn = random.next(1u << 24) * (6.283185307179586 / (1u << 24));
        const double reach = radius * (1.0 + random.next(1024) / 1024.0);
        std::uint16_t k = 0;
        switch (kind) {
        case fan_kind::spread: k = apex(turn, reach); break;
        case fan_kind::bunched: k = apex(random.next(4) * 1.5 + random.next(64) * 1e-7, reach); break;
        case fan_kind::mirrored: k = apex((f % 2 == 0 ? 1 : -1) * random.next(32) * 0.09817477042, reach); break;
        case fan_kind::reused:
            k = f < 8 || random.next(3) != 0 ? apex(turn, reach)
                                              : static_cast<std::uint16_t>(2 + random.next(static_cast<std::uint32_t>(mesh.xyz.size() / 3 - 2)));
            break;
        }
        if (random.next(2) == 0)
            mesh.faces.push_back({0, 1, k, 0});
        else
            mesh.faces.push_back({1, 0, k, 0});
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
    std::uint32_t seed = 100;
    for (const fan_kind kind : {fan_kind::spread, fan_kind::bunched, fan_kind::mirrored, fan_kind::reused})
        for (const bool far : {false, true})
            for (const int faces : {7, 300, 1500}) {
                ++seed;
                models.push_back({spread_fan(seed, faces, kind, far ? 600000.0 : 0.0, far ? 6600000.0 : 0.0)});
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
    int fan_faces = 0;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--generated")
            generated = true;
        else if (std::string_view(argv[i]) == "--fan" && i + 1 < argc)
            fan_faces = std::clamp(std::atoi(argv[++i]), 1, 65533);
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty() && !generated && fan_faces == 0) {
        std::fprintf(stderr, "usage: dump_3d_script [--generated] [--fan N] FILE...\n");
        return 2;
    }
    for (const std::filesystem::path& file : files) dump_script(file, file.filename().string());
    if (generated || fan_faces > 0) {
        const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("dump_3d_script-" + std::to_string(getpid()) + ".3ds");
        int number = 0;
        std::vector<std::vector<crafted_mesh>> models;
        if (generated) models = generated_models();
        if (fan_faces > 0) models.push_back({spread_fan(7, fan_faces, fan_kind::spread, 0.0, 0.0)});
        for (const auto& meshes : models) {
            const std::vector<std::uint8_t> bytes = model_bytes(meshes, 3);
            std::ofstream(scratch, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            dump_script(scratch, "generated " + std::to_string(++number));
        }
        std::filesystem::remove(scratch);
    }
    return 0;
}
