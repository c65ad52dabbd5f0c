// The import command end to end against the fake host table and the
// runtime's dialog driver: settings from the user's copy, the project list
// loop, the archive import and the deletion, the project-import-settings
// dialog and the project location.
#include "import_fixture.hpp"

#include "Quorvik.hpp"
#include "import/project_list_dialog.hpp"

#include <fstream>

namespace {

using namespace import_fixture;

using map_package::area_text;

std::vector<qpkg::PackageEntry> package_entries() { return map_package::entries({"Terreng.3ds", "Veg.3ds", "Gjerder.3ds"}); }

class ImportCommand : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        sim::fs::set_special_location(9, (scratch_.path() / "Documents").string());
        sim::fs::set_special_location(13, (scratch_.path() / "Import").string());
        sim::dialogs::set_base_folder(scratch_.path().string());
        std::filesystem::create_directories(scratch_.path() / "Downloads");
        write_user_settings(true);
        // The shipped object library's part, so that the placement after OK
        // runs through without a report.
        fake_host::made().known_libparts["Quorvik_Geocoordinate"] = 900;
        fake_host::made().libpart_params[900] = {};
    }

    // The user's copy of the settings: every category included or none, and
    // attribute values that tell the categories apart.
    void write_user_settings(bool include_all)
    {
        static const char* const names[] = {"terrain", "houses", "roads", "fences", "customobj", "water", "vegetation"};
        std::string text;
        for (int c = 0; c < 7; ++c) {
            const std::string n = names[c];
            const std::string v = std::to_string(10 + c);
            text += "[include_" + n + "=" + (include_all ? "1" : "0") + "]\n";
            for (const char* key : {"pen_", "fill_", "fillpen_", "bckgrnd_", "surface_", "layer_"}) {
                text += "[" + std::string(key) + n + "=" + v + "]\n";
            }
        }
        text += std::string("[include_customs_2d=") + (include_all ? "1" : "0") + "]\n[customs_2d_pen=21]\n[customs_2d_layer=22]\n";
        write("Documents/Quorvik/terrainsettings.txt", text);
    }

    void run()
    {
        MenuImportMap();
        EXPECT_EQ(sim::dialogs::leftover_message(), "");
    }
    void unpacked_project(const std::string& name)
    {
        qpkg::write_zip_file((scratch_.path() / "Downloads" / (name + ".zip")).string(), package_entries());
        answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/)" + name +
                R"(.zip"}, {"dialog": 32501, "do": [{"click": 2}]}])");
        run();
        sim::dialogs::reset();
        sim::dialogs::set_fatal_handler([](const std::string& message) { ADD_FAILURE() << message; });
        sim::dialogs::set_base_folder(scratch_.path().string());
        fake_host::host().reports.clear();
    }
    static host_geolocation_record& geo() { return fake_host::host().geolocation; }
};

TEST_F(ImportCommand, AnArchiveIsUnpackedIntoANewProjectThatTheListShows)
{
    qpkg::write_zip_file((scratch_.path() / "Downloads" / "Kart_2023.v2.zip").string(), package_entries());
    answers(R"([{"dialog": 32501, "do": [{"click": 15}]},
                {"file": "Downloads/Kart_2023.v2.zip"},
                {"dialog": 32501, "do": [{"click": 2}]}])");
    run();
    const std::filesystem::path project = import_folder_ / "Kart_2023.v2";
    EXPECT_EQ(scratch_.read(relative(project / "3D-modell" / "Area.json")), area_text);
    EXPECT_TRUE(std::filesystem::exists(project / "3D-modell" / "Basiskart" / "Alle data.dxf"));

    const auto& list = item(14);
    ASSERT_EQ(list.cells.size(), 1u);
    EXPECT_EQ(list.cells[0][0], "Kart_2023.v2");
    EXPECT_EQ(std::vector<std::int32_t>(list.icons[0].begin() + 1, list.icons[0].end()),
              (std::vector<std::int32_t>{icon_cell_on, icon_cell_absent, icon_cell_on, icon_cell_on, icon_cell_absent,
                                         icon_cell_absent, icon_cell_absent, icon_cell_on, icon_cell_off}));
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32501, 0, 32501}));
    EXPECT_EQ(fake_host::host().location_gets, 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ImportCommand, AnArchiveOfAnExistingNameIsNotUnpacked)
{
    write_project("Kart", {0}, false);
    qpkg::write_zip_file((scratch_.path() / "Downloads" / "Kart.zip").string(), package_entries());
    answers(R"([{"dialog": 32501, "do": [{"click": 15}]},
                {"file": "Downloads/Kart.zip"},
                {"dialog": 32509, "do": [{"click": 1}]},
                {"dialog": 32501, "do": [{"click": 2}]}])");
    run();
    EXPECT_FALSE(std::filesystem::exists(package_path("Kart") / "Area.json"));
    EXPECT_FALSE(std::filesystem::exists(package_path("Kart") / "3ds" / "Veg.3ds"));
    EXPECT_EQ(item(14).cells.size(), 1u);
}

TEST_F(ImportCommand, ACancelledFileDialogShowsTheListAgain)
{
    fake_host::host().language = "NOR";
    answers(R"([{"dialog": 32521, "do": [{"click": 15}]}, {"file": null}, {"dialog": 32521, "do": [{"click": 2}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32521, 0, 32521}));
}

TEST_F(ImportCommand, ArchiveEntriesLeadingOutsideTheProjectFolderAreNotWritten)
{
    std::vector<qpkg::PackageEntry> entries = package_entries();
    entries.push_back(qpkg::file_entry("../evil.txt", "evil"));
    entries.push_back(qpkg::file_entry("../../evil2.txt", "evil"));
    entries.push_back(qpkg::file_entry((scratch_.path() / "absolute.txt").string(), "evil"));
    entries.push_back(qpkg::file_entry("3D-modell/../../../up.txt", "evil"));
    entries.push_back(qpkg::link_entry("3D-modell/link", "../../.."));
    qpkg::write_zip_file((scratch_.path() / "Downloads" / "Evil.zip").string(), entries);
    answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/Evil.zip"},
                {"dialog": 32501, "do": [{"click": 2}]}])");
    run();
    EXPECT_TRUE(std::filesystem::exists(package_path("Evil") / "Area.json")) << "the safe entries are written";
    for (const std::filesystem::path& outside :
         {import_folder_ / "evil.txt", scratch_.path() / "Import" / "evil2.txt", scratch_.path() / "absolute.txt",
          import_folder_ / "up.txt", package_path("Evil") / "link"}) {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside))) << outside;
    }
    EXPECT_TRUE(reports().empty()) << "the extraction's outcome is not reported";
    sim::record::clear();
}

TEST_F(ImportCommand, DeletingTwoMarkedProjectsOfWhichOneFailsShowsOneError)
{
    for (const char* name : {"A", "B", "C"}) write_project(name, {0}, false);
    sim::fs::fail_delete_of("C");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 10}, {"list": 14, "row": 3, "field": 10},
                                         {"click": 16}]},
                {"dialog": 32505, "do": [{"click": 1}]},
                {"dialog": 32506, "do": [{"click": 1}]},
                {"dialog": 32501, "do": [{"click": 2}]}])");
    run();
    EXPECT_FALSE(std::filesystem::exists(project_path("A")));
    EXPECT_TRUE(std::filesystem::exists(project_path("B")));
    EXPECT_TRUE(std::filesystem::exists(project_path("C")));
    const auto& list = item(14);
    ASSERT_EQ(list.cells.size(), 2u);
    EXPECT_EQ(list.cells[0][0], "B");
    EXPECT_EQ(list.icons[1].back(), icon_cell_off) << "a fresh scan has no marks";
    // The error dialog showed the count.
    bool shown_one = false;
    for (const std::string& line : sim::dialogs::log()) shown_one = shown_one || line.rfind("32506 msg 1", 0) == 0;
    EXPECT_TRUE(shown_one);
}

TEST_F(ImportCommand, DeletionWithoutFailureOrAnsweredNoShowsNoErrorDialog)
{
    write_project("A", {0}, false);
    write_project("B", {0}, false);
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 10}, {"click": 16}]},
                {"dialog": 32505, "do": [{"click": 2}]},
                {"dialog": 32501, "do": [{"list": 14, "row": 2, "field": 10}, {"click": 16}]},
                {"dialog": 32505, "do": [{"click": 1}]},
                {"dialog": 32501, "do": [{"click": 2}]}])");
    run();
    EXPECT_TRUE(std::filesystem::exists(project_path("A")));
    EXPECT_FALSE(std::filesystem::exists(project_path("B")));
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32501, 32505, 32501, 32505, 32501}));
}

TEST_F(ImportCommand, OkLeadsThroughTheSettingsDialogToTheProjectLocation)
{
    unpacked_project("Kart");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                {"dialog": 32508, "do": [{"set": 32, "value": 7}, {"click": 1}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32501, 32508}));
    EXPECT_EQ(item(3).text, "Kart");
    // Included: terrain, roads, fences and the base map.
    for (std::size_t c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        const bool included = c == 0 || c == 2 || c == 3;
        EXPECT_EQ(item(static_cast<std::int16_t>(25 + c)).value, included ? 1 : 0);
        EXPECT_FALSE(item(static_cast<std::int16_t>(25 + c)).enabled);
        for (const int first : {11, 18, 32, 39, 46, 53, 60, 67, 74, 81, 88, 95}) {
            EXPECT_EQ(item(static_cast<std::int16_t>(first + c)).enabled, included) << "item " << first + c;
        }
        EXPECT_EQ(item(static_cast<std::int16_t>(39 + c)).value, static_cast<std::int32_t>(10 + c));
    }
    EXPECT_EQ(item(107).value, 1);
    EXPECT_TRUE(item(108).enabled);
    EXPECT_EQ(item(108).value, 21);
    EXPECT_EQ(item(110).value, 22);
    EXPECT_FALSE(item(110).visible);
    EXPECT_EQ(item(60).value, 7) << "the chooser follows its number field";
    EXPECT_EQ(fake_host::host().attribute_controls.size(), 7u * 6 + 2);

    EXPECT_EQ(fake_host::host().location_sets, 1);
    EXPECT_EQ(geo().latitude, 59.91);
    EXPECT_EQ(geo().longitude, 10.75);
    EXPECT_EQ(geo().survey_east_negated, -262000.0);
    EXPECT_EQ(text_of(geo().coordinate_system), "EUREF89 UTM32");
    EXPECT_EQ(text_of(geo().height_system), "NN2000");
    EXPECT_EQ(text_of(geo().projection), "UTM");
    EXPECT_EQ(text_of(geo().zone), "32");
    EXPECT_TRUE(reports().empty()) << ::testing::PrintToString(reports());
}

TEST_F(ImportCommand, ASetLocationIsAskedForAndNoLeavesItUnchanged)
{
    unpacked_project("Kart");
    geo().latitude = 63.4;
    geo().longitude = 10.4;
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                {"dialog": 32508, "do": [{"click": 1}]},
                {"dialog": 32510, "do": [{"click": 2}]}])");
    run();
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_EQ(geo().latitude, 63.4);
    EXPECT_EQ(text_of(geo().zone), "");
}

TEST_F(ImportCommand, CancelInTheSettingsDialogLeavesTheLocationUntouched)
{
    unpacked_project("Kart");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                {"dialog": 32508, "do": [{"click": 2}]}])");
    run();
    EXPECT_EQ(fake_host::host().location_gets, 0);
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_TRUE(fake_host::host().libparts_created.empty()) << "nothing is placed";
    EXPECT_TRUE(fake_host::made().elements.empty());
}

TEST_F(ImportCommand, AProjectWithoutAnOriginFileIsImportedAndLeavesTheLocation)
{
    unpacked_project("Kart");
    std::filesystem::remove(package_path("Kart") / "Lokalt nullpunkt.txt");
    geo().latitude = 63.4;
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                {"dialog": 32508, "do": [{"click": 1}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32501, 32508}));
    EXPECT_FALSE(fake_host::made().elements.empty()) << "the selection is placed";
    EXPECT_EQ(fake_host::host().location_gets, 0);
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_EQ(geo().latitude, 63.4);
}

TEST_F(ImportCommand, AChosenProjectWithNothingIncludedEndsQuietly)
{
    unpacked_project("Kart");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 2}, {"list": 14, "row": 1, "field": 4},
                                         {"list": 14, "row": 1, "field": 5}, {"list": 14, "row": 1, "field": 9},
                                         {"click": 1}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), std::vector<std::int32_t>{32501});
    EXPECT_TRUE(reports().empty());
}

TEST_F(ImportCommand, OnlyTheBaseMapStillFindsTheSideFiles)
{
    unpacked_project("Kart");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 2}, {"list": 14, "row": 1, "field": 4},
                                         {"list": 14, "row": 1, "field": 5}, {"list": 14, "row": 1, "field": 1},
                                         {"click": 1}]},
                {"dialog": 32508, "do": [{"click": 1}]}])");
    run();
    EXPECT_EQ(item(107).value, 1);
    EXPECT_EQ(item(25).value, 0);
    EXPECT_EQ(fake_host::host().location_sets, 1) << "the origin file was found from the base map's folder";
}

TEST_F(ImportCommand, ABadAreaFileEndsTheImportBeforeTheSettingsDialog)
{
    unpacked_project("Kart");
    write(relative(package_path("Kart") / "Area.json"), "{\"coordinates\": [[[1, 2], [\"x\", 3]]]}");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), std::vector<std::int32_t>{32501});
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find("Area.json) could not be read: point 2"), std::string::npos) << reports()[0];
    EXPECT_EQ(fake_host::host().location_gets, 0);

    std::filesystem::remove(package_path("Kart") / "Area.json");
    fake_host::host().reports.clear();
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]}])");
    run();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "Error: Area file (Area.json) could not be read: the map package has no such file!");
}

TEST_F(ImportCommand, ResetRestoresTheDefaultsOfTheIncludedCategoriesOnly)
{
    unpacked_project("Kart");
    // Fences (3) switched off in the list; roads' and fences' pens changed.
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 5}, {"list": 14, "row": 1, "field": 1},
                                         {"click": 1}]},
                {"dialog": 32508, "do": [{"set": 34, "value": 99}, {"set": 108, "value": 98}, {"click": 4},
                                         {"click": 2}]}])");
    run();
    EXPECT_EQ(item(34).value, 12) << "an included category takes its default again";
    EXPECT_EQ(item(62).value, 12);
    EXPECT_EQ(item(108).value, 21);
    EXPECT_EQ(item(35).value, 13) << "fences keep theirs";
    EXPECT_FALSE(item(35).enabled);
}

} // namespace
