// Whole runs of strucora-sim against a fake plug-in built for each host
// version: loading and its refusals, the entry points, the host functions,
// the fault knobs, the answers and exit-code rules, and project.json.
#include "sim_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// RefusesWhatItCannotLoad tells these folders from its own scratch folders by their being absolute
// paths.
std::string fake_plugin(int version) { return std::string(SIM_FAKE_PLUGINS) + "/fake" + std::to_string(version); }

// Takes the arguments by value and puts the host and plug-in options in front, so a test's own
// knobs and commands keep their order behind them. For version 24 and {"menu", "32501"} the run
// gets --host 24 --plugin .../fake24 menu 32501.
std::vector<std::string> with_fake(int version, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--host", std::to_string(version), "--plugin", fake_plugin(version)});
    return args;
}

// A pick of 32501 of the fake for host 26, with a host.json of that text
// (none when empty) and the given options.
SimRun run_pick_with_settings(const ScratchFolder& scratch, const std::string& host_json, std::vector<std::string> args)
{
    // With an empty text neither the ws folder nor the file is made, so such a case runs on the
    // defaults of the simulator and not on an empty host.json.
    if (!host_json.empty()) {
        fs::create_directory(scratch.path() / "ws");
        scratch.write("ws/host.json", host_json);
    }
    // The pick goes behind the knobs of the case, so that with_fake yields host, plug-in, knobs
    // and then the command.
    args.insert(args.end(), {"menu", "32501"});
    return run_sim(scratch, with_fake(26, args));
}

TEST(SimRun, CallsTheEntryPointsAndServesTheFunctionsOfEachHost)
{
    // Each version gets its own scratch folder, because a project.json left in ws by one host
    // would be continued by the next.
    for (const int version : {24, 25, 26}) {
        SCOPED_TRACE(version);
        const ScratchFolder scratch;
        const SimRun run = run_sim(scratch, with_fake(version, {"menu", "32501"}));
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out, "") << "standard output belongs to the plug-in";
        const nlohmann::json& p = run.project;
        ASSERT_TRUE(p.is_object());

        // JSON arrays compare in order, so this checks the sequence of the calls as well as their
        // answers. Other tests rely on it too: index 0 is the environment check, index 2 is
        // initialize and the last one is free_data.
        const nlohmann::json entries = nlohmann::json::parse(R"([
            {"entry": "check_environment", "answer": 1}, {"entry": "register_interface", "answer": 0},
            {"entry": "initialize", "answer": 0}, {"entry": "menu 32501", "answer": 0},
            {"entry": "free_data", "answer": 0}])");
        EXPECT_EQ(p["entry_points"], entries);
        EXPECT_EQ(p["environment"], nlohmann::json({{"name", "Fake"}, {"description", "A fake plug-in"}}));
        const nlohmann::json menu = nlohmann::json::parse(R"([{"id": 32501, "title": "Fake menu", "text": "Pick me",
            "icon": 32711, "marks": "E3", "prompt_id": 32511, "prompt": "Picks the fake", "value": 0, "flags": 3,
            "handler": true}])");
        EXPECT_EQ(p["menu"], menu);

        // Every host runs in English unless told otherwise.
        const std::string language = "ENG";
        // One pick makes exactly these four reports. Other tests address them by position: 0 is
        // the pick with its language and request answers, 1 the undoable command, 2 the library
        // folder, 3 the memory and code page. A report added to the fake shifts the indexes and
        // counts used there.
        const std::vector<std::string> reports = {
            "pick 32501 language " + language + " appl 0x00000000 before 0x00000000",
            "undoable 7 nested 0x81060386 runs 1",
            "succ 0x00000000 folder 0x81060387 wrong token 0x81060068",
            "memory served utf8 valid",
        };
        EXPECT_EQ(p["reports"], reports);
        EXPECT_EQ(p["attribute_controls"], nlohmann::json::parse(R"([{"kind": 18, "dialog": 32502, "item": 7}])"));
        // The counts are taken twice, at the end of the run and again after the plug-in is
        // unloaded. Zeros in both mean that each block and handle the plug-in took was given back.
        EXPECT_EQ(p["memory"], nlohmann::json::parse(R"({"live_blocks": 0, "live_bytes": 0, "live_handles": 0,
            "after_unload": {"live_blocks": 0, "live_bytes": 0, "live_handles": 0, "plugin_unloaded": true}})"));
        // The lists must be present though nothing filled them. They are asked for by name on a
        // const object, where nlohmann's operator[] requires the key to exist.
        for (const char* key : {"elements", "library_parts", "registered_files", "debug", "opened", "dialogs"})
            EXPECT_TRUE(p[key].is_array() && p[key].empty()) << key;
        // A fresh project has one library of its own, one storey and the default attributes.
        EXPECT_EQ(p["libraries"], nlohmann::json::parse(
                                      R"([{"path": "Libraries/Project Library", "kind": 4, "name": "Project Library"}])"));
        EXPECT_EQ(p["library_index"], 0);
        EXPECT_EQ(p["storeys"].size(), 1u);
        EXPECT_FALSE(p["attributes"].empty());
        // Host 24 keeps the place of the project under project_location, hosts 25 and 26 under
        // geolocation, and neither may show the key of the other. The test uses contains because
        // one of the two is absent in each run.
        EXPECT_EQ(p.contains("geolocation"), version != 24);
        EXPECT_EQ(p.contains("project_location"), version == 24);
        EXPECT_NE(run.err.find("report: pick 32501"), std::string::npos) << "reports are shown on standard error";
    }
}

TEST(SimRun, RefusesWhatItCannotLoad)
{
    struct Case {
        const char* name;
        int host;
        std::string folder;   // below the scratch folder unless absolute
        std::vector<std::string> libraries;   // files put into it: a fake build, "other" or "garbage"
        const char* message;
    };
    // The first three cases pass real builds to a host of another version and expect both numbers
    // in the message. The others run on host 26, so that the version is not what refuses them.
    const Case cases[] = {
        {"build for 24 on host 26", 26, fake_plugin(24), {}, "is built for host 24, this host is 26"},
        {"build for 25 on host 24", 24, fake_plugin(25), {}, "is built for host 25, this host is 24"},
        {"build for 26 on host 25", 25, fake_plugin(26), {}, "is built for host 26, this host is 25"},
        {"no folder", 26, "missing", {}, "is not a folder"},
        {"no library", 26, "empty", {}, "holds 0 shared libraries"},
        {"two libraries", 26, "two", {"26", "26"}, "holds 2 shared libraries"},
        {"not loadable", 26, "garbage", {"garbage"}, "cannot be loaded"},
        {"no exports", 26, "other", {"other"}, "lacks the exports"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        fs::path folder = c.folder;
        // A relative name is a folder this test makes itself, while an absolute one is a finished
        // fake build and is passed on untouched. "missing" is deliberately not created, which
        // makes it differ from "empty".
        if (folder.is_relative()) {
            folder = scratch.path() / c.folder;
            if (c.folder != "missing") fs::create_directory(folder);
        }
        // The counter gives each copy a name of its own: {"26", "26"} becomes lib1 and lib2 with
        // the module suffix. With one shared name the second copy_file would throw because the
        // target exists, and the case of two libraries could not be set up.
        int n = 0;
        for (const std::string& library : c.libraries) {
            const fs::path target = folder / ("lib" + std::to_string(++n) + SIM_MODULE_SUFFIX);
            if (library == "garbage")
                scratch.write(fs::relative(target, scratch.path()).string(), "not a shared library");
            else if (library == "other")
                fs::copy_file(SIM_NOT_A_PLUGIN, target);
            else
                fs::copy_file(SIM_FAKE_PLUGIN_26_FILE, target);
        }
        // The command line is spelled out here since with_fake would name the fake build of the
        // version and not the folder of the case.
        const SimRun run = run_sim(scratch, {"--host", std::to_string(c.host), "--plugin", folder.string(), "menu", "32501"});
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.project.is_null()) << "a refused build leaves no project behind";
    }
}

TEST(SimRun, HelpPrintsTheUsageAndRunsNothing)
{
    const ScratchFolder scratch;
    for (const char* flag : {"--help", "-h"}) {
        const SimRun run = run_sim(scratch, {flag});
        EXPECT_EQ(run.exit_code, 0) << flag << run.err;
        // rfind with position 0 can match at the start alone, so this is a prefix test: the usage
        // must be the first thing printed. Help goes to standard output with exit code 0, whereas
        // a usage error prints to standard error and ends with 2.
        EXPECT_EQ(run.out.rfind("usage: strucora-sim", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("menu ID"), std::string::npos) << run.out;
        EXPECT_TRUE(run.project.is_null());
    }
}

TEST(SimRun, PickOfAnIdWithoutItsOwnHandlerReachesTheFirstMenusHandler)
{
    const ScratchFolder scratch;
    const SimRun run = run_sim(scratch, with_fake(26, {"menu", "32507", "menu", "32501"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> reports = run.project["reports"];
    // Two picks with four reports each make eight, so the second pick starts at index 4. The
    // assertion must come first, as the lines after it index the list.
    ASSERT_EQ(reports.size(), 8u);
    // The report names the id that was picked, 32507, although the handler that ran was installed
    // for another menu.
    EXPECT_EQ(reports[0].rfind("pick 32507 ", 0), 0u) << reports[0];
    EXPECT_EQ(reports[4].rfind("pick 32501 ", 0), 0u) << reports[4];
}

TEST(SimRun, PickWithoutAnyHandlerIsAUsageError)
{
    const ScratchFolder scratch;
    // The knob has no @ part, so installing fails from the first call on and no handler is ever in
    // place. The registration of the menu itself still succeeds.
    const SimRun run = run_sim(scratch, with_fake(26, {"--fail-slot", "menu_handler_install=0x81060001", "menu", "32501"}));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("menu 32501 cannot be picked"), std::string::npos) << run.err;
    ASSERT_TRUE(run.project.is_object()) << "what the run did is still written";
    // Answers are stored as signed 32-bit numbers, so 0x81060001 appears in the project as
    // -2130313215. The cast brings the expected value to the same form. Entry 2 is initialize,
    // which passes on the failure of the install.
    EXPECT_EQ(run.project["entry_points"][2]["answer"], static_cast<std::int32_t>(0x81060001));
    EXPECT_EQ(run.project["entry_points"].back()["entry"], "free_data") << "the plug-in is still shut down";
}

// What the fake reports for a pick of 32501 under each knob.
TEST(SimRun, FaultKnobsReachThePlugIn)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string host_json;
        // An index into the four reports of one pick, as listed in the first test. It is not used
        // when no reports are expected.
        std::size_t report;
        std::string expected;   // that report, or "" for no reports at all
    };
    // A knob reads NAME=CODE@N and fails from the Nth call on. APPL=0x81060001@2 therefore lets
    // the earlier request succeed, reported as "before 0x00000000", and fails the later one;
    // without @ both fail. The language then stays empty, which leaves two spaces in the line. In
    // the slot case 0x8106038C is also printed as a signed decimal, -2130312308, and "runs 0" says
    // that the body was not run.
    const Case cases[] = {
        {"request fails from its 2nd call", {"--fail-request", "APPL=0x81060001@2"}, "", 0,
         "pick 32501 language  appl 0x81060001 before 0x00000000"},
        {"request knob in host.json", {}, R"({"fail_request": ["APPL=0x81060387"]})", 0,
         "pick 32501 language  appl 0x81060387 before 0x81060387"},
        {"slot fails", {"--fail-slot", "call_undoable_command=0x8106038C"}, "", 1,
         "undoable -2130312308 nested 0x8106038C runs 0"},
        {"utf-8 code page invalid", {"--utf8-invalid"}, "", 3, "memory served utf8 invalid"},
        {"utf-8 knob in host.json", {}, R"({"utf8_invalid": true})", 3, "memory served utf8 invalid"},
        {"language from the command line", {"--language", "ENG"}, R"({"language": "NOR"})", 0,
         "pick 32501 language ENG appl 0x00000000 before 0x00000000"},
        {"language from host.json", {}, R"({"language": "DEU"})", 0,
         "pick 32501 language DEU appl 0x00000000 before 0x00000000"},
        {"reports refused", {}, R"({"fail_slot": ["report_write=0x81060001"]})", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        const SimRun run = run_pick_with_settings(scratch, c.host_json, c.args);
        // A host function that fails on request is something the plug-in has to cope with, so the
        // run itself still ends with 0.
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::vector<std::string> reports = run.project["reports"];
        if (c.expected.empty()) {
            EXPECT_TRUE(reports.empty());
        } else {
            // Guards the index below: too few reports fail the case here instead of reading past
            // the end of the list.
            ASSERT_GT(reports.size(), c.report);
            EXPECT_EQ(reports[c.report], c.expected);
        }
    }
}

TEST(SimRun, FailingMemoryRequestIsCountedFromTheFirstEntryPoint)
{
    const ScratchFolder scratch;
    // The count starts at the first entry point, so request 1 falls into the environment check. It
    // answers 0 there instead of 1 and leaves the name empty, yet the run goes on to the pick.
    const SimRun run = run_sim(scratch, with_fake(26, {"--fail-memory", "1", "menu", "32501"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.project["entry_points"][0]["answer"], 0) << "the environment check ran out of memory";
    EXPECT_EQ(run.project["environment"]["name"], "");
    EXPECT_EQ(run.project["reports"].back(), "memory served utf8 valid") << "only one request fails";
}

TEST(SimRun, RefusesBadSettingsAndKnobs)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string host_json;
        const char* message;
    };
    // Each message must point at the culprit: the slot that does not exist, the misspelled key as
    // it was written, or the knob whose value is a string where "3" should have been a number.
    const Case cases[] = {
        {"unknown slot", {"--fail-slot", "no_such=1"}, "", "no slot is named no_such"},
        {"host.json not JSON", {}, "{", "is not valid JSON"},
        {"host.json unknown key", {}, R"({"langauge": "NOR"})", "unknown key \"langauge\""},
        {"host.json bad knob", {}, R"({"fail_memory": "3"})", "fail_memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        const SimRun run = run_pick_with_settings(scratch, c.host_json, c.args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(SimRun, AnswersThatDoNotFitEndTheRunWithExitCode2)
{
    struct Case {
        const char* name;
        const char* answers;   // nullptr: no file at all
        const char* message;
        bool project_written;
    };
    // The first three cases are refused before a project is written. In the last one the list is
    // valid but the pick opens no dialog, so the answer remains unused: the run completes and
    // writes its project, and the exit code alone turns to 2.
    const Case cases[] = {
        {"not a list", R"({"dialog": 32501})", "answers:", false},
        {"not JSON", "[", "answers:", false},
        {"missing file", nullptr, "cannot read", false},
        {"left over", R"([{"dialog": 32501, "do": [{"click": 1}]}])", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchFolder scratch;
        // With no text the file is not written, but --answers still names it, which is how the
        // missing file is set up.
        if (c.answers != nullptr) scratch.write("answers.json", c.answers);
        const SimRun run = run_sim(scratch, with_fake(26, {"--answers", scratch / "answers.json", "menu", "32501"}));
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.project.is_object(), c.project_written);
    }
}

TEST(SimRun, ProjectContinuesAndWhatTheUserSawStartsFresh)
{
    const ScratchFolder scratch;
    fs::create_directory(scratch.path() / "ws");
    // The earlier project mixes what must survive a run, such as elements and libraries, with what
    // belongs to one run, the reports and the beeps. It holds geolocation because the run uses
    // host 26.
    const nlohmann::json earlier = nlohmann::json::parse(R"({
        "libraries": [{"path": "Libraries/Main", "kind": 4, "name": "Main"}],
        "library_parts": [{"name": "Part", "file": "Libraries/Main/Part.qlp", "index": 1, "kind": 4}],
        "attributes": [{"kind": "layer", "index": 1, "name": "Terrain", "hidden": false, "locked": false}],
        "elements": [{"kind": "line", "layer": "Terrain", "command": "Import"}],
        "registered_files": [{"name": "Ortho.jpg", "file": "Libraries/Main/Ortho.jpg", "index": 2, "kind": 11}],
        "geolocation": {"latitude": 59.9},
        "reports": ["an earlier report"], "beeps": 3})");
    scratch.write("ws/project.json", earlier.dump());
    const SimRun run = run_sim(scratch, with_fake(26, {"menu", "32501"}));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const char* key : {"libraries", "library_parts", "attributes", "elements", "registered_files", "geolocation"})
        EXPECT_EQ(run.project[key], earlier[key]) << key;
    // Four reports are those of the new pick alone; had the earlier one been kept there would be
    // five. The beeps go from 3 back to 0 for the same reason.
    EXPECT_EQ(run.project["reports"].size(), 4u);
    EXPECT_EQ(run.project["reports"][0].get<std::string>().rfind("pick 32501", 0), 0u);
    EXPECT_EQ(run.project["beeps"], 0);
}

TEST(SimRun, UnreadableProjectIsLeftAlone)
{
    const ScratchFolder scratch;
    fs::create_directory(scratch.path() / "ws");
    // The first text breaks off in the middle and is no JSON at all. The second parses, but its
    // elements are an object where a list is needed. Both must be refused before anything is
    // written, or the user's file would be lost.
    for (const char* text : {"{\"elements\": ", R"({"elements": {"kind": "line"}})"}) {
        SCOPED_TRACE(text);
        scratch.write("ws/project.json", text);
        const SimRun run = run_sim(scratch, with_fake(26, {"menu", "32501"}));
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("project.json"), std::string::npos) << run.err;
        EXPECT_EQ(scratch.read("ws/project.json"), text);
    }
}

TEST(SimRun, MakesTheWorkspaceFolders)
{
    const ScratchFolder scratch;
    // The test does not make ws itself, so the run has to create it along with the folders in it.
    ASSERT_EQ(run_sim(scratch, with_fake(24, {"menu", "32501"})).exit_code, 0);
    for (const char* folder : {"Documents", "Import", "Libraries", "Downloads"})
        EXPECT_TRUE(fs::is_directory(scratch.path() / "ws" / folder)) << folder;
}

TEST(SimRun, UsageErrorsAreExitCode2)
{
    const ScratchFolder scratch;
    // The three cases are no arguments at all, a menu command without its id, and a host version
    // outside 24 to 26.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"menu"},
                                                 std::vector<std::string>{"--host", "27", "menu", "32501"}}) {
        const SimRun run = run_sim(scratch, args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("usage: strucora-sim"), std::string::npos) << run.err;
    }
}

} // namespace

TEST(SimRun, AMenuWhoseRegistrationFailedCannotBePicked)
{
    const ScratchFolder scratch;
    // The registration fails from its first call while the handler slot is left working, so here
    // the missing menu alone prevents the pick. PickWithoutAnyHandlerIsAUsageError covers the
    // reverse.
    const SimRun run = run_sim(scratch, with_fake(26, {"--fail-slot", "menu_register=0x81060001@1", "menu", "32501"}));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("menu 32501 cannot be picked"), std::string::npos) << run.err;
}
