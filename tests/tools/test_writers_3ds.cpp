// The 3DS chunk writer, the model writer and the seven category models.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "chunk_tree_3ds.hpp"
#include "package/package_writer.hpp"

namespace {

// Reads four bytes from offset at, lowest byte first. Only the top byte is cast before its shift:
// the others stay positive as int, while a byte of 0x80 or more shifted by 24 would land in the
// sign bit. The caller must make sure that at + 3 is inside the vector.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// A chunk's length covers its own header, a 2-byte id and a 4-byte length, and all that is nested
// in it. The name chunk is 6 + 2 letters + 1 zero = 9, its parent 6 + 9 = 15, and the outermost 6
// + 10 + 15 = 31. The lengths are read at 2 past the start of each chunk, just after the id.
TEST(ChunkWriter3ds, FillsInTheLengthsOfNestedChunksWhenTheyClose)
{
    qpkg::ChunkWriter3ds out;
    out.begin(0x4D4D);
    out.chunk_u32(0x0002, 3);     // 10 bytes
    out.begin(0x3D3D);
    out.chunk_name(0xA000, "ab"); // 9 bytes
    out.end();
    out.end();
    const std::vector<std::uint8_t>& bytes = out.bytes();
    ASSERT_EQ(bytes.size(), 6u + 10u + 6u + 9u);
    EXPECT_EQ(bytes[0], 0x4D);
    EXPECT_EQ(bytes[1], 0x4D);
    EXPECT_EQ(u32_at(bytes, 2), 31u);
    EXPECT_EQ(u32_at(bytes, 6 + 2), 10u);
    EXPECT_EQ(u32_at(bytes, 6 + 10 + 2), 15u);
    EXPECT_EQ(u32_at(bytes, 6 + 10 + 6 + 2), 9u);
    EXPECT_EQ(bytes.back(), 0); // the name's zero
}

TEST(ChunkWriter3ds, WritesLittleEndianValuesAndSingleFloats)
{
    qpkg::ChunkWriter3ds out;
    out.u16(0x1234);
    out.u32(0xA1B2C3D4);
    out.f32(1.0f);
    // The float 1.0 has the bit pattern 0x3F800000, so it ends the list as 00 00 80 3F.
    EXPECT_EQ(out.bytes(), (std::vector<std::uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00, 0x80, 0x3F}));
}

TEST(ChunkWriter3ds, MakesMalformedFilesOnRequest)
{
    qpkg::ChunkWriter3ds out;
    out.begin(0x4D4D);
    out.begin(0x4110);
    out.u16(1);
    // The chunk really takes 6 + 2 = 8 bytes. Its false length must not disturb the parent, which
    // measures the bytes written and so gets 6 + 8 = 14.
    out.end_with_length(5); // shorter than a header
    out.end();
    EXPECT_EQ(u32_at(out.bytes(), 8), 5u);
    EXPECT_EQ(u32_at(out.bytes(), 2), 14u);
    // Nine bytes end inside the inner chunk's length field, which starts at offset 8. The lengths
    // are checked first because they could not be read after the cut.
    out.truncate(9);
    EXPECT_EQ(out.size(), 9u);
}

// The failed end() must leave the writer usable, as the begin() after it shows. With one chunk
// open its length is still a placeholder, so bytes() has to throw instead of handing out the
// buffer.
TEST(ChunkWriter3ds, RefusesUnbalancedChunks)
{
    qpkg::ChunkWriter3ds out;
    EXPECT_THROW(out.end(), std::logic_error);
    out.begin(0x4D4D);
    EXPECT_EQ(out.open_chunks(), 1u);
    EXPECT_THROW(static_cast<void>(out.bytes()), std::logic_error);
}

// The smallest model that still tells the cases apart: the only face uses material 1, which leaves
// material 0 unused, and the third vertex alone has a height other than 0. The names hold letters
// outside ASCII, so a change in their bytes would show as well.
qpkg::ModelDescription one_triangle()
{
    qpkg::ModelDescription model;
    model.materials.push_back(qpkg::ModelMaterial{.name = "Rød"});
    model.materials.push_back(qpkg::ModelMaterial{.name = "Blå"});
    qpkg::ModelObject object;
    object.name = "T";
    object.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 2}};
    object.faces = {{0, 1, 2, 1}};
    model.objects.push_back(object);
    return model;
}

// Both materials are expected in the material list, but the object has a group only for the
// second, since no face refers to the first. The model has no texture coordinates, which is
// allowed and gives a count of 0.
TEST(ModelWriter3ds, WritesATreeWhoseLengthsAddUpWithGroupsOnlyForUsedMaterials)
{
    const std::vector<std::uint8_t> bytes = qpkg::write_model_3ds(one_triangle());
    const WalkedModel walked = walk_3ds(bytes);
    ASSERT_TRUE(walked.ok) << walked.error;
    EXPECT_EQ(walked.materials, (std::vector<std::string>{"Rød", "Blå"}));
    ASSERT_EQ(walked.objects.size(), 1u);
    EXPECT_EQ(walked.objects[0].name, "T");
    EXPECT_EQ(walked.objects[0].vertices, 3u);
    EXPECT_EQ(walked.objects[0].faces, 1u);
    EXPECT_EQ(walked.objects[0].tex_coords, 0u);
    EXPECT_EQ(walked.objects[0].groups, std::vector<std::string>{"Blå"});
    EXPECT_EQ(walked.heights, (std::vector<float>{0.0f, 0.0f, 2.0f}));
}

TEST(ModelWriter3ds, TheWalkCatchesALengthThatDoesNotAddUp)
{
    std::vector<std::uint8_t> bytes = qpkg::write_model_3ds(one_triangle());
    // Offset 2 holds the low byte of the main chunk's length. The change is undone before the
    // stray byte is appended, so that the second check fails for the trailing byte alone.
    bytes[2] = static_cast<std::uint8_t>(bytes[2] + 1); // main chunk one byte too long
    EXPECT_FALSE(walk_3ds(bytes).ok);
    bytes[2] = static_cast<std::uint8_t>(bytes[2] - 1);
    bytes.push_back(0);
    EXPECT_FALSE(walk_3ds(bytes).ok);
}

TEST(ModelWriter3ds, RefusesModelsThatCannotBeWritten)
{
    struct Case {
        const char* what;
        void (*spoil)(qpkg::ModelDescription&);
    };
    // Each case breaks one rule by the least amount. Corner 3 is one past vertices 0 to 2,
    // material 2 is one past materials 0 and 1, two texture coordinates face three vertices, and
    // 65536 vertices are one more than a 16-bit count can hold.
    const Case cases[] = {
        {"missing corner", [](qpkg::ModelDescription& m) { m.objects[0].faces[0].c = 3; }},
        {"missing material", [](qpkg::ModelDescription& m) { m.objects[0].faces[0].material = 2; }},
        {"texture coordinates not one per vertex", [](qpkg::ModelDescription& m) { m.objects[0].tex_coords.resize(2); }},
        {"too many vertices", [](qpkg::ModelDescription& m) { m.objects[0].vertices.resize(65536); }},
    };
    for (const Case& c : cases) {
        // A fresh model for each case keeps the damage of one from causing the exception expected
        // of the next.
        qpkg::ModelDescription model = one_triangle();
        c.spoil(model);
        EXPECT_THROW(qpkg::write_model_3ds(model), std::invalid_argument) << c.what;
    }
}

// The materials must match exactly and in order, since faces refer to them by position. The two
// counts are lower bounds.
struct CategoryExpectation {
    std::uint32_t category;
    std::vector<std::string> materials;
    std::size_t min_objects;
    std::size_t min_faces; // over all objects
};

TEST(CategoryModels, EachIsAWellFormedTreeWithItsMaterialsAndEnoughGeometry)
{
    const qpkg::Scene scene = qpkg::make_scene(7, 16);
    const CategoryExpectation expected[] = {
        {0, {"Terreng"}, 1, 200},
        {1, {"Fasade", "Tak"}, 3, 36},
        {2, {"Asfalt"}, 1, 32},
        {3, {"Gjerde"}, 1, 40},
        {4, {"Stolpe", "Lampe"}, 4, 48},
        {5, {"Vann"}, 1, 16},
        {6, {"Stamme", "Krone"}, 6, 60},
    };
    for (const CategoryExpectation& e : expected) {
        const qpkg::ModelDescription model = qpkg::category_model(scene, e.category, "ORTOFOTO.JPG");
        const WalkedModel walked = walk_3ds(qpkg::write_model_3ds(model));
        ASSERT_TRUE(walked.ok) << e.category << ": " << walked.error;
        EXPECT_EQ(walked.materials, e.materials) << e.category;
        EXPECT_GE(walked.objects.size(), e.min_objects) << e.category;
        std::size_t faces = 0;
        for (const WalkedObject& o : walked.objects) {
            faces += o.faces;
            // A face left out of the material groups would make the grouped count smaller than the
            // face count.
            EXPECT_EQ(o.grouped_faces, o.faces) << e.category << " " << o.name << ": every face has a material";
        }
        EXPECT_GE(faces, e.min_faces) << e.category;
        for (const float z : walked.heights) {
            EXPECT_GT(z, 90.0f) << e.category;
            EXPECT_LT(z, 140.0f) << e.category;
        }
    }
    // Category 7 is the first number past the valid range.
    EXPECT_THROW(qpkg::category_model(scene, 7, ""), std::invalid_argument);
}

TEST(CategoryModels, TheTerrainIsTexturedOverTheWholeArea)
{
    const qpkg::Scene scene = qpkg::make_scene(1, 16);
    const qpkg::ModelDescription model = qpkg::category_model(scene, 0, "ORTOFOTO.JPG");
    const WalkedModel walked = walk_3ds(qpkg::write_model_3ds(model));
    ASSERT_TRUE(walked.ok) << walked.error;
    EXPECT_EQ(walked.texture_maps, std::vector<std::string>{"ORTOFOTO.JPG"});
    ASSERT_EQ(walked.objects.size(), 1u);
    EXPECT_EQ(walked.objects[0].tex_coords, walked.objects[0].vertices);
    // The scene has 16 by 12 cells and each cell is split into two triangles, 384 in all.
    EXPECT_EQ(walked.objects[0].faces, 16u * 12u * 2u);
    // Ordering by x + y finds opposite corners of the grid: the smallest sum is at the origin and
    // the largest at (width, depth). The same trick on u + v below gives 0 and 1 + 1 = 2, so the
    // picture is stretched once over the area.
    const auto [lo, hi] = std::minmax_element(model.objects[0].vertices.begin(), model.objects[0].vertices.end(),
                                              [](const qpkg::Point3& a, const qpkg::Point3& b) { return a.x + a.y < b.x + b.y; });
    EXPECT_EQ(lo->x, 0.0f);
    EXPECT_EQ(lo->y, 0.0f);
    EXPECT_EQ(hi->x, static_cast<float>(scene.width));
    EXPECT_EQ(hi->y, static_cast<float>(scene.depth));
    const auto [uv_lo, uv_hi] = std::minmax_element(model.objects[0].tex_coords.begin(), model.objects[0].tex_coords.end(),
                                                    [](const qpkg::UV& a, const qpkg::UV& b) { return a.u + a.v < b.u + b.v; });
    EXPECT_EQ(uv_lo->u + uv_lo->v, 0.0f);
    EXPECT_EQ(uv_hi->u + uv_hi->v, 2.0f);
}

TEST(CategoryModels, SolidsStandOnTheGroundInsideTheArea)
{
    const qpkg::Scene scene = qpkg::make_scene(3, 8);
    for (const std::uint32_t category : {1u, 3u, 4u, 5u, 6u}) {
        const qpkg::ModelDescription model = qpkg::category_model(scene, category, "");
        for (const qpkg::ModelObject& o : model.objects) {
            // The start value is above any height in the scene, so the first vertex replaces it.
            float lowest = 1e9f;
            for (const qpkg::Point3& p : o.vertices) {
                EXPECT_GE(p.x, 0.0f) << category << " " << o.name;
                EXPECT_LE(p.x, static_cast<float>(scene.width)) << category << " " << o.name;
                EXPECT_GE(p.y, 0.0f) << category << " " << o.name;
                EXPECT_LE(p.y, static_cast<float>(scene.depth)) << category << " " << o.name;
                lowest = std::min(lowest, p.z);
            }
            // The ground is sampled at the first vertex only, so an object needs at least one
            // vertex. The margin of 0.3 leaves room for the pond, whose surface is set 0.2 above
            // its lowest sampled ground.
            const qpkg::Point3 first = o.vertices.front();
            EXPECT_LE(lowest, static_cast<float>(qpkg::terrain_height(scene, first.x, first.y)) + 0.3f)
                << category << " " << o.name << " floats";
        }
    }
}

} // namespace
