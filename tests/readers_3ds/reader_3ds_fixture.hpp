// Shared pieces of the 3DS reader tests: small models written with the chunk
// writer, and a read that captures the trace.
#pragma once

#include "host_bytes.hpp"
#include "package/chunk_writer_3ds.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "readers/3ds/chunk_names_3ds.hpp"
#include "readers/3ds/reader_3ds.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <new>
#include <sstream>
#include <string>
#include <string_view>

namespace fixture_3ds {

namespace id {
using namespace chunk_id_3ds;
// Chunks that the reader skips.
constexpr std::uint16_t version = 0x0002;
constexpr std::uint16_t smooth_group = 0x4150;
constexpr std::uint16_t mesh_matrix = 0x4160;
constexpr std::uint16_t kfdata = 0xB000;
} // namespace id

struct read_result {
    bool ok = false;
    bool out_of_memory = false;   // the read let std::bad_alloc through
    model_3ds model;
    std::string trace;
};

inline read_result read(const QZ::HostVector<std::uint8_t>& bytes)
{
    read_result result;
    std::ostringstream trace;
    try {
        result.ok = read_3ds_model(result.model, bytes, trace);
    } catch (const std::bad_alloc&) {
        result.out_of_memory = true;
    }
    result.trace = trace.str();
    return result;
}

inline std::size_t count_lines(std::string_view text)
{
    std::size_t lines = 0;
    for (const char c : text) lines += c == '\n' ? 1 : 0;
    return lines;
}

inline std::string text_of(const QZ::HostString& text)
{
    return std::string(text.data(), text.size());
}

// A material entry with a name and nothing else.
inline void write_material(qpkg::ChunkWriter3ds& w, std::string_view name)
{
    w.begin(id::mat_entry).chunk_name(id::mat_name, name).end();
}

inline void write_vertices(qpkg::ChunkWriter3ds& w, std::initializer_list<vertex_3ds> vertices)
{
    w.begin(id::point_array).u16(static_cast<std::uint16_t>(vertices.size()));
    for (const vertex_3ds& v : vertices) w.f32(v.x).f32(v.y).f32(v.z);
    w.end();
}

// Faces (a, b, c, flags) without closing the chunk, so that groups can follow.
inline void begin_faces(qpkg::ChunkWriter3ds& w, std::initializer_list<face_3ds> faces)
{
    w.begin(id::face_array).u16(static_cast<std::uint16_t>(faces.size()));
    for (const face_3ds& f : faces) w.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
}

inline void write_group(qpkg::ChunkWriter3ds& w, std::string_view material, std::initializer_list<std::uint16_t> faces)
{
    w.begin(id::msh_mat_group).name(material).u16(static_cast<std::uint16_t>(faces.size()));
    for (const std::uint16_t f : faces) w.u16(f);
    w.end();
}

// A main chunk around an editor chunk whose children `body` writes.
template <class Body>
QZ::HostVector<std::uint8_t> model_file(Body body)
{
    qpkg::ChunkWriter3ds w;
    w.begin(id::m3d_magic).begin(id::mdata);
    body(w);
    w.end().end();
    return host_bytes(w.bytes());
}

// A named object holding one triangle object whose children `body` writes.
template <class Body>
void write_object(qpkg::ChunkWriter3ds& w, std::string_view name, Body body)
{
    w.begin(id::named_object).name(name).begin(id::tri_object);
    body(w);
    w.end().end();
}

// Builds the chunk-name table for the test and checks that a test leaves no
// host memory behind.
class Reader3ds : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_chunk_name_table();
        live_before_ = sim::memory::counts().live_blocks;
    }
    void TearDown() override
    {
        sim::memory::fail_nth_request(0);
        EXPECT_EQ(sim::memory::counts().live_blocks, live_before_) << "host memory left live";
        free_chunk_name_table();
    }

private:
    std::size_t live_before_ = 0;
};

} // namespace fixture_3ds
