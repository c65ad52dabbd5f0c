// The 3DS model reader: the walk of the chunk tree, its bounds, and the
// records it builds.
#include "reader_3ds_fixture.hpp"

#include "readers/3ds/model_3ds.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace fixture_3ds;

// One input, the answer it must give, and what the model must hold.
struct model_case {
    // The label goes into every failure message of its case through SCOPED_TRACE in run_cases, so
    // it should say which rule the input probes; it has no effect on the read.
    const char* label;
    // A plain function pointer, so a lambda used here must capture nothing. The bytes are built
    // when the case's turn comes and not when the table is, so one case's buffer is gone before
    // the next is made.
    QZ::HostVector<std::uint8_t> (*build)();
    // The value read_3ds_model must return. In the tables below, true also covers input whose walk
    // ends early at an unusable chunk header; false means that a value was cut, or that a material
    // group named something that does not exist.
    bool ok;
    // Counts what stays in the model even when the read fails: records completed before the break
    // are kept, so a case with ok false can still expect materials and meshes here.
    std::size_t materials;
    std::size_t meshes;
    // Optional look at the contents or the trace. Left null, only the answer and the two counts
    // are compared.
    void (*check)(const read_result&) = nullptr;
};

// Runs each case on its own buffer and model. The comparisons are EXPECTs, so one failing case
// does not hide those after it. An ASSERT inside a check leaves that check alone, because the
// check is a function of its own, and the loop goes on.
void run_cases(std::initializer_list<model_case> cases)
{
    for (const model_case& c : cases) {
        SCOPED_TRACE(c.label);
        // The buffer is a temporary that dies at the end of this statement, so the checks run when
        // the input no longer exists and see only the model and the trace.
        const read_result r = read(c.build());
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.model.materials.size(), c.materials);
        EXPECT_EQ(r.model.meshes.size(), c.meshes);
        if (c.check != nullptr) c.check(r);
    }
}

// Copies the characters as they are, without a closing zero, so the buffer ends on the text's last
// character.
QZ::HostVector<std::uint8_t> bytes_of(std::string_view text)
{
    return QZ::HostVector<std::uint8_t>(text.begin(), text.end());
}

// Two materials and a mesh of three vertices, the last vertex ending on the
// last byte of the buffer.
QZ::HostVector<std::uint8_t> two_materials_two_meshes()
{
    return model_file([](qpkg::ChunkWriter3ds& w) {
        write_material(w, "Brick");
        write_material(w, "Glass");
        write_object(w, "first", [](qpkg::ChunkWriter3ds& o) {
            write_vertices(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
            // The fifth number is the face's material, which begin_faces does not write. It is 0
            // here, so a 1 found after the read can only come from the group below.
            begin_faces(o, {{0, 1, 2, 7, 0}});
            // The group must be written while the face chunk is still open, since it is a child of
            // that chunk. "Glass" is the second material, so face 0 ends up with material 1.
            write_group(o, "Glass", {0});
            // Closes the face chunk that begin_faces left open. write_object closes the triangle
            // object and the named object itself, so leaving this line out would shift every later
            // end by one chunk.
            o.end();
        });
        // This object has to stay last: closing the chunks around it adds no bytes, so the z of
        // its third vertex ends the file. The case that removes one byte relies on this to damage
        // the second mesh and leave the first whole.
        write_object(w, "second", [](qpkg::ChunkWriter3ds& o) {
            write_vertices(o, {{5, 5, 5}, {6, 5, 5}, {5, 6, 7.5f}});
        });
    });
}

// The file that `body` writes into an editor chunk after a material "Keep",
// with its last byte cut: the value written last lies partly past the end.
template <class Body>
QZ::HostVector<std::uint8_t> cut_after_keep(Body body)
{
    // Capturing by reference is fine here because model_file calls the lambda before it returns.
    auto bytes = model_file([&](qpkg::ChunkWriter3ds& w) {
        write_material(w, "Keep");
        body(w);
    });
    // The chunk lengths were filled in before the cut, so every open chunk now claims one byte
    // more than the buffer holds. A float keeps three of its four bytes, a 16-bit number one of
    // two, and a name loses its closing zero.
    bytes.pop_back();
    return bytes;
}

// The table separates two ways to stop. A chunk header that is missing, too short or out of bounds
// ends the walk and the read still succeeds; a value that runs past its bound breaks the read, and
// the record being built is dropped while finished ones stay.
TEST_F(Reader3ds, WalkEndsQuietlyOrBreaksOffAsTheBoundsSay)
{
    run_cases({
        {"empty buffer", [] { return QZ::HostVector<std::uint8_t>(); }, true, 0, 0,
            [](const read_result& r) { EXPECT_EQ(r.trace, ""); }},
        {"five bytes", [] { return QZ::HostVector<std::uint8_t>{0x4D, 0x4D, 0x10, 0x00, 0x00}; }, true, 0, 0,
            [](const read_result& r) { EXPECT_EQ(r.trace, ""); }},
        {"a DXF drawing", [] { return bytes_of("  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n"); }, true, 0, 0,
            [](const read_result& r) { EXPECT_LE(count_lines(r.trace), 2u); }},
        {"first chunk neither main nor editor",
            [] {
                qpkg::ChunkWriter3ds w;
                // The material sits inside a chunk that is not a valid root. Expecting no
                // materials shows that the reader does not search such a chunk for something it
                // knows.
                w.begin(id::version).u32(3);
                write_material(w, "Brick");
                w.end();
                return host_bytes(w.bytes());
            },
            true, 0, 0},
        {"main chunk whose length is below 6", [] { return QZ::HostVector<std::uint8_t>{0x4D, 0x4D, 5, 0, 0, 0, 0, 0}; },
            true, 0, 0, [](const read_result& r) { EXPECT_EQ(r.trace, ""); }},
        {"editor chunk as the first chunk",
            [] {
                qpkg::ChunkWriter3ds w;
                // An editor chunk without a main chunk around it is accepted as the root, so
                // several later cases leave out the outer chunk to keep their offsets short.
                w.begin(id::mdata);
                write_material(w, "Brick");
                w.end();
                return host_bytes(w.bytes());
            },
            true, 1, 0},
        {"a whole model, its last vertex on the last byte", two_materials_two_meshes, true, 2, 2},
        {"cut inside the last vertex",
            [] {
                // Only the second object's vertex list is damaged. The expected counts are
                // therefore two materials and one mesh, and the first mesh still has its three
                // vertices and its material index 1.
                auto bytes = two_materials_two_meshes();
                bytes.pop_back();
                return bytes;
            },
            false, 2, 1,
            [](const read_result& r) {
                EXPECT_EQ(text_of(r.model.materials[1].name), "Glass");
                EXPECT_EQ(r.model.meshes[0].vertices.size(), 3u);
                EXPECT_EQ(r.model.meshes[0].faces[0].material, 1);
            }},
        {"cut inside the vertex count",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_material(w, "Brick");
                    // The list holds one byte where its 16-bit count needs two. All lengths are
                    // honest here, so the chunk, its parents and the buffer end together in the
                    // middle of the count.
                    w.begin(id::named_object).name("cut").begin(id::tri_object).begin(id::point_array).u8(3);
                    w.end().end().end();
                });
            },
            false, 1, 0},
        {"cut inside the last face: the faces before it are traced, the mesh dropped",
            [] {
                return cut_after_keep([](qpkg::ChunkWriter3ds& w) {
                    write_object(w, "cut", [](qpkg::ChunkWriter3ds& o) {
                        // The cut takes the high byte of the second face's flags, the last value
                        // in the file. The first face is complete and reaches the trace; the
                        // second must not appear with a made-up flags value.
                        begin_faces(o, {{0, 1, 2, 9, 0}, {2, 1, 0, 0, 0}});
                        o.end();
                    });
                });
            },
            false, 1, 0,
            [](const read_result& r) {
                EXPECT_NE(r.trace.find("\n0 1 2 9\n"), std::string::npos);
                EXPECT_EQ(r.trace.find("\n2 1 0 0\n"), std::string::npos);
                EXPECT_EQ(r.trace.find("Mesh["), std::string::npos);
            }},
        {"cut inside the last texture coordinate",
            [] {
                return cut_after_keep([](qpkg::ChunkWriter3ds& w) {
                    write_object(w, "cut", [](qpkg::ChunkWriter3ds& o) {
                        // Two coordinate pairs are announced and the cut hits the v of the second.
                        // The first pair is traced as "0.5 1" before the read breaks.
                        o.begin(id::tex_verts).u16(2).f32(0.5f).f32(1).f32(0).f32(-2).end();
                    });
                });
            },
            false, 1, 0, [](const read_result& r) { EXPECT_NE(r.trace.find("\n0.5 1\n"), std::string::npos); }},
        {"cut inside a material group's face indices",
            [] {
                return cut_after_keep([](qpkg::ChunkWriter3ds& w) {
                    write_object(w, "cut", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}, {2, 1, 0, 0, 0}});
                        // The group names a material that exists and faces that exist, so the read
                        // can fail only because the second index has lost a byte, not because a
                        // lookup went wrong.
                        write_group(o, "Keep", {0, 1});
                        o.end();
                    });
                });
            },
            false, 1, 0},
        {"cut inside a material group's count",
            [] {
                return cut_after_keep([](qpkg::ChunkWriter3ds& w) {
                    write_object(w, "cut", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}});
                        // The count is the last value written, so the cut leaves it one byte. The
                        // name before it is whole and known, which keeps a failed name lookup from
                        // producing the same answer.
                        o.begin(id::msh_mat_group).name("Keep").u16(1).end();
                        o.end();
                    });
                });
            },
            false, 1, 0},
        {"a material group's name without its zero",
            [] {
                return cut_after_keep([](qpkg::ChunkWriter3ds& w) {
                    write_object(w, "cut", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}});
                        // The group has a name and no count, so its closing zero is the file's
                        // last byte and the one that is cut. The letters left still spell "Keep",
                        // and the read must fail all the same.
                        o.begin(id::msh_mat_group).name("Keep").end();
                        o.end();
                    });
                });
            },
            false, 1, 0},
        {"a texture file name without its zero drops its material",
            [] {
                return cut_after_keep([](qpkg::ChunkWriter3ds& w) {
                    // This material already has its name when its texture map breaks the read. It
                    // is still dropped, because an entry joins the model only once it is complete;
                    // the one material left is the earlier "Keep".
                    w.begin(id::mat_entry).chunk_name(id::mat_name, "Cut");
                    w.begin(id::mat_texmap).chunk_name(id::mat_mapname, "roof.jpg").end();
                    w.end();
                });
            },
            false, 1, 0,
            [](const read_result& r) { EXPECT_EQ(text_of(r.model.materials[0].name), "Keep"); }},
        {"cut inside a texture map's scale",
            [] {
                return cut_after_keep([](qpkg::ChunkWriter3ds& w) {
                    w.begin(id::mat_entry).begin(id::mat_texmap).chunk_f32(id::mat_map_vscale, 2.0f).end().end();
                });
            },
            false, 1, 0},
        {"child of length 5 ends its parent's walk",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_material(w, "A");
                    // A header alone takes six bytes, so a length of 5 cannot be right and gives
                    // no place to continue from. The walk of the editor chunk ends there: "A" is
                    // kept, "B" is not reached, and the read counts as a success.
                    w.begin(id::version).u32(3).end_with_length(5);
                    write_material(w, "B");
                });
            },
            true, 1, 0},
        {"child whose end would pass 2^32 - 1 is not read",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_material(w, "A");
                    // The entry starts at offset 26: two headers of 6 bytes, then 14 bytes for "A"
                    // (two headers, the letter and its zero). 26 + 4294967280 is 4294967306, which
                    // in 32 bits wraps to 10, an end that lies before the start. The chunk has to
                    // be refused before such an end is used.
                    w.begin(id::mat_entry).end_with_length(0xFFFFFFF0u);
                    write_material(w, "B");
                });
            },
            true, 1, 0,
            [](const read_result& r) {
                // Neither of its two header lines is written: the only material
                // entry traced is the first.
                const std::size_t first = r.trace.find("Chunk ID: afff ");
                // Without this the next search would start from npos + 1, which is 0, and could
                // report on the wrong occurrence.
                ASSERT_NE(first, std::string::npos);
                EXPECT_EQ(r.trace.find("Chunk ID: afff ", first + 1), std::string::npos);
                EXPECT_EQ(r.trace.find("Chunk size: 4294967280"), std::string::npos);
            }},
        {"child header cut by its parent's end",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::mdata);
                write_material(w, "A");
                // The editor chunk starts at offset 0, so size() is its length so far: 6 + 14 =
                // 20. Adding 5 leaves room for five of the six header bytes of "B". The trace then
                // holds the headers of the editor, the entry and its name at two lines each, and
                // one line more.
                const auto editor_length = static_cast<std::uint32_t>(w.size() + 5);
                write_material(w, "B");
                w.end_with_length(editor_length);
                return host_bytes(w.bytes());
            },
            true, 1, 0,
            [](const read_result& r) { EXPECT_EQ(count_lines(r.trace), 3u * 2 + 1); }},
        {"child reaching past its parent's end is read, its siblings are not",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::mdata);
                w.begin(id::mat_entry).chunk_name(id::mat_name, "A");
                // Measured after the name is written, at 20 bytes, and then shortened to 18. The
                // editor chunk thus ends right after the name's header, while the material entry,
                // with its honest length, ends two bytes later. The entry is still kept, but the
                // walk has no room left for "B".
                const auto editor_length = static_cast<std::uint32_t>(w.size() - 2);
                w.end();
                write_material(w, "B");
                w.end_with_length(editor_length);
                return host_bytes(w.bytes());
            },
            true, 1, 0},
        {"child reaching past its parent's end has its children looked for up to the parent's end only",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::mdata);
                w.begin(id::named_object).name("a");
                // Remembered so that the triangle object's true length can be worked out below,
                // when its vertex list has been written.
                const std::size_t tri_start = w.size();
                w.begin(id::tri_object);
                write_vertices(w, {{1, 2, 3}});
                // The triangle object's length also covers the vertex list after its object.
                constexpr std::size_t list_after = 6 + 2 + 12;
                // The true length is 26, a 6-byte header and a list of 20; 20 more makes 46. The
                // named object is closed with its honest length, so it ends before the second list
                // and sets the bound that the triangle object's own length exceeds.
                w.end_with_length(static_cast<std::uint32_t>(w.size() - tri_start + list_after)).end();
                write_vertices(w, {{7, 8, 9}});
                w.end();
                return host_bytes(w.bytes());
            },
            true, 0, 1,
            [](const read_result& r) {
                ASSERT_EQ(r.model.meshes[0].vertices.size(), 1u);
                EXPECT_EQ(r.model.meshes[0].vertices[0].x, 1.0f);
                // The list after the object is a child of the editor chunk only: its header
                // is traced once, its vertices not at all.
                const std::size_t list_header = r.trace.rfind("Chunk ID: 4110 ");
                ASSERT_NE(list_header, std::string::npos);
                // First and last occurrence agree, so at most one mesh was traced. Had there been
                // none, both would be npos, the largest value, and the comparison below would
                // fail.
                EXPECT_EQ(r.trace.rfind("Mesh["), r.trace.find("Mesh["));
                // The mesh was finished before the second list's header came up, which shows that
                // the list was met by the editor chunk's walk and not by the triangle object's.
                EXPECT_LT(r.trace.find("Mesh["), list_header);
                EXPECT_EQ(r.trace.find("\n7 8 9\n"), std::string::npos);
            }},
        {"chunk reaching past the end of the buffer has its children read",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::m3d_magic).begin(id::mdata);
                write_material(w, "A");
                write_material(w, "B");
                // Both lengths go far past the buffer but their ends stay within 32 bits: 6 +
                // 2147483647 is well below 4294967295. That sets this case apart from the refused
                // child above; here the buffer's end bounds the walk and both materials are read.
                w.end_with_length(0x7FFFFFFF).end_with_length(0x7FFFFFFF);
                return host_bytes(w.bytes());
            },
            true, 2, 0},
        {"a value of such a chunk's child past the end",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::m3d_magic).begin(id::mdata);
                write_material(w, "A");
                w.begin(id::mat_entry).begin(id::mat_name).u8('B');   // no zero before the end
                // The calls close the name, the entry, the editor and the main chunk in that
                // order. All four claim to reach past the buffer, so only the buffer's end can
                // stop the search for the name's zero, and the half-read entry is dropped.
                w.end_with_length(100).end_with_length(100).end_with_length(0x7FFFFFFF).end_with_length(0x7FFFFFFF);
                return host_bytes(w.bytes());
            },
            false, 1, 0},
        {"chunks that are not interpreted are skipped whole",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::m3d_magic).chunk_u16(id::version, 3).begin(id::mdata);
                // The content is text rather than chunks. If the reader walked into it, the
                // letters would be taken for headers, so the chunk must be stepped over by its
                // length.
                w.begin(id::version).name("ignored").end();
                write_object(w, "box", [](qpkg::ChunkWriter3ds& o) {
                    o.begin(id::mesh_matrix);
                    // Twelve floats, 48 bytes, between the triangle object's header and its vertex
                    // list. The list is found only if the skip lands exactly behind them.
                    for (int i = 0; i < 12; ++i) o.f32(1.0f);
                    o.end();
                    write_vertices(o, {{1, 2, 3}});
                    o.begin(id::smooth_group).u32(1).end();
                });
                // Only the editor's material entries are read, not the main chunk's.
                write_material(w, "not here");
                w.end();
                // A complete material entry, but a child of the main chunk. The expected count of
                // one shows that the place of an entry matters, not just its id.
                w.begin(id::mat_entry).chunk_name(id::mat_name, "outside").end();
                // Skipped for its content, yet its header still goes into the trace, which the
                // check looks for.
                w.begin(id::kfdata).chunk_u16(id::version, 5).end();
                w.end();
                return host_bytes(w.bytes());
            },
            true, 1, 1,
            [](const read_result& r) {
                EXPECT_EQ(text_of(r.model.materials[0].name), "not here");
                EXPECT_EQ(r.model.meshes[0].vertices.size(), 1u);
                EXPECT_NE(r.trace.find("Chunk ID: b000 (CHUNK_KFDATA)"), std::string::npos);
            }},
    });
}

// `count` material entries without a name, then a mesh whose group names
// the last of them.
QZ::HostVector<std::uint8_t> many_unnamed_materials(int count)
{
    // The count is captured by value and the inner lambda needs none. The number of entries
    // decides the outcome: with 65536 the group resolves to index 65535, which fits a face; with
    // 65537 it would be 65536, and the read fails instead of storing a value wrapped to 0.
    return model_file([=](qpkg::ChunkWriter3ds& w) {
        for (int i = 0; i < count; ++i) w.begin(id::mat_entry).end();
        write_object(w, "wall", [](qpkg::ChunkWriter3ds& o) {
            begin_faces(o, {{0, 1, 2, 0, 0}});
            write_group(o, "", {0});
            o.end();
        });
    });
}

// Groups are resolved while the file is read, against the materials already in the model. An
// unknown name, an index outside the face list or a material number too large for a face breaks
// the read and drops the mesh.
TEST_F(Reader3ds, MaterialGroupsNameMaterialsReadSoFar)
{
    run_cases({
        {"a group naming a later material",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_material(w, "Brick");
                    write_object(w, "wall", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}});
                        write_group(o, "Glass", {0});
                        o.end();
                    });
                    // Comes after the object that asks for it. The read has already failed by
                    // then, so this entry is not added and the expected material count is 1.
                    write_material(w, "Glass");
                });
            },
            false, 1, 0},
        {"a group with no material read at all",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_object(w, "wall", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}});
                        // There is nothing to look up in an empty material list, so the read fails
                        // rather than leaving the face with its default 0, which would name a
                        // material that does not exist.
                        write_group(o, "", {0});
                        o.end();
                    });
                });
            },
            false, 0, 0},
        {"a group naming a face out of range",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_material(w, "Brick");
                    write_object(w, "wall", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}, {0, 2, 3, 0, 0}});
                        // With two faces the valid indices are 0 and 1. Index 1 is accepted and 2
                        // is not, and one wrong index costs the whole mesh. The faces' own vertex
                        // numbers play no part, as this object has no vertex list.
                        write_group(o, "Brick", {1, 2});
                        o.end();
                    });
                });
            },
            false, 1, 0},
        {"a group whose name is a prefix of a material's",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_material(w, "Brick");
                    write_object(w, "wall", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}});
                        // Names must match in full, including their length, so "Bri" does not find
                        // "Brick".
                        write_group(o, "Bri", {0});
                        o.end();
                    });
                });
            },
            false, 1, 0},
        {"a group naming material 65535, the last a face can hold",
            [] { return many_unnamed_materials(65536); }, true, 65536, 1,
            [](const read_result& r) { EXPECT_EQ(r.model.meshes[0].faces[0].material, 65535); }},
        {"a group naming material 65536, beyond a face's 16 bits",
            [] { return many_unnamed_materials(65537); }, false, 65537, 0},
        {"equal names: the later material; unnamed faces keep 0; the last group wins",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_material(w, "Brick");
                    write_material(w, "Stone");
                    write_material(w, "Brick");
                    write_object(w, "wall", [](qpkg::ChunkWriter3ds& o) {
                        begin_faces(o, {{0, 1, 2, 0, 0}, {0, 2, 3, 0, 0}, {3, 2, 1, 0, 0}});
                        // "Brick" is both material 0 and material 2, and the later one is taken,
                        // so faces 1 and 2 get 2. The next group then moves face 2 to material 1.
                        // Face 0 is in no group and keeps 0.
                        write_group(o, "Brick", {1, 2});
                        write_group(o, "Stone", {2});
                        o.end();
                    });
                });
            },
            true, 3, 1,
            [](const read_result& r) {
                const auto& faces = r.model.meshes[0].faces;
                EXPECT_EQ(faces[0].material, 0);
                EXPECT_EQ(faces[1].material, 2);
                EXPECT_EQ(faces[2].material, 1);
            }},
    });
}

TEST_F(Reader3ds, MeshesTakeTheirListsInFileOrder)
{
    run_cases({
        {"a triangle object without children",
            [] { return model_file([](qpkg::ChunkWriter3ds& w) { write_object(w, "empty", [](qpkg::ChunkWriter3ds&) {}); }); },
            true, 0, 1,
            [](const read_result& r) {
                const mesh_3ds& mesh = r.model.meshes[0];
                EXPECT_TRUE(mesh.vertices.empty());
                EXPECT_TRUE(mesh.faces.empty());
                EXPECT_TRUE(mesh.tex_coords.empty());
            }},
        {"two vertex lists, faces out of range, texture coordinates",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    write_object(w, "box", [](qpkg::ChunkWriter3ds& o) {
                        write_vertices(o, {{1, 2, 3}, {4, 5, 6}});
                        // A second list in the same object is added to the first instead of
                        // replacing it: 2 + 1 gives three vertices, and this one has index 2.
                        write_vertices(o, {{-1.5f, 0.25f, 1e6f}});
                        // The second face points at vertices 9 and 65535 while the mesh has three.
                        // The reader stores such indices as they are, so code that uses a mesh has
                        // to check them against the vertex list before indexing.
                        begin_faces(o, {{0, 1, 2, 3, 0}, {9, 65535, 0, 0x8000, 0}});
                        // The face chunk must be closed before the texture coordinates, which are
                        // its sibling in the triangle object and not its child.
                        o.end();
                        o.begin(id::tex_verts).u16(2).f32(0.5f).f32(1).f32(0).f32(-2).end();
                    });
                });
            },
            true, 0, 1,
            [](const read_result& r) {
                const mesh_3ds& mesh = r.model.meshes[0];
                ASSERT_EQ(mesh.vertices.size(), 3u);
                EXPECT_EQ(mesh.vertices[1].y, 5.0f);
                EXPECT_EQ(mesh.vertices[2].x, -1.5f);
                EXPECT_EQ(mesh.vertices[2].z, 1e6f);
                ASSERT_EQ(mesh.faces.size(), 2u);
                EXPECT_EQ(mesh.faces[0].flags, 3);
                EXPECT_EQ(mesh.faces[1].a, 9);
                EXPECT_EQ(mesh.faces[1].b, 65535);
                EXPECT_EQ(mesh.faces[1].flags, 0x8000);
                ASSERT_EQ(mesh.tex_coords.size(), 2u);
                EXPECT_EQ(mesh.tex_coords[0].u, 0.5f);
                EXPECT_EQ(mesh.tex_coords[1].v, -2.0f);
            }},
        {"a named object with two triangle objects",
            [] {
                return model_file([](qpkg::ChunkWriter3ds& w) {
                    w.begin(id::named_object).name("pair");
                    w.begin(id::tri_object);
                    write_vertices(w, {{1, 1, 1}});
                    w.end();
                    // Each triangle object yields a mesh of its own, in file order, even under one
                    // shared name. The vertex counts 1 and 2 tell the two apart.
                    w.begin(id::tri_object);
                    write_vertices(w, {{2, 2, 2}, {3, 3, 3}});
                    w.end();
                    w.end();
                });
            },
            true, 0, 2,
            [](const read_result& r) {
                EXPECT_EQ(r.model.meshes[0].vertices.size(), 1u);
                EXPECT_EQ(r.model.meshes[1].vertices.size(), 2u);
            }},
        {"a named object whose name runs to the end of the buffer",
            [] {
                qpkg::ChunkWriter3ds w;
                // The single letter ends the buffer with no zero behind it. An unfinished name is
                // a broken value, so the read fails, unlike an unfinished header.
                w.begin(id::mdata).begin(id::named_object).u8('x').end().end();
                return host_bytes(w.bytes());
            },
            false, 0, 0},
    });
}

// A material entry holding the chunks that `body` writes.
template <class Body>
QZ::HostVector<std::uint8_t> material_file(Body body)
{
    return model_file([&](qpkg::ChunkWriter3ds& w) {
        w.begin(id::mat_entry);
        body(w);
        w.end();
    });
}

const material_3ds& only_material(const read_result& r)
{
    // Stands in when the read kept no material, so a failing case reports wrong values instead of
    // indexing an empty list. It is static because a reference to it is returned; in the other
    // case the reference points into r, which must outlive its use.
    static const material_3ds none{};
    return r.model.materials.empty() ? none : r.model.materials[0];
}

// Compares the floats exactly. That works because byte colours are expected as the same single
// division, such as 51.0f / 255.0f, and float colours come straight from the file.
void expect_color(const color_3ds& color, float red, float green, float blue)
{
    EXPECT_EQ(color.red, red);
    EXPECT_EQ(color.green, green);
    EXPECT_EQ(color.blue, blue);
}

// Two rules meet here. A linear colour beats a plain one whichever comes first, and between
// colours of equal standing the later one replaces the earlier, whether it is stored as bytes or
// as floats.
TEST_F(Reader3ds, ColoursPreferLinearOnesAndTheLastOfAKind)
{
    run_cases({
        {"linear bytes before plain bytes keep the linear colour",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    // The linear bytes give 1, 0 and 0.2. The plain colour that follows must not
                    // replace them, although it is the last one in the chunk.
                    w.begin(id::mat_ambient).chunk_rgb_bytes(id::lin_color_24, 255, 0, 51)
                        .chunk_rgb_bytes(id::color_24, 10, 20, 30).end();
                });
            },
            true, 1, 0, [](const read_result& r) { expect_color(only_material(r).ambient, 1.0f, 0.0f, 51.0f / 255.0f); }},
        {"plain bytes then linear bytes take the linear colour",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    w.begin(id::mat_diffuse).chunk_rgb_bytes(id::color_24, 10, 20, 30)
                        .chunk_rgb_bytes(id::lin_color_24, 0, 255, 0).end();
                });
            },
            true, 1, 0, [](const read_result& r) { expect_color(only_material(r).diffuse, 0.0f, 1.0f, 0.0f); }},
        {"linear floats win over plain floats after them",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    // The values 2 and -1 lie outside the usual 0 to 1 and are expected back
                    // unchanged: float colours are neither clamped nor scaled.
                    w.begin(id::mat_specular).chunk_rgb_floats(id::lin_color_f, 0.5f, 2.0f, -1.0f)
                        .chunk_rgb_floats(id::color_f, 9, 9, 9).end();
                });
            },
            true, 1, 0, [](const read_result& r) { expect_color(only_material(r).specular, 0.5f, 2.0f, -1.0f); }},
        {"among plain colours the last wins",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    w.begin(id::mat_ambient).chunk_rgb_floats(id::color_f, 0.5f, 0.5f, 0.5f)
                        .chunk_rgb_bytes(id::color_24, 0, 0, 255).end();
                });
            },
            true, 1, 0, [](const read_result& r) { expect_color(only_material(r).ambient, 0.0f, 0.0f, 1.0f); }},
        {"a colour chunk without colour children keeps the default",
            [] { return material_file([](qpkg::ChunkWriter3ds& w) { w.begin(id::mat_ambient).end(); }); },
            true, 1, 0, [](const read_result& r) { expect_color(only_material(r).ambient, 0.0f, 0.0f, 0.0f); }},
        {"a colour cut short breaks the read and drops the material",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    // Two of three floats are present. The lengths are those of the complete
                    // chunks, 6 + 12 = 18 and 6 + 18 = 24, so the headers look right and the break
                    // comes only when the third float is read past the end of the data.
                    w.begin(id::mat_ambient).begin(id::color_f).f32(1).f32(1).end_with_length(18).end_with_length(24);
                });
            },
            false, 0, 0},
    });
}

// Integer percentages are divided by 100 and float ones are stored as they stand, so 50 becomes
// 0.5 from one kind of child and stays 50 from the other. Code that uses these fields cannot tell
// which kind the file held.
TEST_F(Reader3ds, PercentagesHaveTwoScales)
{
    run_cases({
        {"integer 50 gives 0.5; float 50 gives 50; float 0.25 falloff",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    w.begin(id::mat_shin2pct).chunk_u16(id::int_percentage, 50).end();
                    w.begin(id::mat_transparency).chunk_f32(id::float_percentage, 50.0f).end();
                    w.begin(id::mat_xpfall).chunk_f32(id::float_percentage, 0.25f).end();
                });
            },
            true, 1, 0,
            [](const read_result& r) {
                EXPECT_EQ(only_material(r).shininess_strength, 0.5f);
                EXPECT_EQ(only_material(r).transparency, 50.0f);
                EXPECT_EQ(only_material(r).transparency_falloff, 0.25f);
            }},
        {"the last percentage child wins; none keeps 0",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    w.begin(id::mat_transparency).chunk_f32(id::float_percentage, 80.0f)
                        .chunk_u16(id::int_percentage, 30).end();
                    // Present but without a percentage child, so the field keeps its default 0.
                    w.begin(id::mat_shin2pct).end();
                });
            },
            true, 1, 0,
            [](const read_result& r) {
                EXPECT_EQ(only_material(r).transparency, 30.0f / 100.0f);
                EXPECT_EQ(only_material(r).shininess_strength, 0.0f);
            }},
        {"a percentage cut short",
            [] {
                return material_file([](qpkg::ChunkWriter3ds& w) {
                    // One byte of a 16-bit value, under lengths that fit the complete one: 6 + 2 =
                    // 8 and 6 + 8 = 14. The material is dropped along with the failed value.
                    w.begin(id::mat_transparency).begin(id::int_percentage).u8(1).end_with_length(8).end_with_length(14);
                });
            },
            false, 0, 0},
    });
}

TEST_F(Reader3ds, MaterialFieldsComeFromTheirChunks)
{
    const read_result r = read(material_file([](qpkg::ChunkWriter3ds& w) {
        w.chunk_name(id::mat_name, "Roof tiles");
        // An empty chunk: its mere presence sets the flag, as there is no value in it to read.
        w.begin(id::mat_self_illum).end();
        w.begin(id::mat_texmap);
        // A percentage inside the map chunk, placed before the fields that are checked; they must
        // still be read correctly after it.
        w.chunk_u16(id::int_percentage, 100);
        w.chunk_name(id::mat_mapname, "roof.JPG");
        w.chunk_f32(id::mat_map_uscale, 2.5f);
        w.chunk_f32(id::mat_map_vscale, 0.5f);
        w.chunk_f32(id::mat_map_ang, 45.0f);
        w.end();
    }));
    ASSERT_TRUE(r.ok);
    const material_3ds& m = only_material(r);
    EXPECT_EQ(text_of(m.name), "Roof tiles");
    EXPECT_TRUE(m.self_illum);
    EXPECT_EQ(text_of(m.texture_map.map_name), "roof.JPG");
    EXPECT_EQ(m.texture_map.u_scale, 2.5f);
    EXPECT_EQ(m.texture_map.v_scale, 0.5f);
    EXPECT_EQ(m.texture_map.angle, 45.0f);

    // An entry with no children still counts as a material and shows the defaults: empty names, a
    // false flag and zeros. The texture scale is therefore 0 and not 1 when the file gives none.
    const read_result plain = read(material_file([](qpkg::ChunkWriter3ds&) {}));
    ASSERT_TRUE(plain.ok);
    const material_3ds& d = only_material(plain);
    EXPECT_TRUE(d.name.empty());
    EXPECT_FALSE(d.self_illum);
    EXPECT_TRUE(d.texture_map.map_name.empty());
    EXPECT_EQ(d.texture_map.u_scale, 0.0f);
    EXPECT_EQ(d.transparency, 0.0f);
}

TEST_F(Reader3ds, EachListGrowsOnceToItsCount)
{
    const read_result r = read(model_file([](qpkg::ChunkWriter3ds& w) {
        write_object(w, "grid", [](qpkg::ChunkWriter3ds& o) {
            // Written by hand because write_vertices takes a fixed list of values. The count comes
            // first, followed by the records with x equal to their index, so the last one can be
            // recognised as 999.
            o.begin(id::point_array).u16(1000);
            for (int i = 0; i < 1000; ++i) o.f32(static_cast<float>(i)).f32(0).f32(0);
            o.end();
        });
    }));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.model.meshes.size(), 1u);
    EXPECT_EQ(r.model.meshes[0].vertices.size(), 1000u);
    // Equal size and capacity mean that the list was sized from the announced count. Growth by
    // doubling, for example, would end at 1024 and copy the records several times on the way.
    EXPECT_EQ(r.model.meshes[0].vertices.capacity(), 1000u);
    EXPECT_EQ(r.model.meshes[0].vertices[999].x, 999.0f);
}

TEST_F(Reader3ds, ACountBeyondTheBufferAllocatesNothingForIt)
{
    // One vertex, announced honestly or as 65535.
    const auto file_with = [](std::uint16_t count) {
        return model_file([=](qpkg::ChunkWriter3ds& w) {
            w.begin(id::named_object).name("liar").begin(id::tri_object);
            // The chunk's own length stays honest at 6 + 2 + 12 = 20 bytes whatever the count
            // says, so the two files differ only in the two bytes of the count.
            w.begin(id::point_array).u16(count).f32(1).f32(2).f32(3).end();
            w.end().end();
        });
    };
    // Returns the number of host memory requests made by one read and hands its result out through
    // r. The file is built before the call is entered, so its own requests fall outside the
    // measured span.
    const auto requests_of = [](const QZ::HostVector<std::uint8_t>& bytes, read_result& r) {
        const std::size_t before = sim::memory::counts().requests;
        r = read(bytes);
        return sim::memory::counts().requests - before;
    };
    read_result honest;
    const std::size_t requests_honest = requests_of(file_with(1), honest);
    read_result liar;
    const std::size_t requests_liar = requests_of(file_with(65535), liar);
    ASSERT_TRUE(honest.ok);
    EXPECT_FALSE(liar.ok);
    EXPECT_TRUE(liar.model.meshes.empty());
    // The one vertex present is traced before the break.
    EXPECT_NE(liar.trace.find("\n1 2 3\n"), std::string::npos);
    // The honest read makes two more requests, the vertex list and the mesh
    // list; the false count makes none.
    EXPECT_EQ(requests_liar + 2, requests_honest);
}

// A chunk the reader skips, of zero bytes: the records that a list chunk
// announces but does not hold would be found in it.
void write_filler(qpkg::ChunkWriter3ds& w)
{
    w.begin(id::version).raw(std::vector<std::uint8_t>(64, 0)).end();
}

// A material "Keep", then an object whose triangle object `body` writes,
// followed by a filler in the triangle object.
template <class Body>
QZ::HostVector<std::uint8_t> list_before_filler(Body body)
{
    return model_file([&](qpkg::ChunkWriter3ds& w) {
        write_material(w, "Keep");
        // The outer lambda takes body by reference as well, so the inner one can reach it; both
        // run before list_before_filler returns.
        write_object(w, "over", [&](qpkg::ChunkWriter3ds& o) {
            body(o);
            // Placed directly behind the list, the filler supplies enough bytes for the missing
            // record. Neither the buffer nor the triangle object ends there, so only the list
            // chunk's own end can stop the read.
            write_filler(o);
        });
    });
}

// The list breaks off as a count beyond the buffer does: the records inside
// the chunk are traced, the mesh is dropped and nothing after it is read.
void check_broken_list(const read_result& r, std::string_view traced_record)
{
    // An empty text means that the case has no record to look for in the trace, and this check is
    // skipped.
    if (!traced_record.empty()) {
        EXPECT_NE(r.trace.find(traced_record), std::string::npos) << r.trace;
    }
    EXPECT_EQ(r.trace.find("Mesh["), std::string::npos);
    // The filler's header would be traced if the walk went on after the list. Its absence shows
    // that the break left the triangle object at once.
    EXPECT_EQ(r.trace.find("Chunk ID: 2 "), std::string::npos);
    EXPECT_EQ(text_of(r.model.materials[0].name), "Keep");
}

TEST_F(Reader3ds, ListsWhoseRecordsOverrunTheirChunkBreakOff)
{
    run_cases({
        {"vertex list",
            [] {
                return list_before_filler([](qpkg::ChunkWriter3ds& o) {
                    // The chunk is 20 bytes long and announces 24 bytes of vertices where it holds
                    // 12. The second vertex would start at the filler's header, so reading it
                    // would turn an id and a length into coordinates.
                    o.begin(id::point_array).u16(2).f32(1).f32(2).f32(3).end();
                });
            },
            false, 1, 0, [](const read_result& r) { check_broken_list(r, "\n1 2 3\n"); }},
        {"face list",
            [] {
                return list_before_filler([](qpkg::ChunkWriter3ds& o) {
                    o.begin(id::face_array).u16(2).u16(0).u16(1).u16(2).u16(9).end();
                });
            },
            false, 1, 0, [](const read_result& r) { check_broken_list(r, "\n0 1 2 9\n"); }},
        {"texture coordinate list",
            [] {
                return list_before_filler([](qpkg::ChunkWriter3ds& o) {
                    o.begin(id::tex_verts).u16(2).f32(0.5f).f32(1).end();
                });
            },
            false, 1, 0, [](const read_result& r) { check_broken_list(r, "\n0.5 1\n"); }},
        {"material group's face indices",
            [] {
                // The filler's id, 2, would name an existing face.
                return list_before_filler([](qpkg::ChunkWriter3ds& o) {
                    // Three faces, so that index 2 exists. Otherwise the stray index would fail
                    // the range check and the case would pass for the wrong reason.
                    begin_faces(o, {{0, 1, 2, 0, 0}, {2, 1, 0, 0, 0}, {1, 2, 0, 0, 0}});
                    o.begin(id::msh_mat_group).name("Keep").u16(2).u16(0).end();
                    write_filler(o);
                    o.end();
                });
            },
            false, 1, 0, [](const read_result& r) { check_broken_list(r, ""); }},
        {"vertex list reaching past its triangle object: its records end with the triangle object",
            [] {
                qpkg::ChunkWriter3ds w;
                w.begin(id::m3d_magic).begin(id::mdata);
                write_material(w, "Keep");
                w.begin(id::named_object).name("over").begin(id::tri_object);
                const std::size_t list_start = w.size();
                w.begin(id::point_array).u16(2).f32(1).f32(2).f32(3).end();
                w.end().end();
                write_filler(w);
                w.end().end();
                // Done last, because the end of the buffer is known only once everything is
                // written. The list then covers the filler in the editor chunk by its own length,
                // and the end of the triangle object is what must stop its second vertex.
                w.reach_to_end(list_start);
                return host_bytes(w.bytes());
            },
            false, 1, 0, [](const read_result& r) { check_broken_list(r, "\n1 2 3\n"); }},
        {"lists that fill their chunks exactly are read whole",
            [] {
                return list_before_filler([](qpkg::ChunkWriter3ds& o) {
                    // The opposite edge: a record that ends exactly on its chunk's end is allowed.
                    // A bound that is one byte too strict would fail here, for the vertices,
                    // coordinates, faces or group indices.
                    o.begin(id::point_array).u16(1).f32(1).f32(2).f32(3).end();
                    o.begin(id::tex_verts).u16(1).f32(0.5f).f32(1).end();
                    begin_faces(o, {{0, 0, 0, 0, 0}});
                    write_group(o, "Keep", {0});
                    o.end();
                });
            },
            true, 1, 1},
    });
}

// `objects` named objects whose vertex list (or face or texture coordinate
// list) holds nothing but its count, 65,535, followed by a filler that holds
// the bytes of as many records as that: every list announces the filler's
// bytes as its records.
QZ::HostVector<std::uint8_t> short_lists_before_filler(int objects, std::uint16_t list_id, std::uint32_t stride)
{
    constexpr std::uint16_t count = 65535;
    qpkg::ChunkWriter3ds w;
    w.begin(id::m3d_magic).begin(id::mdata);
    for (int i = 0; i < objects; ++i) {
        w.begin(id::named_object).name("o").begin(id::tri_object);
        // Eight bytes, a header and a count. With its name and the two chunks around it an object
        // takes 22 bytes, so 100 objects add only 2200 bytes to the file.
        w.begin(list_id).u16(count).end();
        w.end().end();
    }
    // 65535 records of 12 bytes are 786420 bytes. If 100 objects each took them as their own
    // vertices, the model would need about 78 million bytes for a file below 800 thousand.
    w.begin(id::version).raw(std::vector<std::uint8_t>(std::size_t{count} * stride, 0)).end();
    w.end().end();
    return host_bytes(w.bytes());
}

TEST_F(Reader3ds, ShortListChunksKeepMemoryLinearInTheFileSize)
{
    struct list_kind {
        const char* label;
        std::uint16_t id;
        std::uint32_t stride;
    };
    for (const list_kind& kind : {list_kind{"vertices", id::point_array, 12}, list_kind{"faces", id::face_array, 8},
             list_kind{"texture coordinates", id::tex_verts, 8}}) {
        SCOPED_TRACE(kind.label);
        // Two sizes, since the file hardly grows between them: memory that followed the number of
        // objects would rise fourfold and pass the limit below.
        for (const int objects : {25, 100}) {
            SCOPED_TRACE(objects);
            const auto bytes = short_lists_before_filler(objects, kind.id, kind.stride);
            // Taken after the file is built and compared while r is still alive, so the difference
            // is what the model holds, without the input buffer.
            const std::size_t live_before = sim::memory::counts().live_bytes;
            const read_result r = read(bytes);
            const std::size_t kept = sim::memory::counts().live_bytes - live_before;
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.model.meshes.empty());
            // Each record kept takes at least its bytes in the file; without a
            // bound by its own chunk, every object would keep the filler again.
            EXPECT_LE(kept, 2 * bytes.size());
        }
    }
}

// `objects` named objects, each holding a triangle object that reaches to the
// end of the buffer, each followed by a vertex list of three vertices in the
// editor chunk: every triangle object overlaps all later lists.
QZ::HostVector<std::uint8_t> objects_reaching_to_the_end(int objects)
{
    qpkg::ChunkWriter3ds w;
    w.begin(id::m3d_magic).begin(id::mdata);
    std::vector<std::size_t> tri_starts;
    for (int i = 0; i < objects; ++i) {
        w.begin(id::named_object).name("o");
        tri_starts.push_back(w.size());
        // Closed empty and with an honest length for now; the starts collected above are used to
        // stretch it once the file is complete. The named object around it keeps its honest end.
        w.begin(id::tri_object).end().end();
        const auto x = static_cast<float>(i);
        write_vertices(w, {{x, 0, 0}, {x, 1, 0}, {x, 0, 1}});
    }
    w.end().end();
    // Only the triangle objects are stretched. The first then covers the lists of all objects, the
    // last only its own, which is why following those lengths would cost a sum of 1 to n lists.
    for (const std::size_t start : tri_starts) w.reach_to_end(start);
    return host_bytes(w.bytes());
}

TEST_F(Reader3ds, ChildrenReachingPastTheirParentsKeepTheReadLinear)
{
    struct work {
        std::size_t vertices_kept = 0;
        std::size_t trace_lines = 0;
        std::size_t requests = 0;
    };
    // Reads one file and gathers three measures of the work done. The file is built before the
    // request counter is noted, so only the read is counted.
    const auto work_for = [](int objects) {
        const auto bytes = objects_reaching_to_the_end(objects);
        const std::size_t requests_before = sim::memory::counts().requests;
        const read_result r = read(bytes);
        work w;
        w.requests = sim::memory::counts().requests - requests_before;
        EXPECT_TRUE(r.ok);
        // Every object still gives a mesh, though an empty one: a length that is too large limits
        // the search for children but does not remove the record.
        EXPECT_EQ(r.model.meshes.size(), static_cast<std::size_t>(objects));
        for (const mesh_3ds& mesh : r.model.meshes) w.vertices_kept += mesh.vertices.size();
        w.trace_lines = count_lines(r.trace);
        return w;
    };
    const work small = work_for(100);
    const work large = work_for(400);
    // Every triangle object ends with its named object, so none takes a list.
    EXPECT_EQ(small.vertices_kept, 0u);
    EXPECT_EQ(large.vertices_kept, 0u);
    // Four times the objects may cost at most four times the work. Following every stretched
    // length would visit 5050 lists for 100 objects and 80200 for 400, nearly sixteen times as
    // many.
    EXPECT_LE(large.trace_lines, 4 * small.trace_lines);
    EXPECT_LE(large.requests, 4 * small.requests);
}

// Fails the first host memory request of a read, then the second, and so on until a read gets
// through, so each place that allocates is hit once. Whatever a failed read left live is found by
// the fixture's TearDown, which runs after the locals here are gone.
TEST_F(Reader3ds, OutOfMemoryAnywherePassesOnAndLeavesNothing)
{
    // Built once, before any failure is set, so that the requests that fail belong to the read and
    // not to the writing of the file.
    const auto bytes = two_materials_two_meshes();
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        sim::memory::fail_nth_request(n);
        const read_result r = read(bytes);
        // Switched off before the checks and before the next round, so that a failure not yet used
        // up cannot strike outside the read.
        sim::memory::fail_nth_request(0);
        // Success means that n has passed the last request the read makes, so there is nothing
        // left to fail.
        if (r.ok) {
            EXPECT_EQ(r.model.meshes.size(), 2u);
            break;
        }
        // Out of memory is not a damaged file: it reaches the caller.
        EXPECT_TRUE(r.out_of_memory);
        // The reader notes the exception in the trace before letting it go on, so the trace must
        // end with these two lines.
        EXPECT_TRUE(r.trace.ends_with("Exception!\nstd::bad_alloc\n")) << r.trace;
        // Ends the loop if no read ever succeeds, which would otherwise run without end.
        ASSERT_LT(n, 1000u);
    }
}

// Uses no fixture, since comparing two points needs neither the chunk-name table nor the memory
// check.
TEST(PointsEqual, ComparesExactly)
{
    EXPECT_TRUE(points_equal({1, 2, 3}, {1, 2, 3}));
    // The nearest float is two steps above 3, a difference of about 0.0000005. It must count as
    // different, so a comparison with a tolerance would fail here.
    EXPECT_FALSE(points_equal({1, 2, 3}, {1, 2, 3.0000005f}));
    EXPECT_FALSE(points_equal({1, 2, 3}, {2, 2, 3}));
    EXPECT_FALSE(points_equal({1, 2, 3}, {1, 3, 3}));
    // Zero and minus zero are equal as numbers though their bits differ, so comparing the memory
    // of the points would give the wrong answer.
    EXPECT_TRUE(points_equal({0.0f, 0, 0}, {-0.0f, 0, 0}));
}

} // namespace
