/*
 * Checks how a selection of files gets its shared placement: the plan comes from the outline in
 * the area file, the height from the vertices of the 3DS models, and the same box goes to every
 * entry. A test adds entries to the fixture, passes them on together with an area file, and reads
 * back the answer, the boxes and the host's reports. A missing first model or a bad area file
 * leaves the entries as they were, while a broken model only ends the scan.
 */
#include "import_fixture.hpp"

#include "import/selection_extent.hpp"

#include <limits>

namespace {

using namespace import_fixture;

class SelectionExtent : public ImportTest {
protected:
    // One entry per file (written when content is given), in order.
    void add_entry(std::uint32_t category, const std::string& name, const std::string* content)
    {
        // With null content the entry names a file that is never written, which is how a test gets
        // a missing model.
        if (content != nullptr) write(name, *content);
        QZ::HostPtr<import_entry> entry = QZ::make_host<import_entry>();
        entry->category = category;
        entry->location = location_of(scratch_.path() / name);
        entries_.push_back(std::move(entry));
    }
    import_locations with_area(const std::string& json)
    {
        write("Area.json", json);
        import_locations locations;
        locations.area_file = location_of(scratch_.path() / "Area.json");
        return locations;
    }
    void TearDown() override
    {
        // clear destroys the entries but keeps the vector's buffer; shrink_to_fit asks for that to
        // go as well before the base fixture is torn down.
        entries_.clear();
        entries_.shrink_to_fit();
        ImportTest::TearDown();
    }
    // A pointer and a count into entries_, not a copy: a later add_entry may move the buffer and
    // leave an earlier selection dangling.
    import_selection selection() const { return {entries_.data(), entries_.size()}; }

    QZ::HostVector<QZ::HostPtr<import_entry>> entries_;
};

// The 350.5 gives a plan width of 250.5, so a size that dropped its fraction shows up as 250.
const std::string area_100_350 = R"({"coordinates": [[[100.0, 20.0], [350.5, 20.0], [350.5, 80.0], [100.0, 80.0]]]})";

TEST_F(SelectionExtent, HeightFromTheModelsAndPlanFromTheOutline)
{
    // The models' x and y lie far outside the outline: only the outline counts.
    const std::string terrain = model_3ds_bytes({{-5000, 9000, 12.25f}, {1, 1, 30}});
    const std::string roads = model_3ds_bytes({{7000, -300, 45.75f}});
    const std::string base_map = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";
    add_entry(0, "Terreng.3ds", &terrain);
    add_entry(2, "Veg.3ds", &roads);
    add_entry(100, "Alle data.dxf", &base_map);

    // Heights run from 12.25 in the first model to 45.75 in the second, 33.5 in all, cut to 33.
    // The base map adds no height but receives the same box.
    ASSERT_EQ(compute_selection_placement(selection(), with_area(area_100_350)), NoError);
    for (const QZ::HostPtr<import_entry>& entry : entries_) {
        SCOPED_TRACE(entry->category);
        EXPECT_EQ(entry->box_minimum.x, 100.0);
        EXPECT_EQ(entry->box_minimum.y, 20.0);
        EXPECT_EQ(entry->box_minimum.z, 12.25);
        EXPECT_EQ(entry->sizes[0], 250u);
        EXPECT_EQ(entry->sizes[1], 60u);
        EXPECT_EQ(entry->sizes[2], 33u);
        EXPECT_EQ(entry->position.x, 0.0);
        EXPECT_EQ(entry->position.y, 0.0);
        EXPECT_EQ(entry->position.z, 0.0);
        EXPECT_EQ(entry->angle, 0.0);
    }
    EXPECT_TRUE(reports().empty());
}

// A vertex with a coordinate that is not finite is drawn by nothing and
// enters no range: an infinite height does not empty the height range.
TEST_F(SelectionExtent, VerticesThatAreNotFiniteAreLeftOut)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Two of the skipped vertices have finite heights, 99 and -7, beside a bad x or y. A test of z
    // alone would let them widen the range to -7 through 99.
    const std::string terrain =
        model_3ds_bytes({{1, 1, 12.25f}, {2, 2, inf}, {3, 3, -inf}, {nan, 4, 99}, {5, inf, -7}});
    const std::string roads = model_3ds_bytes({{7, 3, 45.75f}, {inf, 0, 60}});
    add_entry(0, "Terreng.3ds", &terrain);
    add_entry(2, "Veg.3ds", &roads);
    ASSERT_EQ(compute_selection_placement(selection(), with_area(area_100_350)), NoError);
    for (const QZ::HostPtr<import_entry>& entry : entries_) {
        EXPECT_EQ(entry->box_minimum.z, 12.25);
        EXPECT_EQ(entry->sizes[2], 33u);
    }
}

TEST_F(SelectionExtent, VerticesEnterAsStoredInSinglePrecision)
{
    const std::string model = model_3ds_bytes({{0, 0, 12.3f}, {0, 0, 20}});
    add_entry(0, "Terreng.3ds", &model);
    selection_box box;
    ASSERT_EQ(models_bounding_box(selection(), &box), NoError);
    // 12.3f widened to double is about 12.30000019, so being equal to it and unequal to 12.3 shows
    // that the stored float is used as it is.
    EXPECT_EQ(box.min_z, static_cast<double>(12.3f));
    EXPECT_NE(box.min_z, 12.3);
}

struct EmptyRangeCase {
    const char* name;
    std::vector<std::string> models;   // empty text: the base map
    std::string area;
    // In the order y, x, z: {20, 100, 0} means y 20 and x 100.
    yxz_point minimum;
    std::uint64_t sizes[3];
};

TEST_F(SelectionExtent, EmptyRangesGiveZeroMinimumAndSize)
{
    const std::vector<EmptyRangeCase> cases = {
        {"only the base map", {""}, area_100_350, {20, 100, 0}, {250, 60, 0}},
        {"a model without vertices", {model_3ds_bytes({})}, area_100_350, {20, 100, 0}, {250, 60, 0}},
        {"an outline without points", {model_3ds_bytes({{0, 0, 2}, {0, 0, 7.5f}})}, R"({"coordinates": []})",
         {0, 0, 2}, {0, 0, 5}},
        {"nothing at all", {}, R"({"coordinates": [[]]})", {0, 0, 0}, {0, 0, 0}},
        {"sizes are cut toward zero", {model_3ds_bytes({{0, 0, 0}, {0, 0, 10.99f}})},
         R"({"coordinates": [[[0.5, 0.5], [1.4, 2.45]]]})", {0.5, 0.5, 0}, {0, 1, 10}},
    };
    for (const EmptyRangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all cases, so the entries of the case before have to go first.
        entries_.clear();
        const std::string base_map = "0\nEOF\n";
        for (std::size_t i = 0; i < c.models.size(); ++i) {
            const bool is_base_map = c.models[i].empty();
            add_entry(is_base_map ? 100 : 0, "model" + std::to_string(i), is_base_map ? &base_map : &c.models[i]);
        }
        // In the case of the cut sizes x spans 1.4 - 0.5 = 0.9 and becomes 0, y spans 1.95 and
        // becomes 1, and z spans 10.99 and becomes 10.
        ASSERT_EQ(compute_selection_placement(selection(), with_area(c.area)), NoError);
        for (const QZ::HostPtr<import_entry>& entry : entries_) {
            EXPECT_EQ(entry->box_minimum.y, c.minimum.y);
            EXPECT_EQ(entry->box_minimum.x, c.minimum.x);
            EXPECT_EQ(entry->box_minimum.z, c.minimum.z);
            for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(entry->sizes[axis], c.sizes[axis]) << "axis " << axis;
        }
    }
}

TEST_F(SelectionExtent, AMissingFirstFileStopsBeforeTheOthersAndWritesNothing)
{
    const std::string model = model_3ds_bytes({{0, 0, 1}});
    add_entry(0, "Terreng.3ds", nullptr);
    add_entry(1, "Bygning.3ds", &model);
    // The second file would fail too: it is not read.
    std::filesystem::remove(scratch_.path() / "Bygning.3ds");

    const host_error answer = compute_selection_placement(selection(), with_area(area_100_350));
    EXPECT_NE(answer, NoError);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "Error: 3DS File (" + (scratch_.path() / "Terreng.3ds").string() + ") not found!");
    for (const QZ::HostPtr<import_entry>& entry : entries_) {
        EXPECT_EQ(entry->box_minimum.x, 0.0);
        EXPECT_EQ(entry->sizes[0], 0u);
    }
}

TEST_F(SelectionExtent, AnUnreadableModelEndsTheScanWithTheModelsBefore)
{
    const std::string first = model_3ds_bytes({{0, 0, 3}, {0, 0, 4}});
    std::string broken = model_3ds_bytes({{0, 0, 100}});
    broken.resize(broken.size() - 6);   // the vertex list breaks off
    const std::string third = model_3ds_bytes({{0, 0, -50}});
    add_entry(0, "Terreng.3ds", &first);
    add_entry(1, "Bygning.3ds", &broken);
    add_entry(2, "Veg.3ds", &third);

    ASSERT_EQ(compute_selection_placement(selection(), with_area(area_100_350)), NoError);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "Error while parsing 3DS File (" + (scratch_.path() / "Bygning.3ds").string() + ")!");
    // Only the first model counts, 3 to 4. The 100 of the broken model would give a size of 97,
    // and going on to the third would give a minimum of -50. The entry behind the broken file
    // still gets the box.
    EXPECT_EQ(entries_[2]->box_minimum.z, 3.0);
    EXPECT_EQ(entries_[2]->sizes[2], 1u);
}

TEST_F(SelectionExtent, ABadAreaFileEndsTheStepWithoutWritingAnEntry)
{
    const std::string model = model_3ds_bytes({{0, 0, 1}, {0, 0, 9}});
    add_entry(0, "Terreng.3ds", &model);
    EXPECT_EQ(compute_selection_placement(selection(), with_area("{\"coordinates\": [[[0, \"x\"]]]}")), APIERR_BADVALUE);
    // The model's heights alone would give 8, so a 0 shows that nothing is written until the
    // outline has been read as well.
    EXPECT_EQ(entries_[0]->sizes[2], 0u);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find("Area.json"), std::string::npos);

    // An area location that was never set gives the same answer as a file with bad content.
    import_locations none;
    EXPECT_EQ(compute_selection_placement(selection(), none), APIERR_BADVALUE);
    EXPECT_EQ(entries_[0]->sizes[2], 0u);
}

} // namespace
