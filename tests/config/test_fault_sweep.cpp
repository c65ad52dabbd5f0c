// Every failure a command can meet ends in a complete command or a report the
// user sees: each command runs once per memory request it makes with that
// request failing, and once per host slot it calls with that slot failing,
// through the menu handler as the host starts it. Each run must end with
// nothing left live and the file system ended.
#include "config_fixture.hpp"
#include "plugin_stand_in.hpp"

#include "Quorvik.hpp"
#include "fake_host.hpp"
#include "host/error_codes.hpp"
#include "sim/control.hpp"
#include "sweep_stride.hpp"

#include <functional>
#include <string>
#include <vector>

namespace {

void ignore_driver_message(const std::string&) {}

// Under the address sanitizer every seventh request fails.
constexpr std::size_t request_stride = sweep_stride(7);

struct swept_command {
    const char* name;
    std::uint16_t menu_id;
    const char* answers;   // the dialog driver's answers of a complete run
};

const swept_command swept_commands[] = {
    {"Settings", 32503, R"([{"dialog": 32502, "do": [{"click": 1}]}])"},
    {"WebShop", 32501, "[]"},
    {"Support", 32505, "[]"},
    {"Help", 32504, R"([{"dialog": 32503, "do": [{"click": 5}, {"click": 7}, {"click": 1}]}])"},
    {"About", 32506, R"([{"dialog": 32504, "do": [{"click": 1}]}])"},
};

class FaultSweep : public ConfigFixture, public ::testing::WithParamInterface<swept_command> {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        write_file(plugin_dir() / "terrainsettings.txt", "[pen_roads=7]");
        write_file(plugin_dir() / "url.txt", "[open_main=https://shop.example/]\r\n"
                                             "[support_main=https://help.example/]\r\n"
                                             "[help_userguide_file_name=Guide.pdf]\r\n"
                                             "[help_youtube_videos=https://video.example/]\r\n"
                                             "[help_terrain_data_web_url=https://data.example/]\r\n");
        ASSERT_EQ(plugin_initialize(), NoError);
    }
    void TearDown() override
    {
        sim::dialogs::reset();
        ConfigFixture::TearDown();
    }

    // What a complete run leaves: the saved settings, the links opened, the
    // dialogs closed.
    struct outcome {
        std::string saved;
        std::vector<std::string> opened;
        std::vector<std::int32_t> shown;
        std::size_t closed = 0;
        bool operator==(const outcome&) const = default;
    };

    // One run of the command with whatever failure the caller armed.
    outcome run(const std::function<void()>& arm)
    {
        std::filesystem::remove_all(documents_dir() / "Quorvik");
        sim::dialogs::reset();
        sim::dialogs::set_fatal_handler(&ignore_driver_message);
        std::string error;
        EXPECT_TRUE(sim::dialogs::load_answers(GetParam().answers, error)) << error;
        stand_in::clear_records();
        stand_in::set_plugin_file((plugin_dir() / "QUORVIK_26_x64_nor.so").string());
        fake_host::host().calls.clear();
        fake_host::host().failures.clear();
        const sim::memory::Counts before = sim::memory::counts();
        arm();
        fake_host::pick(GetParam().menu_id);
        sim::memory::fail_nth_request(0);
        fake_host::host().failures.clear();
        const sim::memory::Counts after = sim::memory::counts();
        EXPECT_EQ(after.live_blocks, before.live_blocks) << "host memory left live";
        EXPECT_EQ(after.live_handles, before.live_handles) << "handles left live";
        EXPECT_EQ(sim::fs::init_depth(), 0) << "the file system was not ended";
        EXPECT_FALSE(std::filesystem::exists(documents_dir() / "Quorvik" / "terrainsettings.txt.tmp"))
            << "the save's temporary file was left behind";
        const std::filesystem::path user_file = documents_dir() / "Quorvik" / "terrainsettings.txt";
        return {std::filesystem::exists(user_file) ? read_file(user_file) : std::string(), stand_in::opened(),
                sim::dialogs::shown(), sim::dialogs::closed_dialogs().size()};
    }
};

TEST_P(FaultSweep, EveryFailureEndsCompleteOrReported)
{
    const sim::memory::Counts start = sim::memory::counts();
    const outcome complete = run([] {});
    ASSERT_TRUE(stand_in::reports().empty()) << stand_in::reports().front();
    const std::size_t requests = sim::memory::counts().requests - start.requests;
    ASSERT_GT(requests, 0u);
    std::vector<host_slot> slots;
    for (const auto& [slot, count] : fake_host::host().calls) slots.push_back(slot);

    for (std::size_t n = 1; n <= requests; n += request_stride) {
        SCOPED_TRACE("memory request " + std::to_string(n) + " of " + std::to_string(requests));
        const outcome failed = run([n] { sim::memory::fail_nth_request(n); });
        EXPECT_TRUE(failed == complete || !stand_in::reports().empty());
    }
    for (const host_slot slot : slots) {
        SCOPED_TRACE("host slot " + std::to_string(static_cast<int>(slot)));
        const outcome failed = run([slot] { fake_host::fail_slot(slot, 1, APIERR_GENERAL); });
        EXPECT_TRUE(failed == complete || !stand_in::reports().empty());
    }
}

TEST_F(ConfigFixture, OutOfMemoryIsReportedWithTheCommandsName)
{
    ASSERT_EQ(plugin_initialize(), NoError);
    sim::memory::fail_nth_request(1);   // the settings object
    fake_host::pick(32503);
    sim::memory::fail_nth_request(0);
    EXPECT_EQ(stand_in::reports(),
              std::vector<std::string>{"Error point: QUORVIK / MenuTerrainSettingsOpen() / out of memory"});
    EXPECT_EQ(sim::fs::init_depth(), 0);
}

TEST_F(ConfigFixture, TheEnvironmentCheckAnswersOneWhenMemoryRunsOut)
{
    for (std::size_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        host_env_record environment{};
        sim::memory::fail_nth_request(n);
        EXPECT_EQ(plugin_check_environment(&environment), 1);
        sim::memory::fail_nth_request(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultSweep, ::testing::ValuesIn(swept_commands),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
