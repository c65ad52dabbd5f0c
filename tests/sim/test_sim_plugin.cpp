// The real plug-in builds under strucora-sim, each loaded from its delivery
// folder (the default plug-in folder of its host): registration in both
// languages, the pick of an unknown id, failures on the host side, and the
// answers rules on the About dialog.
#include "sim_process.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The host option goes in front of the caller's words, so it stands before the "menu" command. The
// list is a copy, and the caller's own stays unchanged.
std::vector<std::string> on_host(int version, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--host", std::to_string(version)});
    return args;
}

// Ids come back in the order the project lists them. The project must have a "menu" key, since
// operator[] on a const json object requires the key to exist.
std::vector<int> menu_ids(const nlohmann::json& project)
{
    std::vector<int> ids;
    for (const nlohmann::json& menu : project["menu"]) ids.push_back(menu["id"]);
    return ids;
}

// 32507 lies just past the English ids 32501 to 32506 and outside the Norwegian 32521 to 32526, so
// the pick reaches the plug-in's handler without matching a command. The other tests use it as a
// pick that needs no dialog answers.
TEST(PluginRun, UnknownIdGivesOnlyTheUnknownCodeReport)
{
    for (const int version : {24, 25, 26}) {
        SCOPED_TRACE(version);
        const ScratchFolder scratch;
        const SimRun run = run_sim(scratch, on_host(version, {"menu", "32507"}));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.project["reports"], nlohmann::json::array({"Quorvik / MenuCommandHandler# unknown code???"}));
        // Whole objects are compared, so an additional or missing key would fail here as well.
        EXPECT_EQ(run.project["environment"], nlohmann::json({{"name", "Quorvik"}, {"description", "Quorvik"}}));
        EXPECT_EQ(run.project["memory"]["live_blocks"], 0);
        EXPECT_EQ(run.project["memory"]["live_handles"], 0);
        const nlohmann::json& unloaded = run.project["memory"]["after_unload"];
        // The count after unloading is checked only when the run reports the plug-in as unloaded,
        // because the frees in question come from its unload hooks.
        if (unloaded["plugin_unloaded"] == true) {
            EXPECT_EQ(unloaded["live_blocks"], 0) << "the unload hooks free what was made at load";
        }
    }
}

// Three hosts times three builds give nine runs, of which three match. A mismatch must end with
// exit code 2 and name the host the build was made for, not the one running: host 24 with the
// build for 25 says "is built for host 25".
TEST(PluginRun, EachHostLoadsOnlyItsOwnBuild)
{
    const std::pair<int, const char*> builds[] = {{24, QUORVIK_BUILD_24}, {25, QUORVIK_BUILD_25}, {26, QUORVIK_BUILD_26}};
    for (const int host : {24, 25, 26}) {
        for (const auto& [built_for, name] : builds) {
            SCOPED_TRACE(std::to_string(host) + " loads " + name);
            const ScratchFolder scratch;
            const std::string folder = std::string(QUORVIK_DIST_DIR) + "/" + name;
            const SimRun run = run_sim(scratch, on_host(host, {"--plugin", folder, "menu", "32507"}));
            if (host == built_for) {
                EXPECT_EQ(run.exit_code, 0) << run.err;
            } else {
                EXPECT_EQ(run.exit_code, 2);
                EXPECT_NE(run.err.find("is built for host " + std::to_string(built_for)), std::string::npos) << run.err;
            }
        }
    }
}

// Only NOR selects the Norwegian set; another language falls back to English. So does a failed
// 'APPL' request, even with NOR set, since the plug-in then gets no answer about its host.
TEST(PluginRun, RegistersTheMenusOfTheHostLanguage)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int first_id;
        const char* first_text;
        const char* about_prompt;
    };
    const Case cases[] = {
        {"Norwegian", {"--language", "NOR"}, 32521, "Åpne e-kvist", "Informasjon om dette tillegget"},
        {"English", {"--language", "ENG"}, 32501, "Open e-kvist", "Information about this addon"},
        {"another language", {"--language", "DEU"}, 32501, "Open e-kvist", "Information about this addon"},
        {"failed 'APPL'", {"--language", "NOR", "--fail-request", "APPL=0x81060001"}, 32501, "Open e-kvist",
         "Information about this addon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"menu", "32507"});
        const SimRun run = run_sim(scratch, on_host(26, args));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const nlohmann::json& menus = run.project["menu"];
        // The loop indexes six entries, so a wrong count has to end the test here.
        ASSERT_EQ(menus.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            // Ids, prompts and icons run in step. The third English entry has id 32503, prompt
            // 32513 and icon 32713, and it alone carries flags 3.
            const int id = c.first_id + static_cast<int>(i);
            EXPECT_EQ(menus[i]["id"], id);
            EXPECT_EQ(menus[i]["prompt_id"], id + 10);
            EXPECT_EQ(menus[i]["title"], "Quorvik");
            EXPECT_EQ(menus[i]["icon"], 32711 + static_cast<int>(i));
            EXPECT_EQ(menus[i]["marks"], "E3");
            EXPECT_EQ(menus[i]["flags"], i == 2 ? 3 : 0);
            EXPECT_EQ(menus[i]["handler"], true);
        }
        EXPECT_EQ(menus[0]["text"], c.first_text);
        EXPECT_EQ(menus[5]["prompt"], c.about_prompt);
    }
}

// The rule fails the third registration and any later one. The two earlier menus stay, the error
// becomes the answer of register_interface, and the run still exits with 0.
TEST(PluginRun, FailedThirdRegistrationKeepsTheFirstTwo)
{
    const ScratchFolder scratch;
    const SimRun run = run_sim(
        scratch, on_host(24, {"--language", "ENG", "--fail-slot", "menu_register=0x81060001@3", "menu", "32507"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(menu_ids(run.project), (std::vector<int>{32501, 32502}));
    // The cast makes the expected value the signed -2130313215. As an unsigned 2164654081 it would
    // not equal a negative number in the JSON.
    EXPECT_EQ(run.project["entry_points"][1], nlohmann::json({{"entry", "register_interface"},
                                                               {"answer", static_cast<std::int32_t>(0x81060001)}}));
}

// The report must be the same as in an ordinary run, so the unknown-id path may not depend on the
// UTF-8 code page.
TEST(PluginRun, UnknownIdStillRunsWithoutAValidUtf8CodePage)
{
    const ScratchFolder scratch;
    const SimRun run = run_sim(scratch, on_host(25, {"--utf8-invalid", "menu", "32507"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.project["reports"], nlohmann::json::array({"Quorvik / MenuCommandHandler# unknown code???"}));
}

// The About command shows one dialog of the host language; the answers rules
// hold whichever id set the pick uses.
TEST(PluginRun, AnswersMustFitTheDialogsShown)
{
    struct Case {
        const char* name;
        const char* language;
        const char* pick;
        const char* answers;   // nullptr: no answers at all
        int exit_code;
        const char* message;
    };
    // The host language picks the dialog, not the id: 32526 on an English host still shows 32504.
    // A run fails with code 2 when an answer is lacking, names a different dialog, or is left over
    // at the end, as with two answers for one About dialog.
    const Case cases[] = {
        {"English About", "ENG", "32506", R"([{"dialog": 32504, "do": [{"click": 1}]}])", 0, ""},
        {"Norwegian id on an English host", "ENG", "32526", R"([{"dialog": 32504, "do": [{"click": 1}]}])", 0, ""},
        {"Norwegian About", "NOR", "32526", R"([{"dialog": 32524, "do": [{"click": 1}]}])", 0, ""},
        {"no answers", "NOR", "32526", nullptr, 2, "no answer left for dialog 32524"},
        {"another dialog expected", "ENG", "32506", R"([{"dialog": 32503, "do": [{"click": 1}]}])", 2, "32503"},
        {"answers left over", "ENG", "32506",
         R"([{"dialog": 32504, "do": [{"click": 1}]}, {"dialog": 32504, "do": [{"click": 1}]}])", 2, "32504"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        std::vector<std::string> args = {"--language", c.language};
        // Without answers the option is left out altogether, which differs from passing an empty
        // list.
        if (c.answers != nullptr) {
            scratch.write("answers.json", c.answers);
            args.insert(args.end(), {"--answers", scratch / "answers.json"});
        }
        args.insert(args.end(), {"menu", c.pick});
        const SimRun run = run_sim(scratch, on_host(26, args));
        EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
        // Successful cases have an empty message, which find() locates at position 0, so this
        // check passes for them whatever the error output holds.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.exit_code == 0) {
            EXPECT_EQ(run.project["dialogs"].size(), 1u);
        }
    }
}

} // namespace
