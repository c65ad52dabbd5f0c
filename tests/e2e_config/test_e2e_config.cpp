// The settings, link, help and About commands as a user meets them: menu
// picks in strucora-sim with a copy of the delivery folder, whose side files
// a test may change or remove.
#include "hex_text.hpp"
#include "sim_process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Splits at CR LF and expects the text to end with one. For "a\r\nb\r\n" the start moves to 3 and
// then to 6, the size of the text, and two lines come back; a last line without its line end
// leaves start short of the size and fails.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

#ifdef _WIN32
// The Windows build hands links to the system's opener (ShellExecuteW): they
// would really open, and the stand-in host cannot see them.
constexpr const char* no_recorded_opener =
    "the Windows build opens links with the system's opener, which the stand-in host does not record";
#endif

// Each test gets a scratch folder with its own copy of the plug-in and its own workspace. A test
// prepares the files, calls run with menu picks and scripted dialog answers, and then looks at the
// project record of the run and the files left behind.
class E2eConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A copy, because tests delete files from it; the delivery folder has to stay whole for
        // the others.
        std::filesystem::copy(QUORVIK_DELIVERY_26, plugin(), std::filesystem::copy_options::recursive);
    }

    std::filesystem::path plugin() const { return scratch_.path() / "plugin"; }
    std::filesystem::path user_file() const
    {
        return scratch_.path() / "ws" / "Documents" / "Quorvik" / "terrainsettings.txt";
    }
    static std::string read(const std::filesystem::path& path)
    {
        // Binary mode keeps CR LF as two bytes on Windows too, which lines_of and the searches for
        // line ends rely on.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs the picks with the answers; the run itself must go through.
    SimRun run(const std::vector<std::string>& picks, const std::string& answers, const char* language = "ENG")
    {
        scratch_.write("answers.json", answers);
        std::vector<std::string> args{"--host", "26", "--plugin", plugin().string(), "--language", language,
                                      "--answers", scratch_ / "answers.json"};
        // Each pick adds two arguments, the word "menu" and the id, and the picks run in the order
        // given within one process.
        for (const std::string& id : picks) args.insert(args.end(), {"menu", id});
        SimRun result = run_sim(scratch_, args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        // Every run, whatever it tests, must also end with no host memory block still allocated.
        EXPECT_EQ(result.project["memory"]["live_blocks"], 0);
        return result;
    }

    ScratchFolder scratch_;
};

TEST_F(E2eConfig, SettingsOkWritesAllKeysInOrder)
{
    const SimRun result = run({"32503"}, R"([{"dialog": 32502, "do": [{"click": 1}]}])");
    EXPECT_EQ(result.project["reports"], json::array());
    EXPECT_EQ(result.project["dialogs"], json::array({32502}));
    const std::vector<std::string> written = lines_of(read(user_file()));
    const std::vector<std::string> shipped =
        lines_of(read(std::filesystem::path(QUORVIK_PACKAGE_DIR) / "terrainsettings.txt"));
    // Seven categories with seven keys each make 49 lines; the three keys for 2D customs and the
    // folder bring them to 53.
    ASSERT_EQ(written.size(), 53u);
    ASSERT_EQ(shipped.size(), 53u);
    // Stops before the last line, the folder. It is empty in the shipped file, but init has filled
    // in the default folder by the time the dialog opens, so it is compared on its own below.
    for (std::size_t i = 0; i + 1 < written.size(); ++i) EXPECT_EQ(written[i], shipped[i]) << i;
    const std::string folder = (scratch_.path() / "ws" / "Import" / "Quorvik").string();
    EXPECT_EQ(written.back(), "[user_import_folder=" + hex_of(folder) + "]");
}

TEST_F(E2eConfig, SettingsCancelAfterEditsWritesNothing)
{
    // Two fields are changed before item 2 closes the dialog, so a write made while editing would
    // be noticed as well as one made on closing.
    run({"32503"}, R"([{"dialog": 32502, "do": [{"set": 32, "value": 7}, {"check": 25, "value": 1}, {"click": 2}]}])");
    EXPECT_FALSE(std::filesystem::exists(user_file()));
}

TEST_F(E2eConfig, SettingsSavesEditsAndTheFolderTrimmed)
{
    // The second pick opens the dialog again on the file just saved and cancels it. The checks
    // below then also show that loading and cancelling leave that file as it was.
    run({"32503", "32503"},
        R"([{"dialog": 32502, "do": [{"set": 39, "value": 7}, {"click": 104}, {"text": 103, "value": "  /maps/here  "},
                                     {"click": 1}]},
            {"dialog": 32502, "do": [{"click": 2}]}])");
    const std::string file = read(user_file());
    EXPECT_NE(file.find("[fill_terrain=7]\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[user_import_folder=" + hex_of("/maps/here") + "]\r\n"), std::string::npos) << file;
}

TEST_F(E2eConfig, SettingsWithoutShippedDefaultsReportsAndShowsNoDialog)
{
    std::filesystem::remove(plugin() / "terrainsettings.txt");
    const SimRun result = run({"32503"}, "[]");
    // The failed init ends the command before the dialog, which is why the answers list can be
    // empty.
    EXPECT_EQ(result.project["dialogs"], json::array());
    ASSERT_EQ(result.project["reports"].size(), 1u);
    const std::string report = result.project["reports"][0];
    // Each layer puts its own name in front of the text from below: menu command, init, loader,
    // reader, then the host call that failed. Renaming any of these functions' message texts
    // breaks this prefix.
    EXPECT_EQ(report.rfind("Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->init() / "
                           "terrain_import_ini::init_loader() / MiniIniConfigRead# QF::File::GetDataLength *",
                           0),
              0u)
        << report;
}

TEST_F(E2eConfig, LinksReachTheOpener)
{
#ifdef _WIN32
    // Skips before the run, so that no browser window opens on the test machine.
    GTEST_SKIP() << no_recorded_opener;
#endif
    // The first two picks open their links at once. The third shows the help dialog, where items
    // 3, 5 and 7 open the guide, the videos and the terrain data, and item 1 closes it.
    const SimRun result = run({"32501", "32505", "32504"},
                              R"([{"dialog": 32503, "do": [{"click": 3}, {"click": 5}, {"click": 7}, {"click": 1}]}])");
    const std::filesystem::path guide = plugin() / "Quorvik_User_Guide.pdf";
    // The array comparison counts order, so the links must arrive in the order of picks and
    // clicks. The guide is given as a full path in the plug-in folder, though the link file holds
    // just its name.
    EXPECT_EQ(result.project["opened"],
              json::array({"https://www.e-kvist.example/shop", "https://www.e-kvist.example/support", guide.string(),
                           "https://video.e-kvist.example/quorvik/tutorials",
                           "https://www.e-kvist.example/terrain-data"}));
    EXPECT_EQ(result.project["reports"], json::array());
    // The guide the help opens is the one shipped beside the plug-in.
    ASSERT_TRUE(std::filesystem::is_regular_file(guide));
    // A PDF file begins with this signature, so an empty or wrong file under the right name fails.
    EXPECT_EQ(read(guide).rfind("%PDF-", 0), 0u);
}

TEST_F(E2eConfig, AMissingLinkFileIsReportedByEachCommand)
{
    std::filesystem::remove(plugin() / "url.txt");
    // All three picks run in one process: a failed load in one command must not stop the next from
    // trying and reporting for itself.
    const SimRun result = run({"32501", "32504", "32505"}, "[]");
    EXPECT_EQ(result.project["opened"], json::array());
    EXPECT_EQ(result.project["dialogs"], json::array());
    const json& reports = result.project["reports"];
    ASSERT_EQ(reports.size(), 3u);
    // In the order of the picks above, as the reports are matched by position.
    const char* const commands[] = {"MenuWebsiteLogin", "MenuHelpOpen", "MenuSupportOpen"};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string expected = std::string("Error point: QUORVIK / ") + commands[i] +
                                     "() / t_url->init() / url_ini::init() / MiniIniConfigRead# "
                                     "QF::File::GetDataLength *";
        EXPECT_EQ(reports[i].get<std::string>().rfind(expected, 0), 0u) << reports[i];
    }
}

TEST_F(E2eConfig, NorwegianHostShowsTheNorwegianDialogs)
{
    // The Windows build opens a link with the system's opener, which nobody
    // records: there the help dialog is closed without opening one.
#ifdef _WIN32
    const char* const help_clicks = R"([{"click": 1}])";
    const json opened = json::array();
#else
    const char* const help_clicks = R"([{"click": 5}, {"click": 1}])";
    const json opened = json::array({"https://video.e-kvist.example/quorvik/tutorials"});
#endif
    const SimRun result = run({"32523", "32524", "32526"},
                              std::string(R"([{"dialog": 32522, "do": [{"click": 2}]},
                                              {"dialog": 32523, "do": )") + help_clicks + R"(},
                                              {"dialog": 32524, "do": [{"click": 1}]}])",
                              "NOR");
    EXPECT_EQ(result.project["dialogs"], json::array({32522, 32523, 32524}));
    EXPECT_EQ(result.project["opened"], opened);
}

} // namespace
