/*
 * Runs the folder scan on real folders below a scratch import folder and checks which projects and
 * categories it finds and what it selects for import. A test writes packages, scans, marks a
 * project as chosen and then calls filter_user_selection, which fills the selection and
 * current_project. That order matters: a scan discards the earlier projects and the selection, so
 * marks are set after it and pointers to projects do not outlive the next one. The last test works
 * on the sorted name list alone, without folders or fixture.
 */
#include "import_fixture.hpp"

#include "import/folder_scan.hpp"

namespace {

using namespace import_fixture;

class FolderScan : public ImportTest {
protected:
    // Hands the settings over before scanning, since the include flags of the projects are taken
    // from them. Changes a test made through settings() earlier are kept, as the same object is
    // returned each time.
    import_folder_scan& scanned()
    {
        scan_.settings = &settings();
        scan_.scan();
        return scan_;
    }
    std::vector<std::string> project_names()
    {
        std::vector<std::string> names;
        for (const project_node* p = scan_.first_project.get(); p != nullptr; p = p->next.get()) {
            names.emplace_back(p->name.c_str());
        }
        return names;
    }
    void TearDown() override
    {
        // The base class counts live host memory and releases the settings that scan_ points to.
        // The scan must let go of its projects first, because the member itself is destroyed only
        // after TearDown.
        scan_.clear();
        ImportTest::TearDown();
    }

    import_folder_scan scan_;
};

TEST_F(FolderScan, ProjectsAreTheSubFoldersInAscendingOrder)
{
    // Made out of order, so that the ascending order can only come from the scan.
    for (const char* name : {"b", "a", "c"}) std::filesystem::create_directories(project_path(name));
    write(relative(import_folder_ / "loose.zip"), "not a project");
    scanned();
    EXPECT_EQ(project_names(), (std::vector<std::string>{"a", "b", "c"}));

    // The links run both ways.
    const project_node* a = scan_.first_project.get();
    EXPECT_EQ(a->previous, nullptr);
    EXPECT_EQ(a->next->previous, a);
    // Rows count from 1, so with three projects row 3 is the last, and both 0 and 4 answer null.
    EXPECT_EQ(scan_.project_at_row(3)->name, "c");
    EXPECT_EQ(scan_.project_at_row(4), nullptr);
    EXPECT_EQ(scan_.project_at_row(0), nullptr);
}

TEST_F(FolderScan, AMissingImportFolderListsNothing)
{
    settings().user_import_folder = QZ::UniString((import_folder_ / "absent").string().c_str(), CC_UTF8);
    scanned();
    EXPECT_EQ(scan_.first_project, nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(FolderScan, OnlyExactCategoryFileNamesMakeACategoryPresent)
{
    write_project("Kart", {import_category::terrain}, false);
    write(relative(package_path("Kart") / "3ds" / "veg.3ds"), "wrong case");
    std::filesystem::create_directories(package_path("Kart") / "3ds" / "Bygning.3ds");   // a folder, not a file
    write(relative(package_path("Kart") / "3ds" / "extra" / "Veg.3ds"), "below a sub-folder");
    write(relative(package_path("Kart") / "Basiskart" / "Alle data.dxf"), "0\nEOF\n");
    // Terrain is present on disk but switched off in the settings, which keeps the two flags
    // apart: present is 1 and include is 0.
    settings().ini_import[import_category::terrain] = 0;

    const project_node& project = *scanned().first_project;
    // Flag 0 is terrain and flag 7 the base map. The near misses written above leave the flags
    // between them at 0.
    const std::uint8_t present[] = {1, 0, 0, 0, 0, 0, 0, 1};
    const std::uint8_t include[] = {0, 0, 0, 0, 0, 0, 0, 1};
    for (std::size_t i = 0; i < category_flag_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(project.present[i], present[i]);
        EXPECT_EQ(project.include[i], include[i]) << "a present category takes its setting";
    }
    EXPECT_EQ(project.delete_mark, 0);
    EXPECT_EQ(project.chosen, 0);
}

TEST_F(FolderScan, ARescanDiscardsTheProjectsAndTheSelection)
{
    write_project("Kart", {0}, false);
    scanned().first_project->chosen = 1;
    // The selection must hold something before the rescan, or the zero at the end would prove
    // nothing.
    ASSERT_TRUE(scan_.filter_user_selection());
    ASSERT_EQ(scan_.user_selection_count(), 1u);
    std::filesystem::remove_all(project_path("Kart"));
    scan_.scan();
    EXPECT_EQ(scan_.first_project, nullptr);
    EXPECT_EQ(scan_.user_selection_count(), 0u);
}

// One selection to try. The base map has two numbers: 7 as a flag in excluded, and 100 as a
// category in expected.
struct SelectionCase {
    const char* name;
    std::vector<std::size_t> models;
    bool base_map;
    std::vector<std::uint32_t> excluded;   // include flags cleared after the scan
    bool choose;
    std::vector<std::uint32_t> expected;   // categories in entry order
};

TEST_F(FolderScan, TheSelectionHoldsThePresentIncludedCategoriesInOrder)
{
    const std::vector<SelectionCase> cases = {
        {"terrain, roads and the base map", {0, 2}, true, {}, true, {0, 2, 100}},
        {"all seven and the base map", {6, 5, 4, 3, 2, 1, 0}, true, {}, true, {0, 1, 2, 3, 4, 5, 6, 100}},
        {"only the base map", {}, true, {}, true, {100}},
        {"an excluded category is left out", {0, 1}, false, {1}, true, {0}},
        {"nothing included", {3}, true, {3, 7}, true, {}},
        {"no project chosen", {0}, true, {}, false, {}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty import folder, or models of the case before would be
        // found again.
        std::filesystem::remove_all(import_folder_);
        std::filesystem::create_directories(import_folder_);
        write_project("Kart", {}, c.base_map);
        for (const std::size_t m : c.models) write_project("Kart", {m}, false);
        project_node& project = *scanned().first_project;
        // Cleared on the scanned project and not in the settings, as a user's choice after the
        // scan would be. A new scan would set the flags afresh.
        for (const std::uint32_t flag : c.excluded) project.include[flag] = 0;
        project.chosen = c.choose ? 1 : 0;

        ASSERT_TRUE(scan_.filter_user_selection());
        EXPECT_EQ(scan_.current_project, c.choose ? &project : nullptr);
        std::vector<std::uint32_t> categories;
        for (const QZ::HostPtr<import_entry>& entry : scan_.selection()) {
            categories.push_back(entry->category);
            EXPECT_EQ(entry->pen, 0);
            EXPECT_EQ(entry->sizes[2], 0u);
            const std::string file = entry->category == 100 ? "Basiskart/Alle data.dxf"
                                                           : "3ds/" + std::string(category_file_names[entry->category]);
            // make_preferred turns the slashes into the platform's own separator before the paths
            // are compared as text.
            EXPECT_EQ(path_of(entry->location), (package_path("Kart") / file).make_preferred().string());
        }
        EXPECT_EQ(categories, c.expected);
        EXPECT_STREQ(scan_.message, "");
    }
}

TEST_F(FolderScan, TheFirstChosenProjectIsTaken)
{
    write_project("A", {0}, false);
    write_project("B", {1}, false);
    scanned();
    // Row 2 is project B, whose only model has category 1. Project A comes first in the list but
    // is not chosen, so it must be passed over.
    scan_.project_at_row(2)->chosen = 1;
    scan_.project_at_row(1)->chosen = 0;
    ASSERT_TRUE(scan_.filter_user_selection());
    ASSERT_EQ(scan_.user_selection_count(), 1u);
    EXPECT_EQ(scan_.selection()[0]->category, 1u);
    EXPECT_EQ(scan_.current_project, scan_.project_at_row(2));
}

TEST(FolderScanList, NamesAreKeptInAscendingOrderWithoutRepeats)
{
    folder_scan_list list;
    // Eight names with three repeats leave five. They arrive unsorted, so nodes are inserted at
    // the front, in the middle and at the end.
    for (const char* name : {"m", "c", "x", "c", "a", "m", "z", "a"}) list.insert_sorted_name(QZ::UniString(name, CC_UTF8));
    std::vector<std::string> names;
    const name_node* last = nullptr;
    for (const name_node* n = list.first(); n != nullptr; n = n->next.get()) {
        // Each node must point back to the one just visited, and the first one to null, so an
        // insertion that mends only one of the two links is caught.
        EXPECT_EQ(n->previous, last);
        names.emplace_back(n->name.c_str());
        last = n;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "m", "x", "z"}));

    // Names not wanted are dropped.
    list.clear();
    // A file is dropped both before folders are wanted and after, so wanting folders does not let
    // files in.
    list.add_file(QZ::UniString("f", CC_UTF8));
    list.want_folders = 1;
    list.add_file(QZ::UniString("f", CC_UTF8));
    EXPECT_EQ(list.first(), nullptr);
    list.add_folder(QZ::UniString("d", CC_UTF8));
    ASSERT_NE(list.first(), nullptr);
    EXPECT_EQ(list.first()->name, "d");
}

} // namespace
