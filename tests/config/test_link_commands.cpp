// The web-shop and support commands and the help links: what reaches the
// system opener, what is reported, and that every command frees what it made.
#include "config_fixture.hpp"
#include "plugin_stand_in.hpp"

#include "commands/commands.hpp"
#include "commands/link_commands.hpp"
#include "config/url_ini.hpp"
#include "host/error_codes.hpp"
#include "host/memory.hpp"
#include "sim/control.hpp"

#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Two values contain a blank, "start now" and "Guide Book.pdf", so the tests can see where a link
// is cut. The reader keeps such blanks; the cut happens later, in the commands.
const char* const shop_and_links = "[open_main=https://shop.example/start now]\r\n"
                                   "[support_main=https://help.example/]\r\n"
                                   "[help_userguide_file_name=Guide Book.pdf]\r\n"
                                   "[help_youtube_videos=https://video.example/]\r\n"
                                   "[help_terrain_data_web_url=https://data.example/]\r\n";

class LinkTest : public ConfigFixture {};

TEST_F(LinkTest, ShopAndSupportOpenTheFirstWordOfTheirLinks)
{
    write_file(plugin_dir() / "url.txt", shop_and_links);
    const auto before = sim::memory::counts();
    MenuWebsiteLogin();
    MenuSupportOpen();
    EXPECT_EQ(stand_in::opened(), (texts{"https://shop.example/start", "https://help.example/"}));
    EXPECT_TRUE(stand_in::reports().empty());
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
}

// No url.txt is written here. Each command reports for itself, with its own name in the path, and
// frees its objects on the failure path too.
TEST_F(LinkTest, MissingLinkFileIsReportedAndOpensNothing)
{
    const auto before = sim::memory::counts();
    MenuWebsiteLogin();
    MenuSupportOpen();
    EXPECT_TRUE(stand_in::opened().empty());
    ASSERT_EQ(stand_in::reports().size(), 2u);
    const std::string reader = "url_ini::init() / MiniIniConfigRead# QF::File::GetDataLength *";
    EXPECT_EQ(stand_in::reports()[0].rfind("Error point: QUORVIK / MenuWebsiteLogin() / t_url->init() / " + reader, 0), 0u)
        << stand_in::reports()[0];
    EXPECT_EQ(stand_in::reports()[1].rfind("Error point: QUORVIK / MenuSupportOpen() / t_url->init() / " + reader, 0), 0u)
        << stand_in::reports()[1];
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
}

// Loads the links once in SetUp, so the help functions can be called without the dialog. If init()
// fails, the fatal assertion keeps the test body from running, and links() is not used on an
// unread object.
class HelpLinkTest : public ConfigFixture {
protected:
    void SetUp() override
    {
        ConfigFixture::SetUp();
        write_file(plugin_dir() / "url.txt", shop_and_links);
        links_ = QZ::make_host<url_ini>();
        ASSERT_TRUE(links_->init());
    }
    const url_ini& links() const { return *links_; }

private:
    QZ::HostPtr<url_ini> links_;
};

// "Guide Book.pdf" becomes "Guide" in the plug-in's folder. The second call must give the same
// target, so the first may not change the links.
TEST_F(HelpLinkTest, TheUserGuideOpensAsTheFileNextToThePlugin)
{
    MenuHelpOpen_UserGuide(links());
    MenuHelpOpen_UserGuide(links());
    // The name keeps its first word; the file is not looked for first.
    const std::string guide = (plugin_dir() / "Guide").string();
    EXPECT_EQ(stand_in::opened(), (texts{guide, guide}));
    EXPECT_TRUE(stand_in::reports().empty());
}

TEST_F(HelpLinkTest, VideosAndTerrainDataOpenTheirLinks)
{
    MenuHelpOpen_Videos(links());
    MenuHelpOpen_TerrainData(links());
    EXPECT_EQ(stand_in::opened(), (texts{"https://video.example/", "https://data.example/"}));
}

TEST_F(HelpLinkTest, AnUnknownPluginLocationIsReported)
{
    // Cleared after SetUp, which needed the location to find url.txt. From here on just the
    // guide's own path lookup can fail.
    stand_in::set_plugin_file("");
    MenuHelpOpen_UserGuide(links());
    EXPECT_TRUE(stand_in::opened().empty());
    EXPECT_EQ(stand_in::reports(),
              (texts{host_error_text("MenuHelpOpen_UserGuide# query QF::FileSystem::ApplicationFilePath",
                                     APIERR_NOTINIT)}));
}

// Runs without the fixture, so it empties the records itself.
TEST(OpenLink, HandsTheTextOverWhole)
{
    stand_in::clear_records();
    // The prefix has 18 characters, so the ASCII part is 1791 bytes long and the last letter adds
    // two more, 1793 in all. A cut at the end would lose or split that letter.
    const std::string longest = "https://x.example/" + std::string(1791 - 18, 'a') + "\xC3\xB8";
    open_link(longest);
    open_link("");
    EXPECT_EQ(stand_in::opened(), (texts{longest, ""}));
}

} // namespace
