/*
 * Drives the plugin through its exported functions as a host would, with a fake host in place of
 * the real one. The fixture fetches the export record and hands over the host's function table;
 * start() then registers the menus and installs their handlers, after which fake_host::pick() runs
 * a command by its id. Results are read from what the fake host recorded (menus, handlers,
 * reports) and from the simulated dialogs, code pages and file system. Resetting the host table
 * discards what was recorded, so a test that loops over cases resets it first and sets the host up
 * afterwards.
 */
#include "Quorvik.hpp"

#include "fake_host.hpp"
#include "support/host_calls.hpp"
#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fake_host::host;

// Dialogs that the commands open without an answer waiting: the driver hands
// the message here and the dialog answers 0 at once.
std::vector<std::string>& unanswered()
{
    // One list shared by the handler and the tests, so it has to be cleared before each use.
    static std::vector<std::string> messages;
    return messages;
}

void record_unanswered(const std::string& message) { unanswered().push_back(message); }

class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::dialogs::reset();
        // Set after the reset of the dialogs, in the same order as the command loop further down.
        sim::dialogs::set_fatal_handler(record_unanswered);
        unanswered().clear();
        sim::platform::set_utf8_code_page_valid(true);
        // Input and output differ on purpose, so that a test would notice if the two were swapped
        // when they are put back.
        sim::platform::set_code_pages({850, 437});
        GetExportedFuncAddrs(&exports_);
        ASSERT_EQ(SetImportedFuncAddrs(fake_host::reset_table()), NoError);
    }

    // The host's start-up order.
    void start()
    {
        // Registration comes before initialization. A failed ASSERT leaves only this helper, not
        // the test that called it.
        ASSERT_EQ(exports_.register_interface(), NoError);
        ASSERT_EQ(exports_.initialize(&token_), NoError);
    }

    // The ids in the order in which they were registered, which the tests compare as well as the
    // values.
    std::vector<std::int16_t> registered_ids() const
    {
        std::vector<std::int16_t> ids;
        for (const auto& menu : host().menus) ids.push_back(menu.menu_id);
        return ids;
    }

    host_export_record exports_{};
    int token_ = 0;
};

TEST_F(EntryPoints, ExportRecordOfTheBuild)
{
    host_export_record record;
    // Every byte is made non-zero first, so the zero checks on the reserved fields pass only if
    // the function really clears them.
    std::memset(&record, 0xAB, sizeof record);
    GetExportedFuncAddrs(&record);
    EXPECT_EQ(record.version_word, 0x001A0001u);
    EXPECT_EQ(record.host_version_number, 26000u);
    EXPECT_NE(record.check_environment, nullptr);
    EXPECT_NE(record.free_data, nullptr);
    for (const std::uint8_t byte : record.reserved0) EXPECT_EQ(byte, 0);
    for (const std::uint8_t byte : record.reserved1) EXPECT_EQ(byte, 0);
}

TEST_F(EntryPoints, EnvironmentCheckNamesThePlugin)
{
    host_env_record environment{};
    EXPECT_EQ(exports_.check_environment(&environment), 1);
    EXPECT_EQ(environment.name, QZ::UniString("Quorvik", CC_UTF8));
    EXPECT_EQ(environment.description, QZ::UniString("Quorvik", CC_UTF8));
}

TEST_F(EntryPoints, MenusOfTheHostLanguage)
{
    struct language_case {
        const char* language;
        host_error application_error;
        std::int16_t first_id;
    };
    // The Norwegian set needs both the language "NOR" and a successful query for it. Other
    // languages, an empty one and a failed query all fall back to the set that starts at 32501.
    const language_case cases[] = {
        {"ENG", NoError, 32501}, {"DEU", NoError, 32501}, {"", NoError, 32501},
        {"NOR", NoError, 32521}, {"NOR", APIERR_GENERAL, 32501},
    };
    for (const language_case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.application_error != NoError ? " (APPL fails)" : ""));
        // Must come before the language and the error are set, since both belong to the host state
        // being renewed.
        fake_host::reset_table();
        host().language = c.language;
        host().application_info_error = c.application_error;
        start();
        const std::int16_t f = c.first_id;
        EXPECT_EQ(registered_ids(), (std::vector<std::int16_t>{f, std::int16_t(f + 1), std::int16_t(f + 2),
                                                              std::int16_t(f + 3), std::int16_t(f + 4), std::int16_t(f + 5)}));
        for (const auto& menu : host().menus) {
            // The prompt id lies 10 above the menu id, so 32501 goes with 32511 and 32521 with
            // 32531.
            EXPECT_EQ(menu.prompt_id, menu.menu_id + 10);
            EXPECT_EQ(menu.value, 0);
            // The third menu of either set is the only one with flags: 32503 or 32523.
            EXPECT_EQ(menu.flags, menu.menu_id == f + 2 ? 3 : 0);
        }
        ASSERT_EQ(host().handlers.size(), 6u);
        EXPECT_EQ(host().handlers.begin()->first, f);
        // The host receives the very address given to initialize(), not that of a copy.
        EXPECT_EQ(host().token_seen, &token_);
    }
}

TEST_F(EntryPoints, FailedThirdRegistrationKeepsTheFirstTwoAndTheCodePages)
{
    // The third call of this host function fails. The two menus already registered are not taken
    // back, the error is passed on, and the code pages must stand as SetUp left them even on this
    // early exit.
    fake_host::fail_slot(host_slot::menu_register, 3, APIERR_GENERAL);
    EXPECT_EQ(exports_.register_interface(), APIERR_GENERAL);
    EXPECT_EQ(registered_ids(), (std::vector<std::int16_t>{32501, 32502}));
    EXPECT_EQ(sim::platform::code_pages().input, 850u);
    EXPECT_EQ(sim::platform::code_pages().output, 437u);
}

TEST_F(EntryPoints, FailedHandlerInstallationEndsTheLoop)
{
    // The second installation fails, so one handler stays installed and the remaining menus are
    // not tried. Registration itself is unaffected and still has to succeed.
    fake_host::fail_slot(host_slot::menu_handler_install, 2, APIERR_BADID);
    ASSERT_EQ(exports_.register_interface(), NoError);
    EXPECT_EQ(exports_.initialize(&token_), APIERR_BADID);
    EXPECT_EQ(host().handlers.size(), 1u);
}

TEST_F(EntryPoints, CodePagesAreRestoredAndLeftAloneWithoutUtf8)
{
    // Whether or not the system accepts the UTF-8 code page, the pair 1252 and 850 has to be in
    // force again once the command has returned.
    for (const bool utf8_valid : {true, false}) {
        SCOPED_TRACE(utf8_valid);
        fake_host::reset_table();
        sim::platform::set_utf8_code_page_valid(utf8_valid);
        sim::platform::set_code_pages({1252, 850});
        start();
        // The About command's dialog, closed with OK.
        std::string error;
        sim::dialogs::reset();
        ASSERT_TRUE(sim::dialogs::load_answers(R"([{"dialog": 32504, "do": [{"click": 1}]}])", error)) << error;
        EXPECT_EQ(fake_host::pick(32506), NoError);
        EXPECT_EQ(sim::platform::code_pages().input, 1252u);
        EXPECT_EQ(sim::platform::code_pages().output, 850u);
    }
}

TEST_F(EntryPoints, UnknownMenuIdOnlyReports)
{
    start();
    // These ids lie just outside the two sets, 32501 to 32506 and 32521 to 32526, plus 0. An
    // unknown id is reported to the host but still answers NoError.
    for (const std::uint16_t id : {32507, 32500, 32527, 0}) {
        host().reports.clear();
        EXPECT_EQ(fake_host::pick(id), NoError);
        EXPECT_EQ(host().reports, std::vector<std::string>{"Quorvik / MenuCommandHandler# unknown code???"});
    }
}

TEST_F(EntryPoints, EitherLanguageSetReachesTheCommands)
{
    // What each command shows first in a test program, which has no files
    // beside it: the link and settings commands report the missing file, the
    // About command opens its dialog of the host language (English here).
    const std::pair<std::uint16_t, const char*> cases[] = {
        {32501, "Error point: QUORVIK / MenuWebsiteLogin() / t_url->init() / "},
        {32503, "Error point: QUORVIK / MenuTerrainSettingsOpen() / t_config->init() / "},
        {32504, "Error point: QUORVIK / MenuHelpOpen() / t_url->init() / "},
        {32505, "Error point: QUORVIK / MenuSupportOpen() / t_url->init() / "},
        {32506, "dialog 32504"},
    };
    start();
    // The About command shows its dialog (English, as the host is): one OK
    // for each of its two picks. The other commands find no link or
    // settings file beside the test and only report.
    std::string error;
    sim::dialogs::reset();
    ASSERT_TRUE(sim::dialogs::load_answers(
        R"([{"dialog": 32504, "do": [{"click": 1}]}, {"dialog": 32504, "do": [{"click": 1}]}])", error))
        << error;
    // Taken after start(), so the comparison at the end covers only what the commands allocate and
    // fail to release.
    const auto before = sim::memory::counts();
    for (const auto& [english, expected] : cases) {
        // The Norwegian twin of a command lies 20 above the English id, so 32501 and 32521 must
        // show the same thing first.
        for (const std::uint16_t pick : {english, std::uint16_t(english + 20)}) {
            SCOPED_TRACE(pick);
            host().reports.clear();
            unanswered().clear();
            sim::dialogs::reset();
            sim::dialogs::set_fatal_handler(record_unanswered);
            EXPECT_EQ(fake_host::pick(pick), NoError);
            // A report takes precedence. Only when there is none does the first dialog shown stand
            // for the command, written as "dialog 32504".
            std::string first = host().reports.empty() ? "" : host().reports.front();
            if (first.empty() && !sim::dialogs::shown().empty())
                first = "dialog " + std::to_string(sim::dialogs::shown().front());
            // Only the start is compared, because a report may go on after the expected part.
            EXPECT_EQ(first.substr(0, std::string(expected).size()), expected);
        }
    }
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
    EXPECT_EQ(sim::memory::counts().live_handles, before.live_handles);
    EXPECT_EQ(sim::dialogs::leftover_message(), "");
}

TEST_F(EntryPoints, FileSystemStartOrEndFailingIsFatal)
{
    start();
    // QF::Init failing: the report, APIERR_GENERAL, no command and no code-page change.
    sim::faults::fail_fs_init(APIERR_GENERAL);
    sim::platform::reset();
    sim::platform::set_code_pages({1252, 850});
    // The number of code-page changes is noted after the test's own change, so any further one
    // comes from the command.
    const auto sets_before = sim::platform::code_page_sets();
    // The id is an unknown one, so a command that ran would add its own report. The single report
    // below proves that it was not reached.
    EXPECT_EQ(fake_host::pick(32507), APIERR_GENERAL);
    EXPECT_EQ(host().reports, std::vector<std::string>{"Fatal Error point: QF::Init()"});
    EXPECT_EQ(sim::platform::code_page_sets().size(), sets_before.size());
    sim::faults::reset();

    // QF::End failing: the command ran, then the same report.
    host().reports.clear();
    sim::faults::fail_fs_end(APIERR_GENERAL);
    // The command itself answers NoError for this id, but the failure at the end takes its place
    // as the result.
    EXPECT_EQ(fake_host::pick(32507), APIERR_GENERAL);
    EXPECT_EQ(host().reports, (std::vector<std::string>{"Quorvik / MenuCommandHandler# unknown code???",
                                                       "Fatal Error point: QF::Init()"}));
    // Faults are kept outside the fixture and SetUp does not clear them, so they are removed here
    // for the tests that follow.
    sim::faults::reset();
}

TEST_F(EntryPoints, FreeDataForgetsTheToken)
{
    start();
    EXPECT_EQ(host_token(), &token_);
    EXPECT_EQ(exports_.free_data(), NoError);
    // The stored pointer is cleared, so it cannot outlive the token, which belongs to the caller.
    EXPECT_EQ(host_token(), nullptr);
}

} // namespace
