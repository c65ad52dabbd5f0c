// The settings, help and About commands with their dialogs, run by the
// stand-in runtime's dialog driver from lists of answers.
#include "config_fixture.hpp"
#include "hex_text.hpp"
#include "plugin_stand_in.hpp"

#include "commands/settings_dialog.hpp"

#include "commands/commands.hpp"
#include "host/dialogs.hpp"
#include "fake_host.hpp"
#include "host/memory.hpp"
#include "sim/control.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// The driver takes a plain function as its handler, which cannot carry a fixture, so the messages
// gather in this static list. It outlives a single test, which is why SetUp empties it.
std::vector<std::string>& driver_failures()
{
    static std::vector<std::string> failures;
    return failures;
}

void record_driver_failure(const std::string& message) { driver_failures().push_back(message); }

// Runs a menu command against a prepared list of answers and then inspects the closed dialog, the
// saved file and the reports. TearDown adds three checks to each test: no message from the driver,
// no leftover message and no host memory left live.
class DialogTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        sim::dialogs::reset();
        // The handler records instead of stopping the test, so a driver message turns into a
        // failure in TearDown.
        sim::dialogs::set_fatal_handler(&record_driver_failure);
        driver_failures().clear();
        const std::filesystem::path package(QUORVIK_PACKAGE_DIR);
        // The real shipped settings are used, so the tests see the defaults a user would get.
        write_file(plugin_dir() / "terrainsettings.txt", read_file(package / "terrainsettings.txt"));
        write_file(plugin_dir() / "url.txt", "[open_main=https://shop.example/]\r\n"
                                             "[help_userguide_file_name=Guide.pdf]\r\n"
                                             "[help_youtube_videos=https://video.example/]\r\n"
                                             "[help_terrain_data_web_url=https://data.example/]\r\n");
        // Counted last, so that blocks made during the set-up do not look like leaks of the
        // command.
        blocks_before_ = sim::memory::counts().live_blocks;
    }
    void TearDown() override
    {
        EXPECT_EQ(driver_failures(), texts{});
        EXPECT_EQ(sim::dialogs::leftover_message(), "");
        EXPECT_EQ(sim::memory::counts().live_blocks, blocks_before_);
        ConfigFixture::TearDown();
    }

    // The list holds one object per dialog in the order they open: the dialog's number and the
    // steps to do in it. A file chooser takes a "file" object instead, where null stands for
    // Cancel. Load the answers before the command starts, since the dialog runs inside that call.
    void answer(const std::string& json)
    {
        std::string error;
        ASSERT_TRUE(sim::dialogs::load_answers(json, error)) << error;
    }

    std::filesystem::path user_file() const { return documents_dir() / "Quorvik" / "terrainsettings.txt"; }
    std::string saved() const { return read_file(user_file()); }
    // Looks an item up in the dialog that closed last, so a test with two dialogs must ask about
    // the first before it opens the second.
    static const sim::dialogs::ItemState& closed_item(std::int16_t number)
    {
        for (const auto& item : sim::dialogs::last_closed_items()) {
            if (item.item == number) return item;
        }
        // The function returns a reference, so a miss needs an object that outlives the call. The
        // failure is recorded and the test goes on with default values.
        static const sim::dialogs::ItemState none{};
        ADD_FAILURE() << "no item " << number;
        return none;
    }

private:
    std::size_t blocks_before_ = 0;
};

// OK without an edit still has to create the user's file, equal to the shipped one except for the
// import folder, which is empty in the package and filled from special location 13.
TEST_F(DialogTest, SettingsOkWithoutEditsWritesEveryKey)
{
    answer(R"([{"dialog": 32502, "do": [{"click": 1}]}])");
    MenuTerrainSettingsOpen();
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32502}));
    EXPECT_EQ(stand_in::reports(), texts{});
    // The shipped defaults, with the default import folder filled in.
    std::string expected = read_file(std::filesystem::path(QUORVIK_PACKAGE_DIR) / "terrainsettings.txt");
    const std::string empty_folder = "[user_import_folder=]\r\n";
    // Makes sure that the shipped file really ends with the empty folder line, because the resize
    // below cuts off that many bytes whatever they are.
    ASSERT_EQ(expected.substr(expected.size() - empty_folder.size()), empty_folder);
    expected.resize(expected.size() - empty_folder.size());
    // The folder is stored as the hex text of its path, not as the path itself.
    expected += "[user_import_folder=" + hex_of((import_parent_dir() / "Quorvik").string()) + "]\r\n";
    EXPECT_EQ(saved(), expected);
}

// The edits touch a number, a check box and the folder field, which takes text after the click on
// 104 has unlocked it. Item 2 is Cancel, and none of the edits may reach the disk.
TEST_F(DialogTest, SettingsCancelAfterEditsWritesNothing)
{
    answer(R"([{"dialog": 32502, "do": [{"set": 32, "value": 7}, {"check": 25, "value": 1}, {"click": 104},
               {"text": 103, "value": "/elsewhere"}, {"click": 2}]}])");
    MenuTerrainSettingsOpen();
    EXPECT_FALSE(std::filesystem::exists(user_file()));
    EXPECT_EQ(stand_in::reports(), texts{});
}

// The items come in runs of seven, one item per category, with terrain first and vegetation last.
// The fill chooser of terrain is 67 + 0, and the background pen chooser of vegetation is 81 + 6 =
// 87, paired with number field 53 + 6 = 59. Some values are set on the number side and some on the
// chooser side, and the checks read the opposite one.
TEST_F(DialogTest, SettingsNumbersAndChoosersMirrorEachOtherAndAreSaved)
{
    answer(R"([{"dialog": 32502, "do": [
        {"set": 39, "value": 7}, {"set": 74, "value": 5}, {"set": 108, "value": 3}, {"set": 59, "value": 9},
        {"set": 88, "value": 12}, {"set": 101, "value": 4},
        {"check": 25, "value": 1}, {"check": 107, "value": 1}, {"click": 1}]}])");
    MenuTerrainSettingsOpen();
    EXPECT_EQ(closed_item(67).value, 7);    // fill chooser of terrain follows its number field
    EXPECT_EQ(closed_item(46).value, 5);    // fill pen number field follows its chooser
    EXPECT_EQ(closed_item(109).value, 3);
    EXPECT_EQ(closed_item(87).value, 9);    // background pen of vegetation
    const std::string file = saved();
    // The script leaves customs_2d_layer and include_houses alone; their lines show that unedited
    // values are saved along with the edited ones.
    for (const char* line : {"[include_terrain=1]", "[fill_terrain=7]", "[fillpen_terrain=5]", "[bckgrnd_vegetation=9]",
                             "[surface_terrain=12]", "[layer_vegetation=4]", "[include_customs_2d=1]",
                             "[customs_2d_pen=3]", "[customs_2d_layer=1]", "[include_houses=0]"}) {
        EXPECT_NE(file.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << file;
    }
}

// Compares the kind, the item and the order of the bindings, so a chooser bound twice, left out or
// given another kind fails the test.
TEST_F(DialogTest, SettingsBindsEveryChooserWithItsKind)
{
    answer(R"([{"dialog": 32502, "do": [{"click": 2}]}])");
    MenuTerrainSettingsOpen();
    // The pen column, the 2D pen, then fill, fill pen, background pen,
    // surface and layer category by category.
    std::vector<std::pair<std::uint32_t, std::int16_t>> expected;
    for (std::int16_t i = 0; i < 7; ++i) expected.emplace_back(0, std::int16_t(60 + i));
    expected.emplace_back(0, 109);
    // One pass per category: i = 0 expects items 67, 74, 81, 88 and 95, and i = 6 expects 73, 80,
    // 87, 94 and 101. With the eight pens above, that makes 43 bindings.
    for (std::int16_t i = 0; i < 7; ++i) {
        expected.emplace_back(2, std::int16_t(67 + i));
        expected.emplace_back(0, std::int16_t(74 + i));
        expected.emplace_back(1, std::int16_t(81 + i));
        expected.emplace_back(17, std::int16_t(88 + i));
        expected.emplace_back(18, std::int16_t(95 + i));
    }
    std::vector<std::pair<std::uint32_t, std::int16_t>> bound;
    for (const auto& control : fake_host::host().attribute_controls) {
        EXPECT_EQ(control.dialog_id, 32502);
        bound.emplace_back(control.kind, control.item);
    }
    EXPECT_EQ(bound, expected);
}

// A click on 104 toggles the lock. Two clicks in the first dialog unlock and lock again, so the
// field ends disabled; a single click in the second leaves it enabled, which shows that it opened
// locked.
TEST_F(DialogTest, SettingsLockGuardsTheFolderField)
{
    answer(R"([{"dialog": 32502, "do": [{"click": 104}, {"click": 104}, {"click": 2}]},
               {"dialog": 32502, "do": [{"click": 104}, {"click": 2}]}])");
    MenuTerrainSettingsOpen();
    EXPECT_FALSE(closed_item(103).enabled);
    EXPECT_EQ(closed_item(104).image, picture_folder_locked);
    // The lock starts locked again when the dialog opens anew.
    MenuTerrainSettingsOpen();
    EXPECT_TRUE(closed_item(103).enabled);
    EXPECT_EQ(closed_item(104).image, picture_folder_unlocked);
}

// The blanks around the path must be gone before it is turned into hex, so the comparison is with
// the hex text of the bare path.
TEST_F(DialogTest, SettingsSavesAnEditedFolderTrimmed)
{
    answer(R"([{"dialog": 32502, "do": [{"click": 104}, {"text": 103, "value": "  /data/kart  "}, {"click": 1}]}])");
    MenuTerrainSettingsOpen();
    EXPECT_NE(saved().find("[user_import_folder=" + hex_of("/data/kart") + "]\r\n"), std::string::npos) << saved();
}

// Button 102 opens the file chooser, and here it is clicked twice: the first answer is a folder
// and the second is null. Unlike typing, this needs no click on the lock first.
TEST_F(DialogTest, SettingsFolderButtonTakesTheChosenFolder)
{
    const std::string chosen = (root() / "Chosen").string();
    std::filesystem::create_directories(chosen);
    // The path goes through the JSON writer so that backslashes or quotes in it are escaped and
    // the answers stay valid.
    answer(R"([{"dialog": 32502, "do": [{"click": 102}, {"click": 102}, {"click": 1}]}, {"file": )" +
           nlohmann::json(chosen).dump() + R"(}, {"file": null}])");
    MenuTerrainSettingsOpen();
    // The second, cancelled choice changes nothing.
    EXPECT_EQ(closed_item(103).text, chosen);
    EXPECT_NE(saved().find("[user_import_folder=" + hex_of(chosen) + "]\r\n"), std::string::npos) << saved();
}

// The Norwegian dialog is a resource with its own number, 32522 instead of 32502, and the language
// has to be set before the command picks one. The text of Cancel shows that the right resource was
// loaded.
TEST_F(DialogTest, SettingsInNorwegian)
{
    stand_in::set_norwegian(true);
    answer(R"([{"dialog": 32522, "do": [{"click": 1}]}])");
    MenuTerrainSettingsOpen();
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32522}));
    EXPECT_EQ(closed_item(2).text, "Avbryt");
    EXPECT_TRUE(std::filesystem::exists(user_file()));
}

// No answers are loaded, because the command has to give up before it opens a dialog.
TEST_F(DialogTest, SettingsWithoutShippedFileReportsAndShowsNothing)
{
    std::filesystem::remove(plugin_dir() / "terrainsettings.txt");
    MenuTerrainSettingsOpen();
    EXPECT_TRUE(sim::dialogs::shown().empty());
    ASSERT_EQ(stand_in::reports().size(), 1u);
    // rfind with position 0 matches at the start only, so this is a prefix test. The host's code
    // and text after the star are left open.
    EXPECT_EQ(stand_in::reports()[0].rfind("Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->init() / "
                                           "terrain_import_ini::init_loader() / MiniIniConfigRead# "
                                           "QF::File::GetDataLength *",
                                           0),
              0u)
        << stand_in::reports()[0];
}

// The dialog opens and closes normally, and the failure comes afterwards, on the second file open.
// The report must therefore name save() and not init().
TEST_F(DialogTest, SettingsSaveFailureIsReported)
{
    answer(R"([{"dialog": 32502, "do": [{"click": 1}]}])");
    sim::faults::fail_file_open(QF_AccessDenied, 2);   // the shipped file's open succeeds
    MenuTerrainSettingsOpen();
    sim::faults::reset();
    ASSERT_EQ(stand_in::reports().size(), 1u);
    EXPECT_EQ(stand_in::reports()[0].rfind("Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->save() / "
                                           "terrain_import_ini::save() / MiniIniConfigWrite# QF::File::Open *",
                                           0),
              0u)
        << stand_in::reports()[0];
}

// A user copy that exists but cannot be read is reported before the dialog
// opens; Cancel leaves it untouched, OK keeps it beside the new one.
TEST_F(DialogTest, AnUnreadableUserCopyIsReportedAndKept)
{
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        // Both passes share one test folder and one fake host, so each starts with a new user
        // folder and an empty report list. Without this the report of the Cancel pass would be
        // counted again in the OK pass.
        std::filesystem::remove_all(user_file().parent_path());
        std::filesystem::create_directories(user_file().parent_path());
        // An empty file is enough to make the copy unreadable, since the reader refuses a length
        // of 0 bytes.
        write_file(user_file(), "");
        fake_host::host().reports.clear();
        answer(confirm ? R"([{"dialog": 32502, "do": [{"click": 1}]}])" : R"([{"dialog": 32502, "do": [{"click": 2}]}])");
        MenuTerrainSettingsOpen();
        ASSERT_EQ(stand_in::reports().size(), 1u);
        EXPECT_EQ(stand_in::reports()[0],
                  "Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->init() / terrain_import_ini::init_loader() "
                  "/ MiniIniConfigRead# QF::File::GetDataLength - Illegal file length (0 bytes)");
        const std::filesystem::path kept = user_file().parent_path() / "terrainsettings.txt.unreadable";
        // After Cancel there is no renamed copy and the user's file is still empty. After OK the
        // renamed copy exists and the user's file holds the new settings.
        EXPECT_EQ(std::filesystem::exists(kept), confirm);
        EXPECT_EQ(saved().empty(), !confirm);
    }
}

// Calls the callback directly, without a dialog or a fixture. The answer is 0 for number and text
// fields and 1 for buttons, check boxes and choosers. The cases include both ends of the runs,
// such as 32 and 59 for number fields or 60 and 101 for choosers, where a wrong range limit would
// show.
TEST(SettingsCallback, ItemKindAnswers)
{
    const std::pair<std::int16_t, std::int16_t> cases[] = {
        {32, 0}, {45, 0}, {59, 0}, {103, 0}, {108, 0}, {1, 1}, {25, 1}, {31, 1},
        {60, 1}, {88, 1}, {101, 1}, {102, 1}, {104, 1}, {107, 1}, {109, 1},
    };
    for (const auto& [item, expected] : cases) {
        EXPECT_EQ(terrain_settings_dialog_callback(QK_ItemKind, 32502, item, 0, 0), expected) << item;
    }
}

// Five clicks come before OK and four of them open something: 3 gives the guide each time, 5 the
// videos and 7 the terrain data, while 2 opens nothing. A dialog that closed after a link would
// cut the list short.
TEST_F(DialogTest, HelpLinksOpenAndTheDialogStaysUntilOk)
{
    answer(R"([{"dialog": 32503, "do": [{"click": 3}, {"click": 3}, {"click": 5}, {"click": 7}, {"click": 2},
               {"click": 1}]}])");
    MenuHelpOpen();
    const std::string guide = (plugin_dir() / "Guide.pdf").string();
    EXPECT_EQ(stand_in::opened(), (texts{guide, guide, "https://video.example/", "https://data.example/"}));
    EXPECT_EQ(stand_in::reports(), texts{});
}

TEST_F(DialogTest, HelpAndAboutInNorwegian)
{
    stand_in::set_norwegian(true);
    answer(R"([{"dialog": 32523, "do": [{"click": 7}, {"click": 1}]}, {"dialog": 32524, "do": [{"click": 1}]}])");
    MenuHelpOpen();
    // Has to be read before About opens, because closed_item() sees just the dialog that closed
    // last.
    EXPECT_EQ(closed_item(3).text, "Åpne leveransebeskrivelse (pdf)");
    MenuAboutOpen();
    EXPECT_EQ(closed_item(2).text, "Om Quorvik");
    EXPECT_EQ(stand_in::opened(), (texts{"https://data.example/"}));
    EXPECT_EQ(sim::dialogs::shown(), (std::vector<std::int32_t>{32523, 32524}));
}

// The links are read before the dialog is shown, so without url.txt the user gets a report and no
// dialog with dead buttons.
TEST_F(DialogTest, HelpWithoutLinkFileReportsAndShowsNothing)
{
    std::filesystem::remove(plugin_dir() / "url.txt");
    MenuHelpOpen();
    EXPECT_TRUE(sim::dialogs::shown().empty());
    ASSERT_EQ(stand_in::reports().size(), 1u);
    EXPECT_EQ(stand_in::reports()[0].rfind(
                  "Error point: QUORVIK / MenuHelpOpen() / t_url->init() / url_ini::init() / MiniIniConfigRead#", 0),
              0u)
        << stand_in::reports()[0];
}

// The click on item 3 must leave the dialog open, or the click on OK after it would find nothing
// to close.
TEST_F(DialogTest, AboutClosesOnlyOnOk)
{
    answer(R"([{"dialog": 32504, "do": [{"click": 3}, {"click": 1}]}])");
    MenuAboutOpen();
    EXPECT_EQ(sim::dialogs::last_closed_dialog(), 32504);
    EXPECT_EQ(closed_item(4).text, "Plug-in version: 2.2");
}

} // namespace
