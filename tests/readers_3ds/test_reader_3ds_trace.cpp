// The trace of the 3DS reader: every line, its form and its moment.
#include "reader_3ds_fixture.hpp"

#include <gtest/gtest.h>

#include <ios>
#include <sstream>

namespace {

using namespace fixture_3ds;

// Builds 3DS chunk streams in memory, reads them and compares the text written during the read
// with the exact lines expected. One small model and its expected trace serve several tests: the
// plain read, a stream with foreign formatting, and standard output. Its bytes also feed the
// out-of-memory test, which expects a different trace. Other tests build their own chunks to look
// at headers, the limit on element lines and the mesh numbering. As whole strings are compared in
// many places, a change of wording, spacing or order in the trace must be made here too.
QZ::HostVector<std::uint8_t> small_model()
{
    qpkg::ChunkWriter3ds w;
    w.begin(id::m3d_magic).chunk_u16(id::version, 3).begin(id::mdata);
    w.begin(id::mat_entry).chunk_name(id::mat_name, "Brick");
    w.begin(id::mat_ambient).chunk_rgb_bytes(id::color_24, 255, 128, 0).end();
    w.begin(id::mat_diffuse).chunk_rgb_floats(id::color_f, 0.5f, 0.25f, 1.0f).end();
    // A colour chunk with no colour inside still gets its line in the trace, with the value 0, 0,
    // 0.
    w.begin(id::mat_specular).end();
    w.end();
    write_object(w, "Box", [](qpkg::ChunkWriter3ds& o) {
        write_vertices(o, {{1.5f, 2, -3}, {1.25e6f, 0.5f, 0}});
        begin_faces(o, {{0, 1, 1, 7, 0}});
        write_group(o, "Brick", {0});
        // Closes the face array only after the material group, so the group is nested in it. The
        // texture vertices that follow are a sibling of the face array.
        o.end();
        o.begin(id::tex_verts).u16(1).f32(0.5f).f32(1).end();
    });
    w.end().end();
    return host_bytes(w.bytes());
}

// Sizes include the six-byte header and nested chunks, and are printed in decimal, then hex. The
// root is 6 + 8 (version) + 165 (model data) = 179, or b3. The face array is 6 + 2 (count) + 8
// (one face) + 16 (group) = 32. Byte colours are divided by 255, so 128 prints as 0.501961.
constexpr const char* small_model_trace =
    "Chunk ID: 4d4d (CHUNK_M3DMAGIC)\n"
    "Chunk size: 179(b3)\n"
    "Chunk ID: 2 (CHUNK_M3D_VERSION)\n"
    "Chunk size: 8(8)\n"
    "Chunk ID: 3d3d (CHUNK_MDATA)\n"
    "Chunk size: 165(a5)\n"
    "Chunk ID: afff (CHUNK_MAT_ENTRY)\n"
    "Chunk size: 63(3f)\n"
    "Chunk ID: a000 (CHUNK_MAT_NAME)\n"
    "Chunk size: 12(c)\n"
    "Material name:  Brick\n"
    "Chunk ID: a010 (CHUNK_MAT_AMBIENT)\n"
    "Chunk size: 15(f)\n"
    "Chunk ID: 11 (CHUNK_COLOR_24)\n"
    "Chunk size: 9(9)\n"
    "Ambient color: 1, 0.501961, 0\n"
    "Chunk ID: a020 (CHUNK_MAT_DIFFUSE)\n"
    "Chunk size: 24(18)\n"
    "Chunk ID: 10 (CHUNK_COLOR_F)\n"
    "Chunk size: 18(12)\n"
    "Diffuse color: 0.5, 0.25, 1\n"
    "Chunk ID: a030 (CHUNK_MAT_SPECULAR)\n"
    "Chunk size: 6(6)\n"
    "Specular color: 0, 0, 0\n"
    "Chunk ID: 4000 (CHUNK_NAMED_OBJECT)\n"
    "Chunk size: 96(60)\n"
    "Named object name: Box\n"
    "Chunk ID: 4100 (CHUNK_N_TRI_OBJECT)\n"
    "Chunk size: 86(56)\n"
    "Chunk ID: 4110 (CHUNK_POINT_ARRAY)\n"
    "Chunk size: 32(20)\n"
    "1.5 2 -3\n"
    "1.25e+06 0.5 0\n"
    "Chunk ID: 4120 (CHUNK_FACE_ARRAY)\n"
    "Chunk size: 32(20)\n"
    "0 1 1 7\n"
    "Chunk ID: 4130 (CHUNK_MSH_MAT_GROUP)\n"
    "Chunk size: 16(10)\n"
    "Chunk ID: 4140 (CHUNK_TEX_VERTS)\n"
    "Chunk size: 16(10)\n"
    "0.5 1\n"
    "Mesh[0]:\n"
    "- nVertices: 2\n"
    "- nFaces: 1\n";

TEST_F(Reader3ds, SmallModelWritesEveryLineInOrder)
{
    const read_result r = read(small_model());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.trace, small_model_trace);
}

TEST_F(Reader3ds, TraceIgnoresTheStreamsFormatAndLeavesItDecimal)
{
    std::ostringstream trace;
    // These settings would show if the reader relied on the stream's state: 179(b3) would gain a
    // prefix and capitals, and two digits of precision would shorten 0.501961.
    trace << std::hex << std::uppercase << std::showbase;
    trace.precision(2);
    model_3ds model;
    ASSERT_TRUE(read_3ds_model(model, small_model(), trace));
    EXPECT_EQ(trace.str(), small_model_trace);
    // The caller's hex setting is not restored; the stream is left in decimal.
    EXPECT_EQ(trace.flags() & std::ios_base::basefield, std::ios_base::dec);
}

TEST_F(Reader3ds, TraceGoesToStandardOutputByDefault)
{
    testing::internal::CaptureStdout();
    model_3ds model;
    // The result is held until the capture has ended, so that a failed check cannot leave standard
    // output redirected or print into the captured text.
    const bool ok = read_3ds_model(model, small_model());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, small_model_trace);
}

struct header_case {
    const char* label;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    QZ::HostVector<std::uint8_t> (*build)();
    const char* trace;
};

TEST_F(Reader3ds, HeaderLinesNameTheChunk)
{
    // Ids and lengths are little-endian: D2 04 00 00 is 0x04D2, or 1234, although the buffer holds
    // only the six header bytes. The size is printed as declared, and the read still succeeds.
    const header_case cases[] = {
        {"a main chunk of length 1234 beyond the buffer",
            [] { return QZ::HostVector<std::uint8_t>{0x4D, 0x4D, 0xD2, 0x04, 0x00, 0x00}; },
            "Chunk ID: 4d4d (CHUNK_M3DMAGIC)\nChunk size: 1234(4d2)\n"},
        {"unknown id, the dummy chunk's trailing blank, an extended-data name",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::mdata).begin(0x2020).end().begin(0xFFFF).end().begin(0x80F0).end().end();
                return host_bytes(w.bytes());
            },
            "Chunk ID: 3d3d (CHUNK_MDATA)\nChunk size: 24(18)\n"
            "Chunk ID: 2020 (***UNKNOWN***)\nChunk size: 6(6)\n"
            "Chunk ID: ffff (CHUNK_DUMMY )\nChunk size: 6(6)\n"
            "Chunk ID: 80f0 (PARENT_NAME)\nChunk size: 6(6)\n"},
        {"a header refused for its length writes nothing",
            [] {
                qpkg::ChunkWriter3ds w;
                // A length of 5 is shorter than the six-byte header itself. The enclosing chunk is
                // still 6 + 6 = 12 bytes long, and its line is the only one expected.
                w.begin(id::mdata).begin(0x0010).end_with_length(5).end();
                return host_bytes(w.bytes());
            },
            "Chunk ID: 3d3d (CHUNK_MDATA)\nChunk size: 12(c)\n"},
    };
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.label);
        const read_result r = read(c.build());
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.trace, c.trace);
    }
}

// Lines of the trace that are none of the header, object and mesh lines:
// the per-element lines.
std::size_t element_lines(const std::string& trace)
{
    std::istringstream lines(trace);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        // Material and colour lines match none of these prefixes and would be counted as elements,
        // so this suits only models without materials. A vertex line with a negative x does not
        // match "- n".
        const bool fixed = line.starts_with("Chunk ") || line.starts_with("Named object") || line.starts_with("Mesh[")
            || line.starts_with("- n");
        count += fixed ? 0 : 1;
    }
    return count;
}

TEST_F(Reader3ds, ElementLinesStopAfterTwentyPerListChunk)
{
    const read_result r = read(model_file([](qpkg::ChunkWriter3ds& w) {
        write_object(w, "many", [](qpkg::ChunkWriter3ds& o) {
            // Two point arrays in one mesh show that vertices accumulate to 50 and that the line
            // limit starts afresh with the second array.
            for (int list = 0; list < 2; ++list) {
                o.begin(id::point_array).u16(25);
                for (int i = 0; i < 25; ++i) o.f32(static_cast<float>(i)).f32(0).f32(0);
                o.end();
            }
            o.begin(id::face_array).u16(25);
            for (int i = 0; i < 25; ++i) o.u16(0).u16(1).u16(2).u16(0);
            o.end();
            o.begin(id::tex_verts).u16(25);
            for (int i = 0; i < 25; ++i) o.f32(0).f32(0);
            o.end();
        });
    }));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.model.meshes[0].vertices.size(), 50u);
    // Four lists of 25 elements (two of points, one of faces, one of texture vertices) give 20
    // lines apiece, 80 in all.
    EXPECT_EQ(element_lines(r.trace), 20u * 4);
    // Index 19 is the twentieth element and the last one printed. The surrounding line breaks make
    // the search match a whole line.
    EXPECT_NE(r.trace.find("\n19 0 0\n"), std::string::npos);
    EXPECT_EQ(r.trace.find("\n20 0 0\n"), std::string::npos);
    // The totals come from the stored elements, not from the lines printed.
    EXPECT_NE(r.trace.find("- nVertices: 50\n- nFaces: 25\n"), std::string::npos);
}

TEST_F(Reader3ds, MeshIndexCountsMeshesOfTheWholeModel)
{
    const read_result r = read(model_file([](qpkg::ChunkWriter3ds& w) {
        // A mesh without vertices or faces still takes index 0, so the next one is Mesh[1].
        write_object(w, "one", [](qpkg::ChunkWriter3ds&) {});
        write_object(w, "two", [](qpkg::ChunkWriter3ds& o) { write_vertices(o, {{1, 1, 1}}); });
    }));
    ASSERT_TRUE(r.ok);
    EXPECT_NE(r.trace.find("Mesh[0]:\n- nVertices: 0\n- nFaces: 0\n"), std::string::npos);
    EXPECT_NE(r.trace.find("Mesh[1]:\n- nVertices: 1\n- nFaces: 0\n"), std::string::npos);
}

TEST_F(Reader3ds, OutOfMemoryWritesTwoLinesAndPassesOn)
{
    // Built before the failure is armed, so that making the input cannot use up the one request
    // meant to fail.
    const auto bytes = small_model();
    sim::memory::fail_nth_request(1);   // the byte source itself
    const read_result r = read(bytes);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.out_of_memory);
    EXPECT_EQ(r.trace, "Exception!\nstd::bad_alloc\n");
}

} // namespace
