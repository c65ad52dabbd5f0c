// The import command end to end against the fake host table and the
// runtime's dialog driver: settings from the user's copy, the project list
// loop, the archive import and the deletion, the project-import-settings
// dialog and the project location.
#include "import_fixture.hpp"

#include "import/import_command.hpp"
#include "import/project_list_dialog.hpp"

#include "package/damaged_zip.hpp"
#include "folder_link.hpp"

#include <fstream>
#include <functional>

namespace {

using namespace import_fixture;

using map_package::area_text;

// Drives MenuImportMap through scripted dialog answers and checks the result on disk, in the
// dialogs as they closed and in the fake host's records. A test puts archives or projects in the
// scratch folder, loads its answers, calls run() and then reads item(), reports() or the location.
// The answers follow the order in which the dialogs open, so a change in the command's flow means
// a change in the scripts. Tests that need a project with all its side files first send this
// package through the command's own archive import and then clear the traces of that run.
std::vector<qpkg::PackageEntry> package_entries() { return map_package::entries({"Terreng.3ds", "Veg.3ds", "Gjerder.3ds"}); }

class ImportCommand : public ImportTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: it resets the host table, the dialogs and the file system
        // state that the lines below fill in, and it sets import_folder_.
        ImportTest::SetUp();
        // The command finds its folders through these two settings: the user's copy of the
        // settings is written below Documents, and import_folder_ lies below Import.
        sim::fs::set_special_location(9, (scratch_.path() / "Documents").string());
        sim::fs::set_special_location(13, (scratch_.path() / "Import").string());
        // File answers such as "Downloads/Kart.zip" are relative to this folder.
        sim::dialogs::set_base_folder(scratch_.path().string());
        std::filesystem::create_directories(scratch_.path() / "Downloads");
        write_user_settings(true);
        // The shipped object library's part, so that the placement after OK
        // runs through without a report.
        fake_host::made().known_libparts["Quorvik_Geocoordinate"] = 900;
        // The key has to be the index given to the library part in the line above; the part is
        // known but has no parameters.
        fake_host::made().libpart_params[900] = {};
    }

    // The user's copy of the settings: every category included or none, and
    // attribute values that tell the categories apart.
    void write_user_settings(bool include_all)
    {
        // The position in this list is the category number that the tests use as c, so the order
        // matters. All six attributes of a category share the value 10 + c: roads, at 2, get 12
        // and fences, at 3, get 13.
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
        // The base map's 21 and 22 lie outside the 10 to 16 of the categories, so a mix-up of the
        // two shows in the checks.
        text += std::string("[include_customs_2d=") + (include_all ? "1" : "0") + "]\n[customs_2d_pen=21]\n[customs_2d_layer=22]\n";
        write("Documents/Quorvik/terrainsettings.txt", text);
    }

    // The leftover check fails a test whose script was not used up, so a dialog that should have
    // opened but did not is noticed even where the test does not look at the list of shown
    // dialogs.
    void run()
    {
        MenuImportMap();
        EXPECT_EQ(sim::dialogs::leftover_message(), "");
    }
    // Makes the project by running the archive import and closing the list with Cancel. That run
    // does not touch the project location, so its counters are still at zero when the test's own
    // run starts.
    void unpacked_project(const std::string& name)
    {
        qpkg::write_zip_file((scratch_.path() / "Downloads" / (name + ".zip")).string(), package_entries());
        answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/)" + name +
                R"(.zip"}, {"dialog": 32501, "do": [{"click": 2}]}])");
        run();
        next_run();
    }
    // Answers, dialogs and reports fresh for another run of the command.
    void next_run()
    {
        // The reset is followed by the same handler and base folder as in the set-up. Only the
        // dialogs and reports start anew: files on disk, the stored location and the host's
        // counters carry over to the next run.
        sim::dialogs::reset();
        sim::dialogs::set_fatal_handler([](const std::string& message) { ADD_FAILURE() << message; });
        sim::dialogs::set_base_folder(scratch_.path().string());
        fake_host::host().reports.clear();
    }
    // A reference into the fake host, so a test can seed the location before a run and see
    // afterwards whether it changed.
    static host_geolocation_record& geo() { return fake_host::host().geolocation; }

    // The project names of every project list that closed, in order.
    using ClosedList = std::vector<std::string>;
    // Item 14 of dialog 32501 is the project list, with the name in its first cell. The entry is
    // added before the rows are looked at, so a list that closed without projects still counts, as
    // an empty one.
    static std::vector<ClosedList> closed_project_lists()
    {
        std::vector<ClosedList> lists;
        for (const sim::dialogs::ClosedDialog& dialog : sim::dialogs::closed_dialogs()) {
            if (dialog.id != 32501) continue;
            ClosedList& names = lists.emplace_back();
            for (const auto& each : dialog.items) {
                if (each.item != 14) continue;
                for (const auto& row : each.cells) names.push_back(row.at(0));
            }
        }
        return lists;
    }
};

TEST_F(ImportCommand, AnArchiveIsUnpackedIntoANewProjectThatTheListShows)
{
    // The name has a dot of its own: only the last extension is dropped, which leaves Kart_2023.v2
    // as the project name.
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
    // The first icon cell belongs to the name column and is skipped. The rest are the seven
    // categories in order, then the base map, then the deletion mark: terrain, roads, fences and
    // the base map are there, the other four are absent and the mark is off. Clicks count fields
    // from 1, so icon index 1 is field 2.
    EXPECT_EQ(std::vector<std::int32_t>(list.icons[0].begin() + 1, list.icons[0].end()),
              (std::vector<std::int32_t>{icon_cell_on, icon_cell_absent, icon_cell_on, icon_cell_on, icon_cell_absent,
                                         icon_cell_absent, icon_cell_absent, icon_cell_on, icon_cell_off}));
    // The file dialog appears as 0 in the list of shown dialogs.
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32501, 0, 32501}));
    EXPECT_EQ(fake_host::host().location_gets, 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ImportCommand, AnArchiveOfAnExistingNameIsNotUnpacked)
{
    // The existing project has only the terrain model. The archive also holds an area file and a
    // roads model, so either of them turning up later would mean that the archive was merged into
    // it.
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
    // With this language the list is dialog 32521 instead of 32501, with the same item numbers; a
    // null file stands for a cancelled file dialog.
    fake_host::host().language = "NOR";
    answers(R"([{"dialog": 32521, "do": [{"click": 15}]}, {"file": null}, {"dialog": 32521, "do": [{"click": 2}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32521, 0, 32521}));
}

// One bad archive and the end of the report it must give. The bytes come from a function, so each
// archive is built only when its turn comes and not while the table is set up.
struct HostileArchive {
    const char* file;    // in Downloads
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* reason;
};

// Puts the extra entries after those of a valid package, so the unpacking meets good entries first
// and the test can tell whether any of them stay behind after the refusal.
std::vector<std::uint8_t> package_with(std::vector<qpkg::PackageEntry> extra)
{
    std::vector<qpkg::PackageEntry> entries = package_entries();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return qpkg::write_zip(entries);
}

// The reasons are compared with the whole report text, so a change of wording in the import has to
// be made here as well.
const char* const damaged = "the archive is damaged or incomplete";
const char* const refused =
    "it holds a link, or an entry that would lead outside the project folder or whose name Windows does not allow";

// Each row starts from the valid package and spoils it. Replacements keep the length, so the sizes
// and offsets in the zip still fit: "/Xk.txt" becomes a name with the byte 0xE5 before a k, which
// is not valid UTF-8. The large entry is 8 << 20, or 8388608, zero bytes, which deflate packs into
// very little, so the limit has to be applied to the unpacked size and not to the size of the
// archive.
const HostileArchive hostile_archives[] = {
    {"Kart.zip", [] { return qpkg::cut_short(qpkg::write_zip(package_entries()), 0.6); }, damaged},
    {"Kart.zip", [] { return qpkg::cut_short(qpkg::write_zip(package_entries()), 0.8); }, damaged},
    {"Kart.zip",
     [] {
         // Stored without compression, the text can be found in the archive's bytes. Changing one
         // letter then leaves the structure whole and only the checksum wrong.
         qpkg::PackageEntry stored = qpkg::file_entry("3D-modell/Lisens.txt", "lisensvilkar for kartet");
         stored.stored = true;
         return qpkg::replaced(package_with({stored}), "vilkar", "vilkor");
     },
     damaged},
    {"Kart.zip", [] { return package_with(qpkg::link_chain()); }, refused},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("../evil.txt", "evil")}); }, refused},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("3D-modell/../../../up.txt", "evil")}); }, refused},
    {"Kart.zip",
     [] { return qpkg::replaced(package_with({qpkg::file_entry("3D-modell/Xk.txt", "x")}), "/Xk.txt", "/\xe5k.txt"); },
     "the name of an entry in it cannot be read"},
    {"Kart.zip",
     [] { return package_with({qpkg::PackageEntry{"3D-modell/3ds/Bygning.3ds", std::vector<std::uint8_t>(8 << 20)}}); },
     "its content is larger than a map package may be, or than the free space on the disk"},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("3D-modell/C:windows/win.ini", "[x]")}); }, refused},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("3D-modell/C:quorvik-escape/new.txt", "x")}); }, refused},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("3D-modell./Area.json", "x")}); }, refused},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("3D-modell/AUX.json", "x")}); }, refused},
    {"Kart.zip",
     [] { return qpkg::as_device(package_with({qpkg::file_entry("3D-modell/dev", "x")}), "3D-modell/dev"); },
     "it holds an entry that is neither a file nor a folder"},
    {"Kart.zip",
     [] { return qpkg::marked_encrypted(package_with({qpkg::file_entry("3D-modell/s.txt", "x")}), "3D-modell/s.txt"); },
     "it holds an encrypted entry"},
    {"Kart.zip",
     [] { return qpkg::with_method(package_with({qpkg::file_entry("3D-modell/b.txt", "x")}), "3D-modell/b.txt", 12); },
     "an entry in it is compressed with a method other than deflate"},
};

// Names that Windows would drop, shorten or fold onto another folder, and
// the name of an unpacking folder: refused before the archive is read, so it
// need not even exist (Windows cannot hold a file named CON.zip).
const char* const unfit_project_names[] = {
    "..zip", "...zip", "....zip", "Kart..zip", "Kart .zip", "CON.zip", "nul.tar.zip", "Com1.zip", "LPT9.zip",
    ".quorvik-unpacking-Kart.zip",
};

TEST_F(ImportCommand, AFileNameThatGivesNoProjectNameIsRefused)
{
    // This project is the one at risk: "Kart..zip" and "Kart .zip" would give names that Windows
    // folds onto Kart.
    write_project("Kart", {0, 2}, true);
    const std::string before = scratch_.read(relative(package_path("Kart") / "3ds" / "Veg.3ds"));
    for (const char* file : unfit_project_names) {
        SCOPED_TRACE(file);
        answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/)" + std::string(file) +
                R"("}, {"dialog": 32501, "do": [{"click": 2}]}])");
        run();
        EXPECT_EQ(reports(), std::vector<std::string>{"The map package " + (scratch_.path() / "Downloads" / file).string() +
                                                      " could not be unpacked: its file name gives no project name"});
        // The empty braces are the end iterator, so this is the full content of the import folder:
        // Kart alone, with no folder made for the refused name.
        EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(import_folder_), {}),
                  std::vector<std::filesystem::path>{project_path("Kart")});
        EXPECT_EQ(scratch_.read(relative(package_path("Kart") / "3ds" / "Veg.3ds")), before);
        EXPECT_EQ(item(14).cells.size(), 1u);
        next_run();
    }
}

// "KART" is "Kart" where the file system folds letter case (Windows): the
// import error dialog, and the existing project keeps every byte; elsewhere
// it is a project of its own. Either way Kart loses nothing, not even to a
// failing KART.
TEST_F(ImportCommand, ANameThatDiffersOnlyInLetterCaseNeverTouchesTheExistingProject)
{
    // Terrain and roads are in the archive too, so overwriting would change their bytes, while the
    // fences model is only in the archive and would give away a merge.
    write_project("Kart", {0, 2}, true);
    const std::filesystem::path models = package_path("Kart") / "3ds";
    const std::string terrain = scratch_.read(relative(models / "Terreng.3ds"));
    const std::string roads = scratch_.read(relative(models / "Veg.3ds"));
    // Only Kart has been written so far, so if KART exists as well, the file system folds letter
    // case. The test asks the disk instead of assuming it from the platform.
    const bool folds = std::filesystem::exists(import_folder_ / "KART");
    // The damaged archive goes first. Where case is not folded, the whole one creates KART, and a
    // later import of that name would stop at the existing folder and not at the damage.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole" : "cut short");
        std::vector<std::uint8_t> bytes = qpkg::write_zip(package_entries());
        if (!whole) bytes = qpkg::cut_short(bytes, 0.7);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the command opens it.
        std::ofstream(scratch_.path() / "Downloads" / "KART.zip", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The error dialog opens only where KART counts as Kart, so its step is added only there;
        // elsewhere it would be left over and fail run(). The comma belongs to the step because
        // another one follows it.
        const std::string error_step = folds ? R"({"dialog": 32509, "do": [{"click": 1}]},)" : "";
        answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/KART.zip"},)" + error_step +
                R"({"dialog": 32501, "do": [{"click": 2}]}])");
        run();
        EXPECT_EQ(scratch_.read(relative(models / "Terreng.3ds")), terrain);
        EXPECT_EQ(scratch_.read(relative(models / "Veg.3ds")), roads);
        EXPECT_FALSE(std::filesystem::exists(models / "Gjerder.3ds")) << "nothing of KART merged into Kart";
        EXPECT_FALSE(std::filesystem::exists(package_path("Kart") / "Area.json"));
        // No report comes even for the cut archive, so the name clash is found before damage in
        // the archive can matter.
        if (folds) {
            EXPECT_TRUE(reports().empty());
            EXPECT_EQ(item(14).cells.size(), 1u);
        } else if (whole) {
            EXPECT_TRUE(reports().empty());
            EXPECT_TRUE(std::filesystem::exists(import_folder_ / "KART" / "3D-modell" / "Area.json"));
            EXPECT_EQ(item(14).cells.size(), 2u);
        } else {
            // The damaged archive on a file system that keeps case apart: it is reported, and the
            // list shows Kart alone, without a half-made KART.
            EXPECT_EQ(reports().size(), 1u);
            EXPECT_EQ(item(14).cells.size(), 1u);
        }
        next_run();
    }
}

// An import interrupted midway leaves its unpacking folder; the next list
// neither shows nor keeps it, and the same package then unpacks.
TEST_F(ImportCommand, AnUnpackingFolderLeftByAnInterruptedImportIsNotListedAndGoes)
{
    // An ordinary project beside the leftover shows that the clean-up takes only the unpacking
    // folder.
    write_project("Annen", {0}, false);
    write(relative(import_folder_ / ".quorvik-unpacking-Kart" / "3D-modell" / "3ds" / "Terreng.3ds"), "half");
    write(relative(import_folder_ / ".quorvik-unpacking-Kart" / "3D-modell" / ".unpacking-7"), "half");
    qpkg::write_zip_file((scratch_.path() / "Downloads" / "Kart.zip").string(), package_entries());
    answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/Kart.zip"},
                {"dialog": 32501, "do": [{"click": 2}]}])");
    run();
    const std::vector<ClosedList> lists = closed_project_lists();
    // The list closes twice, once when the import button is clicked and once with Cancel, so the
    // first entry is the state before the import and the second the state after it.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], ClosedList{"Annen"}) << "the unpacking folder is no project";
    EXPECT_EQ(lists[1], (ClosedList{"Annen", "Kart"}));
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(scratch_.read(relative(package_path("Kart") / "Area.json")), map_package::area_text);
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(import_folder_), {}).size(), 2u)
        << "no unpacking folder is left";
}

// Each hostile archive leaves the import folder as it was, apart from the
// report; the list shown again has no half-made project.
TEST_F(ImportCommand, AHostileArchiveLeavesTheImportFolderAsItWasAndIsReported)
{
    for (const HostileArchive& c : hostile_archives) {
        SCOPED_TRACE(c.reason);
        const std::filesystem::path file = scratch_.path() / "Downloads" / c.file;
        const std::vector<std::uint8_t> bytes = c.bytes();
        // The temporary stream closes here, before run() reads the file.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/)" + std::string(c.file) +
                R"("}, {"dialog": 32501, "do": [{"click": 2}]}])");
        run();
        EXPECT_EQ(reports(), std::vector<std::string>{"The map package " + file.string() +
                                                      " could not be unpacked: " + c.reason});
        EXPECT_TRUE(std::filesystem::is_empty(import_folder_));
        EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(scratch_.path()), {}).size(),
                  3u) << "Documents, Downloads and Import only";
        EXPECT_TRUE(item(14).cells.empty());
        next_run();
        std::filesystem::remove(file);
    }
    sim::record::clear();
}

// Whatever already has the project's name in the import folder, the archive
// is not unpacked: a link is not followed, a file is not replaced.
TEST_F(ImportCommand, AnEntryOfTheProjectNameInTheImportFolderGetsTheImportError)
{
    qpkg::write_zip_file((scratch_.path() / "Downloads" / "Kart.zip").string(), package_entries());
    const std::filesystem::path elsewhere = scratch_.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    bool linked = true;
    // The link comes first and the plain file last, because the check after the loop reads the
    // file that the last round leaves in place.
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "link" : "file");
        // Removes the entry itself and not the folder a link points to. In the first round there
        // is nothing to remove, which is no error.
        std::filesystem::remove(import_folder_ / "Kart");
        if (link) {
            linked = make_folder_link(elsewhere, import_folder_ / "Kart");
            // Where links cannot be made, the file case still runs, and the test is marked as
            // skipped only at its end, after those checks.
            if (!linked) continue;
        } else {
            write(relative(import_folder_ / "Kart"), "a file");
        }
        answers(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/Kart.zip"},
                    {"dialog": 32509, "do": [{"click": 1}]}, {"dialog": 32501, "do": [{"click": 2}]}])");
        run();
        EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32501, 0, 32509, 32501}));
        // An unpacking that followed the link would have left its files here.
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
        EXPECT_TRUE(reports().empty());
        sim::dialogs::reset();
        sim::dialogs::set_fatal_handler([](const std::string& message) { ADD_FAILURE() << message; });
        sim::dialogs::set_base_folder(scratch_.path().string());
    }
    EXPECT_EQ(scratch_.read(relative(import_folder_ / "Kart")), "a file");
    if (!linked) GTEST_SKIP() << no_folder_links;
}

TEST_F(ImportCommand, DeletingTwoMarkedProjectsOfWhichOneFailsShowsOneError)
{
    for (const char* name : {"A", "B", "C"}) write_project(name, {0}, false);
    // Makes the deletion of C fail, while A, marked in the same go, can be deleted. Rows count
    // from 1, so rows 1 and 3 below are A and C, and B is not marked.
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
    // A search that may only match at position 0 tests how the line begins; the 1 is the number of
    // projects that could not be deleted.
    for (const std::string& line : sim::dialogs::log()) shown_one = shown_one || line.rfind("32506 msg 1", 0) == 0;
    EXPECT_TRUE(shown_one);
}

TEST_F(ImportCommand, DeletionWithoutFailureOrAnsweredNoShowsNoErrorDialog)
{
    write_project("A", {0}, false);
    write_project("B", {0}, false);
    // The first round marks A and answers No, the second marks B and answers Yes. A must survive
    // both, so its mark may not last into the second list, or it would be deleted along with B.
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
    // A click on field 1 chooses the project without changing its category marks; button 1 is OK.
    // In the next dialog, item 32 is the first of seven number fields, the one for terrain.
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                {"dialog": 32508, "do": [{"set": 32, "value": 7}, {"click": 1}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32501, 32508}));
    // From here on item() reads the settings dialog, since that is the one that closed last.
    EXPECT_EQ(item(3).text, "Kart");
    // Included: terrain, roads, fences and the base map.
    for (std::size_t c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        // The package has models for terrain (0), roads (2) and fences (3) only.
        const bool included = c == 0 || c == 2 || c == 3;
        EXPECT_EQ(item(static_cast<std::int16_t>(25 + c)).value, included ? 1 : 0);
        EXPECT_FALSE(item(static_cast<std::int16_t>(25 + c)).enabled);
        // Each number starts a run of seven items, one per category, so category c sits at first +
        // c: for fences the run from 39 gives item 42. Items 25 to 31 are the include flags, which
        // only show the choice made in the list and so stay disabled.
        for (const int first : {11, 18, 32, 39, 46, 53, 60, 67, 74, 81, 88, 95}) {
            EXPECT_EQ(item(static_cast<std::int16_t>(first + c)).enabled, included) << "item " << first + c;
        }
        // Holds for the categories left out as well: their items are disabled but still carry the
        // user's values.
        EXPECT_EQ(item(static_cast<std::int16_t>(39 + c)).value, static_cast<std::int32_t>(10 + c));
    }
    EXPECT_EQ(item(107).value, 1);
    EXPECT_TRUE(item(108).enabled);
    EXPECT_EQ(item(108).value, 21);
    EXPECT_EQ(item(110).value, 22);
    EXPECT_FALSE(item(110).visible);
    // Terrain's chooser is item 60 and its number field item 32, so the 7 typed into the field has
    // to arrive here.
    EXPECT_EQ(item(60).value, 7) << "the chooser follows its number field";
    // Seven categories with six attributes each, plus pen and layer of the base map: 44 controls.
    EXPECT_EQ(fake_host::host().attribute_controls.size(), 7u * 6 + 2);

    // The location was still empty, so it is set without the question of dialog 32510.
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
    // Seeded after the project is unpacked. A location that is not zero makes the command ask in
    // dialog 32510, where button 2 is No.
    geo().latitude = 63.4;
    geo().longitude = 10.4;
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                {"dialog": 32508, "do": [{"click": 1}]},
                {"dialog": 32510, "do": [{"click": 2}]}])");
    run();
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_EQ(geo().latitude, 63.4);
    // The zone was not seeded, so an empty text shows that a No leaves no part of the origin
    // file's data behind.
    EXPECT_EQ(text_of(geo().zone), "");
}

TEST_F(ImportCommand, CancelInTheSettingsDialogLeavesTheLocationUntouched)
{
    unpacked_project("Kart");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                {"dialog": 32508, "do": [{"click": 2}]}])");
    run();
    // Not even a read: the location step starts only after OK in the settings dialog.
    EXPECT_EQ(fake_host::host().location_gets, 0);
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_TRUE(fake_host::host().libparts_created.empty()) << "nothing is placed";
    EXPECT_TRUE(fake_host::made().elements.empty());
}

TEST_F(ImportCommand, AProjectWithoutAnOriginFileIsImportedAndLeavesTheLocation)
{
    unpacked_project("Kart");
    std::filesystem::remove(package_path("Kart") / "Lokalt nullpunkt.txt");
    // With a location already set, running the step would bring up the question; its absence from
    // the shown dialogs confirms that the step was skipped.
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
    // Fields 2, 4, 5 and 9 are terrain, roads, fences and the base map, which is all this package
    // has. With them off, OK ends the command without the settings dialog.
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 2}, {"list": 14, "row": 1, "field": 4},
                                         {"list": 14, "row": 1, "field": 5}, {"list": 14, "row": 1, "field": 9},
                                         {"click": 1}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), std::vector<std::int32_t>{32501});
    EXPECT_TRUE(reports().empty());
}

// A user copy of the settings that cannot be read gives the import the
// built-in defaults, which include nothing: the user is told why.
TEST_F(ImportCommand, AnUnreadableSettingsFileIsReportedBeforeTheList)
{
    unpacked_project("Kart");
    // A folder takes the place of the settings file, so the path exists but cannot be read as a
    // file. The project is unpacked before this, as that run needs settings that load.
    std::filesystem::remove_all(scratch_.path() / "Documents" / "Quorvik" / "terrainsettings.txt");
    std::filesystem::create_directories(scratch_.path() / "Documents" / "Quorvik" / "terrainsettings.txt");
    answers(R"([{"dialog": 32501, "do": [{"click": 2}]}])");
    run();
    ASSERT_EQ(reports().size(), 1u);
    // Only the start of the report is compared; what follows the "# " is left open.
    EXPECT_EQ(reports()[0].rfind("Error point: QUORVIK / MenuImportMap() / t_config->init() / "
                                 "terrain_import_ini::init_loader() / MiniIniConfigRead# ",
                                 0),
              0u)
        << reports()[0];
}

TEST_F(ImportCommand, OnlyTheBaseMapStillFindsTheSideFiles)
{
    unpacked_project("Kart");
    // The three models are switched off and the base map stays on, so no model file can lead the
    // command to the files beside the models folder.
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
    // Replaces the good area file from the package. The second point has a text where a number
    // belongs, and the report counts points from 1, hence "point 2".
    write(relative(package_path("Kart") / "Area.json"), "{\"coordinates\": [[[1, 2], [\"x\", 3]]]}");
    answers(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]}])");
    run();
    EXPECT_EQ(sim::dialogs::shown(), std::vector<std::int32_t>{32501});
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find("Area.json) could not be read: point 2"), std::string::npos) << reports()[0];
    EXPECT_EQ(fake_host::host().location_gets, 0);

    // The second half covers a missing file, which has a report of its own, different from that of
    // an unreadable one.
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
    // Roads' pen is item 34, that is 32 + 2, and is set to 99; the base map's pen is item 108.
    // Button 4 resets and button 2 then cancels, but item() still gives the values as they were
    // when the dialog closed.
    run();
    // The value to return to is the 12 from the user's copy of the settings, not a built-in one.
    EXPECT_EQ(item(34).value, 12) << "an included category takes its default again";
    // Roads' chooser, 60 + 2, has to follow the number field on a reset too.
    EXPECT_EQ(item(62).value, 12);
    EXPECT_EQ(item(108).value, 21);
    EXPECT_EQ(item(35).value, 13) << "fences keep theirs";
    EXPECT_FALSE(item(35).enabled);
}

} // namespace
