// Shared pieces of the library-part tests: small 3DS models written with the
// chunk writer, a fake host that records the part's sections, and the lines
// of a written section.
#pragma once

#include "host_bytes.hpp"
#include "package/chunk_writer_3ds.hpp"
#include "fake_host.hpp"
#include "generation/libpart_creator.hpp"
#include "support/host_table.hpp"
#include "library_folder_answer.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "readers/3ds/model_3ds.hpp"
#include "sim/control.hpp"
#include "host/uni_string.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_path.hpp"

namespace libpart_test {

struct material {
    std::string name{};
    color_3ds ambient{};
    color_3ds diffuse{};
    color_3ds specular{};
    float shininess_strength = 0.0f;
    float transparency = 0.0f;
    float transparency_falloff = 0.0f;
    bool self_illum = false;
    // An empty name leaves out the whole texture-map chunk, so the scales and angle below reach
    // the file only when a map is named.
    std::string map_name{};
    float u_scale = 0.0f;
    float v_scale = 0.0f;
    float angle = 0.0f;
};

// Faces name their material by index into the model's materials.
struct mesh {
    std::vector<vertex_3ds> vertices;
    std::vector<face_3ds> faces;
    std::vector<tex_coord_3ds> tex_coords;
};

// A face whose material index lies past the end of `materials` is still written, but lands in no
// material group.
struct model {
    std::vector<material> materials;
    std::vector<mesh> meshes;
};

// Each `begin` opens a chunk that stays open until its own `end`, while the `chunk_...` calls
// write complete children and need none. The material entry therefore stays open across all the
// lines below, until the last `end`.
inline void write_material(qpkg::ChunkWriter3ds& w, const material& m)
{
    namespace id = chunk_id_3ds;
    w.begin(id::mat_entry).chunk_name(id::mat_name, m.name);
    w.begin(id::mat_ambient).chunk_rgb_floats(id::color_f, m.ambient.red, m.ambient.green, m.ambient.blue).end();
    w.begin(id::mat_diffuse).chunk_rgb_floats(id::color_f, m.diffuse.red, m.diffuse.green, m.diffuse.blue).end();
    w.begin(id::mat_specular).chunk_rgb_floats(id::color_f, m.specular.red, m.specular.green, m.specular.blue).end();
    w.begin(id::mat_shin2pct).chunk_f32(id::float_percentage, m.shininess_strength).end();
    w.begin(id::mat_transparency).chunk_f32(id::float_percentage, m.transparency).end();
    w.begin(id::mat_xpfall).chunk_f32(id::float_percentage, m.transparency_falloff).end();
    // The flag is carried by the presence of an empty chunk, so false writes nothing at all.
    if (m.self_illum) w.begin(id::mat_self_illum).end();
    if (!m.map_name.empty()) {
        w.begin(id::mat_texmap).chunk_name(id::mat_mapname, m.map_name);
        w.chunk_f32(id::mat_map_uscale, m.u_scale).chunk_f32(id::mat_map_vscale, m.v_scale);
        w.chunk_f32(id::mat_map_ang, m.angle).end();
    }
    w.end();
}

// The owner model is needed because material groups refer to materials by name, while the faces
// hold only an index into its list.
inline void write_mesh(qpkg::ChunkWriter3ds& w, const model& owner, const mesh& m, std::size_t number)
{
    namespace id = chunk_id_3ds;
    w.begin(id::named_object).name("Object" + std::to_string(number)).begin(id::tri_object);
    // Counts and indices are 16-bit in this format, so a test mesh must stay within 65535 vertices
    // and 65535 faces for the count to match the data after it.
    w.begin(id::point_array).u16(static_cast<std::uint16_t>(m.vertices.size()));
    for (const vertex_3ds& v : m.vertices) w.f32(v.x).f32(v.y).f32(v.z);
    w.end();
    w.begin(id::face_array).u16(static_cast<std::uint16_t>(m.faces.size()));
    // The face record holds only corners and flags; the material index is expressed by the groups
    // that follow.
    for (const face_3ds& f : m.faces) w.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
    // The groups are children of the face array, so they must come before its `end`. Faces with
    // materials 0, 1, 0 give a group listing faces 0 and 2 for the first material and one listing
    // face 1 for the second.
    for (std::size_t i = 0; i < owner.materials.size(); ++i) {
        std::vector<std::uint16_t> faces;
        for (std::size_t f = 0; f < m.faces.size(); ++f)
            if (m.faces[f].material == i) faces.push_back(static_cast<std::uint16_t>(f));
        // A material that no face of this mesh uses gets no group, though its entry is still in
        // the file.
        if (faces.empty()) continue;
        w.begin(id::msh_mat_group).name(owner.materials[i].name).u16(static_cast<std::uint16_t>(faces.size()));
        for (const std::uint16_t f : faces) w.u16(f);
        w.end();
    }
    w.end();
    if (!m.tex_coords.empty()) {
        w.begin(id::tex_verts).u16(static_cast<std::uint16_t>(m.tex_coords.size()));
        for (const tex_coord_3ds& t : m.tex_coords) w.f32(t.u).f32(t.v);
        w.end();
    }
    // Closes the triangle object first, then the named object around it.
    w.end().end();
}

// Builds the whole file in memory, with materials ahead of meshes so that each name is defined
// before a group refers to it.
inline QZ::HostVector<std::uint8_t> model_bytes(const model& m)
{
    qpkg::ChunkWriter3ds w;
    w.begin(chunk_id_3ds::m3d_magic).begin(chunk_id_3ds::mdata);
    for (const material& mat : m.materials) write_material(w, mat);
    for (std::size_t i = 0; i < m.meshes.size(); ++i) write_mesh(w, m, m.meshes[i], i);
    w.end().end();
    return host_bytes(w.bytes());
}

// A unit cube of 12 triangles, all wound counter-clockwise seen from outside.
inline mesh cube_mesh(std::uint16_t material = 0)
{
    mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each pair of neighbouring triangles forms one side. The first, 0-2-1, runs (0,0,0), (1,1,0),
    // (1,0,0), which gives a normal along -z, out of the bottom. Reordering corners would turn a
    // side inward.
    const std::uint16_t faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces) m.faces.push_back({f[0], f[1], f[2], 0, material});
    return m;
}

inline std::string text_of(const char16_t* units)
{
    // The text is copied into the returned string before the temporary host string is destroyed.
    return std::string(QZ::UniString(units).ToCStr(CC_UTF8));
}

inline host_libpart_record named_part(const std::string& name)
{
    host_libpart_record part{};
    const QZ::UniString text(name.c_str(), CC_UTF8);
    // Longer names are cut one unit short of the array, so the last unit keeps the zero from the
    // record's initialisation and ends the name.
    const std::size_t count = std::min<std::size_t>(text.GetLength(), host_libpart_name_units - 1);
    std::copy(text.View().begin(), text.View().begin() + static_cast<std::ptrdiff_t>(count), part.name);
    return part;
}

constexpr std::array<double, 6> default_box = {10.0, 20.0, 0.0, 25.0, 50.0, 7.5};

class LibpartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist as a path before `reset_host`, which builds the library answer
        // from it.
        folder_ = make_scratch_folder("libpart-test-");
        reset_host();
        libpart_creator::instance().model_file = QF::Location();
        // The baseline is taken last, so memory held by the setup itself is not counted as left
        // over by the test.
        live_before_ = sim::memory::counts();
    }

    // A fresh fake host whose listed library holds the test's folder.
    void reset_host()
    {
        host_table::set(fake_host::reset_table());
        library_folder_answer::answer((folder_ / "QUORVIK Library").string());
    }

    void TearDown() override
    {
        // A test may leave a failure armed; both are cleared first so they cannot hit the cleanup
        // or the next test.
        sim::memory::fail_nth_request(0);
        sim::memory::fail_nth_handle(0);
        // The creator keeps the last model location by design.
        libpart_creator::instance().model_file = QF::Location();
        // Counted only after the creator has dropped its location, whose memory would otherwise
        // show up as a leak. The checks are non-fatal, so the folder is still removed when they
        // fail.
        const sim::memory::Counts after = sim::memory::counts();
        EXPECT_EQ(after.live_blocks, live_before_.live_blocks) << "host memory left live";
        EXPECT_EQ(after.live_handles, live_before_.live_handles) << "memory handles left live";
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string write_file(const std::string& name, const QZ::HostVector<std::uint8_t>& bytes) const
    {
        const std::filesystem::path path = folder_ / name;
        // The temporary stream closes at the end of this statement, so the data is flushed before
        // the path is handed out. Writing the same name again replaces the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    static QF::Location location(const std::string& path) { return QF::Location(QZ::UniString(path.c_str(), CC_UTF8)); }

    // Makes a part from the model with the default box and attributes 1..5.
    std::int32_t create(const model& m, host_libpart_record& part, std::array<double, 6> box = default_box)
    {
        return libpart_creator::instance().create_from_3ds(location(write_file("model.3ds", model_bytes(m))), part,
                                                           box, 1, 2, 3, 4, 5);
    }

    // The lines of the first section with that code, each without its line
    // end; a write without one is kept whole and flagged.
    static std::vector<std::string> section_lines(std::uint32_t code)
    {
        // Only the first match is returned, so a test that writes the same section twice should
        // call `reset_host` in between.
        for (const fake_host::libpart_section& section : fake_host::host().libpart_sections) {
            if (section.code != code) continue;
            std::vector<std::string> lines;
            for (const std::string& write : section.writes) {
                EXPECT_TRUE(!write.empty() && write.back() == '\n') << "a line without its end: " << write;
                lines.push_back(write.empty() || write.back() != '\n' ? write : write.substr(0, write.size() - 1));
            }
            return lines;
        }
        // A missing section fails the test but lets it run on with an empty list, so callers
        // should check the size before indexing.
        ADD_FAILURE() << "no section " << std::hex << code;
        return {};
    }

    // The lines of the 3D section of a model written by write_3d_script.
    std::vector<std::string> script_3d(const model& m, std::uint32_t* materials = nullptr,
                                       bool remove_duplicates = false)
    {
        libpart_creator& creator = libpart_creator::instance();
        // The creator is shared between tests and keeps its settings, so both options are set on
        // each call instead of relying on earlier values.
        creator.smooth_angle = 45;
        creator.remove_duplicate_faces = remove_duplicates;
        creator.model_file = location(write_file("model.3ds", model_bytes(m)));
        std::uint32_t count = 0;
        EXPECT_EQ(creator.write_3d_script(count), 0);
        if (materials != nullptr) *materials = count;
        return section_lines(host_section_code::Script3D);
    }

    std::filesystem::path folder_;

private:
    sim::memory::Counts live_before_;
};

// Lines from `from` (inclusive) up to the first line equal to `until` (exclusive).
inline std::vector<std::string> lines_between(const std::vector<std::string>& lines, const std::string& from,
                                              const std::string& until)
{
    std::vector<std::string> picked;
    bool inside = false;
    for (const std::string& line : lines) {
        if (!inside && line == from) inside = true;
        // The check on `picked` lets the opening line through when `from` equals `until`: lines x,
        // 1, x with both set to x give x, 1. Without a closing line the result runs to the end,
        // and without an opening line it is empty.
        if (inside && line == until && !picked.empty()) break;
        if (inside) picked.push_back(line);
    }
    return picked;
}

} // namespace libpart_test
