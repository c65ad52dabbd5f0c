// The import as a user meets it: strucora-sim with an answers file, a map
// package archive in the workspace's Downloads folder, and project.json read
// back for what the run left.
#include "map_package.hpp"
#include "package/dxf_writer.hpp"
#include "sim_process.hpp"

#include "host/file_system.hpp"

#include "package/damaged_zip.hpp"
#include "folder_link.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Terrain, buildings and water, the base map and the side files.
std::vector<qpkg::PackageEntry> package() { return map_package::entries({"Terreng.3ds", "Bygning.3ds", "Vann.3ds"}); }

// Every category and the base map included by the user's settings.
const std::string user_settings =
    "[include_terrain=1]\n[include_houses=1]\n[include_roads=1]\n[include_fences=1]\n[include_customobj=1]\n"
    "[include_water=1]\n[include_vegetation=1]\n[include_customs_2d=1]\n";

// The answers are used up in order: 15 closes the first 32501, the file answer picks the archive,
// and the second 32501 is left with 2. The project stays unpacked in the workspace for a later run
// to choose.
const std::string import_and_cancel = R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/Kart.zip"},
                                         {"dialog": 32501, "do": [{"click": 2}]}])";
// Needs a workspace where import_and_cancel has already run, since row 1 must exist. It holds no
// answer for dialog 32510, the question about overwriting a set location, so a test that expects
// that question brings its own script.
const std::string choose_and_ok = R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                                      {"dialog": 32508, "do": [{"click": 1}]}])";

// Several runs in one test share a workspace: what one run leaves in Import and project.json is
// the starting state of the next. A test that loops over hosts or archives must therefore clear
// that state itself.
class E2eImport : public ::testing::Test {
protected:
    // Lays out what the scripts rely on: the archive at the path they name relative to the
    // workspace, and the user's settings. Tests that need other content write over Kart.zip before
    // their first run.
    void SetUp() override
    {
        std::filesystem::create_directories(ws() / "Downloads");
        std::filesystem::create_directories(ws() / "Documents" / "Quorvik");
        scratch_.write("ws/Documents/Quorvik/terrainsettings.txt", user_settings);
        qpkg::write_zip_file((ws() / "Downloads" / "Kart.zip").string(), package());
    }

    // The workspace is a subfolder of the scratch folder, so answers.json, the plug-in copy and a
    // link's target can lie beside it without showing up as something the import left.
    std::filesystem::path ws() const { return scratch_.path() / "ws"; }
    // The project's folder takes the archive's file name without its extension: Downloads/Kart.zip
    // unpacks to Import/Quorvik/Kart.
    std::filesystem::path imported(const std::string& name) const { return ws() / "Import" / "Quorvik" / name; }

    // Runs one menu command and checks what holds for each run made here: exit code 0 and no
    // memory block left live. The checks are EXPECT, because a gtest ASSERT cannot be used in a
    // function that returns a value, so the caller gets the result even after a failure.
    SimRun run(const std::string& answers, int host = 26, const char* language = "ENG",
               std::vector<std::string> faults = {})
    {
        scratch_.write("answers.json", answers);
        // The menu resource goes with the language. The Norwegian dialogs have their own numbers
        // too, 20 above the English ones: 32521 answers to 32501.
        const std::string menu = std::string(language) == "NOR" ? "32522" : "32502";
        std::vector<std::string> args{"--host", std::to_string(host), "--language", language, "--answers",
                                      scratch_ / "answers.json"};
        // The extra options have to stand before the word "menu", which begins the command itself.
        args.insert(args.end(), faults.begin(), faults.end());
        args.insert(args.end(), {"menu", menu});
        SimRun result = run_sim(scratch_, args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.project["memory"]["live_blocks"], 0);
        return result;
    }

    // The items of the n-th closed dialog (from 0) by item number.
    static json item(const SimRun& run, std::size_t dialog, int number)
    {
        // The file choice has no entry among the closed dialogs, though it appears as 0 in
        // "dialogs". After 32501, 0, 32501 the second 32501 is therefore dialog 1, not 2.
        for (const json& each : run.project["closed_dialogs"].at(dialog)["items"]) {
            if (each["item"] == number) return each;
        }
        // Marks the test as failed but lets it go on with a null value, as the caller expects
        // something to compare.
        ADD_FAILURE() << "no item " << number;
        return json();
    }

    ScratchFolder scratch_;
};

TEST_F(E2eImport, AnArchiveIsUnpackedAndListedWithItsCategories)
{
    const SimRun result = run(import_and_cancel);
    // The 0 between the two openings of 32501 is the file choice.
    EXPECT_EQ(result.project["dialogs"], json::array({32501, 0, 32501}));
    EXPECT_TRUE(std::filesystem::exists(imported("Kart") / "3D-modell" / "3ds" / "Terreng.3ds"));
    EXPECT_TRUE(std::filesystem::exists(imported("Kart") / "3D-modell" / "Area.json"));
    // The list as it stood when the dialog was opened again after the import. Its cells and icons
    // count rows from 0, while "row" in an answers script counts from 1. In the icons 32728 stands
    // at the categories the package has a file for and at the base map, and 32730 at the
    // categories it lacks.
    const json list = item(result, 1, 14);
    EXPECT_EQ(list["cells"].at(0).at(0), "Kart");
    // Name, terrain to vegetation, base map, delete mark.
    EXPECT_EQ(list["icons"].at(0), json::array({0, 32728, 32728, 32730, 32730, 32730, 32728, 32730, 32728, 32729}));
    EXPECT_EQ(result.project["reports"], json::array());
}

TEST_F(E2eImport, AnArchiveWhoseNameExistsIsNotUnpacked)
{
    // The folder is made without Area.json, which the archive does hold. Its absence afterwards
    // shows that nothing was unpacked over the existing project.
    std::filesystem::create_directories(imported("Kart") / "3D-modell");
    const SimRun result = run(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/Kart.zip"},
                                  {"dialog": 32509, "do": [{"click": 1}]}, {"dialog": 32501, "do": [{"click": 2}]}])");
    EXPECT_EQ(result.project["dialogs"], json::array({32501, 0, 32509, 32501}));
    EXPECT_FALSE(std::filesystem::exists(imported("Kart") / "3D-modell" / "Area.json"));
}

TEST_F(E2eImport, DeletingTwoMarkedProjectsOfWhichOneFailsShowsOneError)
{
    // Three projects, so that rows 1 and 3 are A and C and the unmarked B between them has to
    // survive.
    for (const char* name : {"A", "B", "C"}) std::filesystem::create_directories(imported(name));
    // Makes the simulated host refuse to delete C, while A goes through.
    scratch_.write("ws/host.json", R"({"fail_delete": ["C"]})");
    const SimRun result = run(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 10},
                                                           {"list": 14, "row": 3, "field": 10}, {"click": 16}]},
                                  {"dialog": 32505, "do": [{"click": 1}]},
                                  {"dialog": 32506, "do": [{"click": 1}]},
                                  {"dialog": 32501, "do": [{"click": 2}]}])");
    EXPECT_EQ(result.project["dialogs"], json::array({32501, 32505, 32506, 32501}));
    // Dialog 32506 shows the number of failed deletions: one, since A was deleted and C was not.
    // No file is chosen in this script, so the closed dialogs have the same positions as in
    // "dialogs".
    EXPECT_EQ(item(result, 2, 3)["text"], "1");
    EXPECT_FALSE(std::filesystem::exists(imported("A")));
    EXPECT_TRUE(std::filesystem::exists(imported("C")));
    // B, which was never marked, and C, which could not be deleted.
    EXPECT_EQ(item(result, 3, 14)["cells"].size(), 2u);
}

TEST_F(E2eImport, OkRunsTheSettingsDialogAndSetsTheGeolocation)
{
    // Unpacking and placing are two separate runs; the second finds the project through the
    // workspace alone.
    run(import_and_cancel);
    const SimRun result = run(choose_and_ok);
    EXPECT_EQ(result.project["dialogs"], json::array({32501, 32508}));
    EXPECT_EQ(item(result, 1, 3)["text"], "Kart");
    // Item 25 + c holds the choice for category c, and item 32 + c is enabled with it. The
    // settings include every category, but the package has files for 0, 1 and 5 alone: item 30
    // reads 1 and 37 is enabled, while 27 reads 0 and 34 is disabled.
    for (int c = 0; c < 7; ++c) {
        const bool included = c == 0 || c == 1 || c == 5;
        EXPECT_EQ(item(result, 1, 25 + c)["value"], included ? 1 : 0) << c;
        EXPECT_EQ(item(result, 1, 32 + c)["enabled"], included) << c;
    }
    EXPECT_EQ(item(result, 1, 107)["value"], 1);
    const json& geo = result.project["geolocation"];
    EXPECT_EQ(geo["latitude"], 59.91);
    EXPECT_EQ(geo["longitude"], 10.75);
    EXPECT_EQ(geo["survey_east"], 262000.0);
    EXPECT_EQ(geo["survey_east_negated"], -262000.0);
    EXPECT_EQ(geo["survey_north"], 6649000.0);
    EXPECT_EQ(geo["coordinate_system"], "EUREF89 UTM32");
    EXPECT_EQ(geo["coordinate_system_description"], "EUREF89 UTM32");
    EXPECT_EQ(geo["height_system"], "NN2000");
    EXPECT_EQ(geo["projection"], "UTM");
    EXPECT_EQ(geo["zone"], "32");
}

// Layer names of the host's code page that differ in one 8-bit letter stay
// apart in project.json, so that a second import into the same workspace
// loads it again and finds both layers.
TEST_F(E2eImport, EightBitLayerNamesKeepApartOverTwoImports)
{
    qpkg::DxfWriter drawing;
    drawing.begin_section("ENTITIES");
    // Each name holds a single byte above 0x7F, not UTF-8. The hex escape ends at the "r", which
    // is no hex digit.
    drawing.line(std::string_view("Bj\xF8rn"), {0, 0}, {1, 1}).line(std::string_view("Bj\xE5rn"), {0, 0}, {2, 2});
    drawing.end_section().end_of_file();
    // Replaces the archive from SetUp with one that carries this drawing.
    qpkg::write_zip_file((ws() / "Downloads" / "Kart.zip").string(),
                         map_package::entries({"Terreng.3ds"}, drawing.result()));
    run(import_and_cancel);
    run(choose_and_ok);
    // The second import asks to overwrite the location the first one set.
    const SimRun second = run(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                                  {"dialog": 32508, "do": [{"click": 1}]}, {"dialog": 32510, "do": [{"click": 1}]}])");
    // Gathers the layers after the second import. One of each name means that the second run found
    // the layers of the first instead of making them again.
    std::vector<std::string> layers;
    for (const json& each : second.project["attributes"])
        if (each["kind"] == "layer") layers.push_back(each["name"]);
    EXPECT_EQ(std::count(layers.begin(), layers.end(), "Bj\u00f8rn"), 1) << second.project["attributes"].dump();
    EXPECT_EQ(std::count(layers.begin(), layers.end(), "Bj\u00e5rn"), 1);
    std::vector<std::string> placed;
    for (const json& element : second.project["elements"])
        if (element["kind"] == "line") placed.push_back(element["layer"]);
    // The second import adds its lines behind those of the first, so the pair appears twice and in
    // drawing order. Mixing up the two letters on loading would show here as a wrong layer name.
    EXPECT_EQ(placed, (std::vector<std::string>{"Bj\u00f8rn", "Bj\u00e5rn", "Bj\u00f8rn", "Bj\u00e5rn"}));
}

// A drawing of a newer version is UTF-8: its layer and its text reach the
// host in the host's code page, and project.json shows both as they read.
TEST_F(E2eImport, NamesAndTextsOfAUtf8DrawingArriveAsTheyRead)
{
    qpkg::DxfWriter drawing;
    drawing.begin_section("HEADER")(9, "$ACADVER")(1, "AC1027").end_section();
    drawing.begin_section("ENTITIES");
    drawing.text(std::string_view("Bj\u00f8rn"), {1, 2}, 2.5, "V\u00e5lerenga \u20ac");
    drawing.end_section().end_of_file();
    qpkg::write_zip_file((ws() / "Downloads" / "Kart.zip").string(),
                         map_package::entries({"Terreng.3ds"}, drawing.result()));
    run(import_and_cancel);
    const SimRun result = run(choose_and_ok);
    std::vector<json> texts;
    for (const json& element : result.project["elements"])
        if (element["kind"] == "text") texts.push_back(element);
    ASSERT_EQ(texts.size(), 1u) << result.project["elements"].dump();
    EXPECT_EQ(texts[0]["text"], "V\u00e5lerenga \u20ac");
    EXPECT_EQ(texts[0]["layer"], "Bj\u00f8rn");
}

TEST_F(E2eImport, ASetLocationIsAskedForAndNoLeavesIt)
{
    // The host starts with a location of its own, different in latitude and zone from the
    // package's, so that either outcome can be told apart.
    scratch_.write("ws/host.json", R"({"location": {"latitude": 63.4, "longitude": 10.4, "zone": "33"}})");
    run(import_and_cancel);
    const SimRun no = run(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                              {"dialog": 32508, "do": [{"click": 1}]}, {"dialog": 32510, "do": [{"click": 2}]}])");
    EXPECT_EQ(no.project["geolocation"]["latitude"], 63.4);
    EXPECT_EQ(no.project["geolocation"]["zone"], "33");

    // The same project is placed again in the same workspace, now in Norwegian and with the
    // overwrite question answered by 1.
    const SimRun yes = run(R"([{"dialog": 32521, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                               {"dialog": 32528, "do": [{"click": 1}]}, {"dialog": 32530, "do": [{"click": 1}]}])",
                           26, "NOR");
    EXPECT_EQ(yes.project["geolocation"]["latitude"], 59.91);
    EXPECT_EQ(yes.project["geolocation"]["zone"], "32");
}

TEST_F(E2eImport, CancelInTheSettingsDialogLeavesTheLocation)
{
    run(import_and_cancel);
    const SimRun result = run(R"([{"dialog": 32501, "do": [{"list": 14, "row": 1, "field": 1}, {"click": 1}]},
                                  {"dialog": 32508, "do": [{"click": 2}]}])");
    // No location was set beforehand, so an untouched one reads back as null.
    EXPECT_TRUE(result.project["geolocation"].is_null());
}

TEST_F(E2eImport, Host24And25SetTheirOwnLocationRecords)
{
    for (const int host : {24, 25}) {
        SCOPED_TRACE(host);
        // Both hosts use one workspace. A Kart folder left by the first would bring up dialog
        // 32509, for which import_and_cancel has no answer.
        std::filesystem::remove_all(ws() / "Import");
        std::filesystem::remove(ws() / "project.json");
        run(import_and_cancel, host);
        const SimRun result = run(choose_and_ok, host);
        // Host 24 keeps the location in a record of its own that has latitude and longitude and
        // nothing else; host 25 uses the geolocation, which also has the zone.
        const json& location = result.project[host == 24 ? "project_location" : "geolocation"];
        EXPECT_EQ(location["latitude"], 59.91);
        EXPECT_EQ(location["longitude"], 10.75);
        if (host == 24) {
            EXPECT_EQ(location.size(), 2u) << location.dump();
        } else {
            EXPECT_EQ(location["zone"], "32");
        }
    }
}

TEST_F(E2eImport, SettingsThatCannotBeLoadedEndTheCommandWithAReport)
{
    // The settings file is taken out of a copy, so the delivery folder that other tests use stays
    // whole.
    const std::filesystem::path plugin = scratch_.path() / "plugin";
    std::filesystem::copy(QUORVIK_DELIVERY_26, plugin, std::filesystem::copy_options::recursive);
    std::filesystem::remove(plugin / "terrainsettings.txt");
    // An empty script: the command has to end before it opens a dialog.
    scratch_.write("answers.json", "[]");
    const SimRun result = run_sim(scratch_, {"--host", "26", "--plugin", plugin.string(), "--answers",
                                             scratch_ / "answers.json", "menu", "32502"});
    // The failure is told through the report and not through the exit code.
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.project["dialogs"], json::array());
    ASSERT_EQ(result.project["reports"].size(), 1u);
    // rfind with position 0 tests for a prefix, so the text after the error point is left open.
    EXPECT_EQ(result.project["reports"][0].get<std::string>().rfind(
                  "Error point: QUORVIK / MenuImportMap() / t_config->init() / ", 0),
              0u)
        << result.project["reports"][0];
    EXPECT_EQ(result.project["memory"]["live_blocks"], 0);
}

// One archive that the import has to refuse, with the reason it must give.
struct hostile_archive {
    const char* file;    // in Downloads
    // A function, so that the bytes are built when the case runs and not while the program starts.
    std::function<std::vector<std::uint8_t>()> bytes;
    // The end of the report, which must match word for word.
    const char* reason;
};

// Puts the extra entries behind those of a good package, so the refusal can only come from what
// was added.
std::vector<std::uint8_t> package_with(std::vector<qpkg::PackageEntry> extra)
{
    std::vector<qpkg::PackageEntry> entries = package();
    entries.insert(entries.end(), extra.begin(), extra.end());
    return qpkg::write_zip(entries);
}

const char* const refused =
    "it holds a link, or an entry that would lead outside the project folder or whose name Windows does not allow";

const hostile_archive hostile_archives[] = {
    {"Kart.zip", [] { return qpkg::cut_short(qpkg::write_zip(package()), 0.8); }, "the archive is damaged or incomplete"},
    {"Kart.zip", [] { return package_with(qpkg::link_chain()); },
     refused},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("../evil.txt", "evil"), qpkg::file_entry("3D-modell/../../escape.txt", "evil")}); },
     refused},
    // Drives in inner parts: on Windows each would replace the path joined so far.
    {"Kart.zip", [] { return package_with({qpkg::file_entry("3D-modell/C:windows/win.ini", "[x]")}); }, refused},
    {"Kart.zip", [] { return package_with({qpkg::file_entry("3D-modell/C:quorvik-escape/new.txt", "x")}); }, refused},
    {"Kart.zip",
     [] { return package_with({qpkg::PackageEntry{"3D-modell/3ds/Vann.3ds", std::vector<std::uint8_t>(4 << 20)}}); },
     "its content is larger than a map package may be, or than the free space on the disk"},
    {"...zip", [] { return qpkg::write_zip(package()); }, "its file name gives no project name"},
};

TEST_F(E2eImport, AHostileArchiveLeavesTheWorkspaceAsItWasApartFromAReport)
{
    for (const hostile_archive& c : hostile_archives) {
        SCOPED_TRACE(c.reason);
        std::filesystem::remove(ws() / "Downloads" / "Kart.zip");
        const std::vector<std::uint8_t> bytes = c.bytes();
        scratch_.write("ws/Downloads/" + std::string(c.file), std::string(bytes.begin(), bytes.end()));
        const SimRun result = run(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/)" +
                                  std::string(c.file) + R"("}, {"dialog": 32501, "do": [{"click": 2}]}])");
        const std::string file = (ws() / "Downloads" / c.file).string();
        EXPECT_EQ(result.project["reports"], json::array({"The map package " + file + " could not be unpacked: " + c.reason}));
        EXPECT_TRUE(item(result, 1, 14)["cells"].empty());
        EXPECT_TRUE(std::filesystem::is_empty(ws() / "Import" / "Quorvik"));
        EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(ws() / "Import"), {}).size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ws() / "outside")));
        for (const char* escape : {"C:quorvik-escape", "C:/quorvik-escape"}) EXPECT_FALSE(std::filesystem::exists(escape)) << escape;
        std::filesystem::remove(file);
    }
}

TEST_F(E2eImport, AnExistingLinkOfTheProjectNameGetsTheImportError)
{
    const std::filesystem::path elsewhere = scratch_.path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    // The link's parent folder must exist before the link can be made in it.
    std::filesystem::create_directories(ws() / "Import" / "Quorvik");
    if (!make_folder_link(elsewhere, imported("Kart"))) GTEST_SKIP() << no_folder_links;
    const SimRun result = run(R"([{"dialog": 32501, "do": [{"click": 15}]}, {"file": "Downloads/Kart.zip"},
                                  {"dialog": 32509, "do": [{"click": 1}]}, {"dialog": 32501, "do": [{"click": 2}]}])");
    // The link is treated like an existing project folder: the import error, then the list again.
    EXPECT_EQ(result.project["dialogs"], json::array({32501, 0, 32509, 32501}));
    // Nothing was written through the link into the folder it leads to.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(E2eImport, NonAsciiNamesUnpackAsTheyAre)
{
    std::vector<qpkg::PackageEntry> entries = package();
    entries.push_back(qpkg::file_entry("3D-modell/Lisensvilk\xc3\xa5r.txt", "lisens"));
    // Beyond Latin-1: a dash, the euro, a C with caron, CJK, an emoji.
    const std::string beyond = "3D-modell/Forklaring \xe2\x80\x93 \xe2\x82\xac \xc4\x8c \xe5\x9c\xb0 \xf0\x9f\x98\x80.txt";
    entries.push_back(qpkg::file_entry(beyond, "forklaring"));
    qpkg::write_zip_file((ws() / "Downloads" / "Kart.zip").string(), entries);
    const SimRun result = run(import_and_cancel);
    EXPECT_EQ(scratch_.read("ws/Import/Quorvik/Kart/3D-modell/Lisensvilk\xc3\xa5r.txt"), "lisens");
    EXPECT_EQ(scratch_.read("ws/Import/Quorvik/Kart/" + beyond), "forklaring");
    EXPECT_EQ(result.project["reports"], json::array());
}

// A host killed while it unpacks (the archive reader ends the process after a
// few files): the half-made project is never listed, the next list removes
// it, and the same package then unpacks whole.
TEST_F(E2eImport, AnInterruptedUnpackIsNeverListed)
{
    std::vector<qpkg::PackageEntry> entries = package();
    for (int i = 0; i < 40; ++i) entries.push_back(qpkg::file_entry("3D-modell/Ekstra/" + std::to_string(i) + ".txt", "x"));
    qpkg::write_zip_file((ws() / "Downloads" / "Kart.zip").string(), entries);
    for (const char* stop : {"1", "5", "30"}) {
        SCOPED_TRACE(stop);
        scratch_.write("answers.json", import_and_cancel);
        const SimRun killed = run_sim(scratch_, {"--answers", scratch_ / "answers.json", "--stop-unpack-after", stop, "menu", "32502"});
        EXPECT_EQ(killed.exit_code, 3) << killed.err;
        EXPECT_FALSE(std::filesystem::exists(imported("Kart")));
        EXPECT_TRUE(std::filesystem::exists(imported(".quorvik-unpacking-Kart") / "3D-modell")) << "the half-made unpack is left";
        const SimRun listed = run(R"([{"dialog": 32501, "do": [{"click": 2}]}])");
        EXPECT_TRUE(item(listed, 0, 14)["cells"].empty());
        EXPECT_TRUE(std::filesystem::is_empty(ws() / "Import" / "Quorvik")) << "the unpacking folder went";
    }
    const SimRun result = run(import_and_cancel);
    EXPECT_EQ(result.project["reports"], json::array());
    EXPECT_EQ(item(result, 1, 14)["cells"], json::array({json::array({"Kart", "", "", "", "", "", "", "", "", ""})}));
    EXPECT_EQ(scratch_.read("ws/Import/Quorvik/Kart/3D-modell/Ekstra/39.txt"), "x");
}

TEST_F(E2eImport, ALocationThatCannotBeReadIsReportedAndLeftAsItIs)
{
    scratch_.write("ws/host.json", R"({"location": {"latitude": 63.4, "longitude": 10.4, "zone": "33"}})");
    for (const int host : {26, 24}) {
        SCOPED_TRACE(host);
        std::filesystem::remove_all(ws() / "Import");
        std::filesystem::remove(ws() / "project.json");
        run(import_and_cancel, host);
        // The request that fails differs by host, as the location record does. It fails in this
        // run alone, after the archive is unpacked. An unread location is reported and not asked
        // about, so choose_and_ok needs no answer for 32510.
        const SimRun result = run(choose_and_ok, host, "ENG", {"--fail-request", host == 24 ? "GPLA=0x81060001" : "GGEO=0x81060001"});
        EXPECT_EQ(result.project["reports"], json::array({"The project location could not be read: APIERR_GENERAL"}));
        const json& location = result.project[host == 24 ? "project_location" : "geolocation"];
        EXPECT_EQ(location["latitude"], 63.4) << location.dump();
        EXPECT_EQ(location["longitude"], 10.4);
    }
}

} // namespace

namespace {

// Every file below a folder, as UTF-8 paths relative to it ("/" between
// names). Walked with the runtime's enumerator, which reaches deeper than
// the standard library's walk on Windows.
class FileLister : public QF::TreeEnumerator {
public:
    FileLister(const QF::Folder& folder, std::string prefix, std::vector<std::string>& files)
        : QF::TreeEnumerator(folder), prefix_(std::move(prefix)), files_(files)
    {
    }
    bool file_entry_found(const QF::Name& name) override
    {
        files_.push_back(prefix_ + name.ToString().ToCStr(CC_UTF8).c_str());
        return false;
    }
    bool folder_entry_found(const QF::Name& name) override
    {
        QF::Location inner = folder_;
        inner.AppendToLocal(name);
        FileLister lister(QF::Folder(inner), prefix_ + name.ToString().ToCStr(CC_UTF8).c_str() + "/", files_);
        lister.Do();
        return false;
    }

private:
    std::string prefix_;
    std::vector<std::string>& files_;
};

std::vector<std::string> files_below(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    FileLister lister(QF::Folder(QF::Location(QZ::UniString(sim::paths::utf8(folder), CC_UTF8))), "", files);
    EXPECT_EQ(lister.Do(), NoError);
    std::sort(files.begin(), files.end());
    return files;
}

std::string replaced_all(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

// A workspace, a plug-in folder and a package whose names hold letters beyond
// ASCII import the same project and the same files as plain ones; so does a
// workspace so deep that the project's files lie past 260 characters.
TEST_F(E2eImport, NonAsciiAndLongPathsImportAsPlainOnes)
{
    run(import_and_cancel);
    const SimRun plain = run(choose_and_ok);
    ASSERT_EQ(plain.project["reports"], json::array());

    const std::string name = "Kartpakke \xc3\x86r\xc3\xb8y";
    const std::filesystem::path plugin =
        scratch_.path() / sim::paths::from_utf8("Programfiler \xc3\x86r\xc3\xb8y") / "QUORVIK_26_x64_nor";
    std::filesystem::create_directories(plugin.parent_path());
    std::filesystem::copy(QUORVIK_DELIVERY_26, plugin, std::filesystem::copy_options::recursive);
    const std::string deep = std::string(90, 'd') + "/" + std::string(90, 'e');
    for (const std::string& folder : {std::string("Prosjekt \xc3\x86r\xc3\xb8y/Kart"), "Prosjekt \xc3\x86r\xc3\xb8y/" + deep + "/Kart"}) {
        SCOPED_TRACE(folder.size());
        const std::filesystem::path workspace = scratch_.path() / sim::paths::from_utf8(folder);
        std::filesystem::create_directories(workspace / "Downloads");
        std::filesystem::copy(ws() / "Documents", workspace / "Documents", std::filesystem::copy_options::recursive);
        qpkg::write_zip_file(workspace / "Downloads" / sim::paths::from_utf8(name + ".zip"), package());

        const std::vector<std::string> answers{replaced_all(import_and_cancel, "Kart.zip", name + ".zip"), choose_and_ok};
        json project;
        for (const std::string& each : answers) {
            scratch_.write("answers.json", each);
            const SimRun result = run_sim(scratch_, {"--workspace", sim::paths::utf8(workspace), "--plugin",
                                                     sim::paths::utf8(plugin), "--answers", scratch_ / "answers.json",
                                                     "menu", "32502"});
            ASSERT_EQ(result.exit_code, 0) << result.err;
            std::ifstream in(workspace / "project.json", std::ios::binary);
            project = json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
        }
        EXPECT_EQ(project["reports"], json::array());
        EXPECT_EQ(project["debug"], json::array());
        // The material's name is an 8-bit host name, which the host reads in
        // its code page, not as the plug-in's UTF-8: it is left out here.
        const auto without_material_names = [](json attributes) {
            for (json& attribute : attributes) {
                if (attribute["kind"] == "material") attribute.erase("name");
            }
            return attributes;
        };
        project["attributes"] = without_material_names(project["attributes"]);
        json plain_project = plain.project;
        plain_project["attributes"] = without_material_names(plain_project["attributes"]);
        for (const char* part : {"elements", "attributes", "registered_files", "geolocation"}) {
            EXPECT_EQ(replaced_all(project[part].dump(), name, "Kart"), plain_project[part].dump()) << part;
        }
        // The shipped library's part lies in the plug-in's folder.
        const std::string delivery = sim::paths::utf8(std::filesystem::path(QUORVIK_DELIVERY_26).generic_u8string());
        EXPECT_EQ(replaced_all(replaced_all(project["library_parts"].dump(), sim::paths::utf8(plugin.generic_u8string()),
                                            delivery),
                               name, "Kart"),
                  plain_project["library_parts"].dump());
        std::vector<std::string> files;
        for (const std::string& file : files_below(workspace)) files.push_back(replaced_all(file, name, "Kart"));
        EXPECT_EQ(files, files_below(ws()));
    }
}
