// The link file "url.txt".
#include "config_fixture.hpp"

#include "config/url_ini.hpp"

#include "host/memory.hpp"

#include <string>

namespace {

// Each test writes its own link file into the fixture's plug-in folder and reads it with a fresh
// object.
class UrlTest : public ConfigFixture {
protected:
    QZ::HostPtr<url_ini> load(const std::string& content, bool expected = true)
    {
        write_file(plugin_dir() / "url.txt", content);
        QZ::HostPtr<url_ini> links = QZ::make_host<url_ini>();
        // Streams the reader's message on a mismatch. EXPECT is used because the function returns
        // a value, which ASSERT does not allow.
        EXPECT_EQ(links->init(), expected) << links->message;
        return links;
    }
};

TEST_F(UrlTest, ReadsTheFiveLinks)
{
    const auto links = load("[open_main=https://shop.example/]\r\n[support_main=https://help.example/]\r\n"
                            "[help_userguide_file_name=Guide.pdf]\r\n[help_youtube_videos=https://video.example/]\r\n"
                            "[help_terrain_data_web_url=https://data.example/]\r\n");
    EXPECT_STREQ(links->open_main, "https://shop.example/");
    EXPECT_STREQ(links->support_main, "https://help.example/");
    EXPECT_STREQ(links->help_userguide_file_name, "Guide.pdf");
    EXPECT_STREQ(links->help_youtube_videos, "https://video.example/");
    EXPECT_STREQ(links->help_terrain_data_web_url, "https://data.example/");
    // A successful init leaves the message empty.
    EXPECT_STREQ(links->message, "");
}

TEST_F(UrlTest, EachValueKeepsItsFirstWord)
{
    // Text outside the brackets is skipped. Inside, leading blanks and tabs are dropped and the
    // value ends at the next blank, tab or line break, so "  User Guide.pdf" gives "User". A file
    // name with a blank in it therefore cannot be stored here.
    const auto links = load("comment before\r\n[help_userguide_file_name=  User Guide.pdf]\r\n-- between --\r\n"
                            "[open_main=\thttps://a.example/x\tlater]\r\n[support_main=https://b.example/\r\nnext]");
    EXPECT_STREQ(links->help_userguide_file_name, "User");
    EXPECT_STREQ(links->open_main, "https://a.example/x");
    EXPECT_STREQ(links->support_main, "https://b.example/");
}

TEST_F(UrlTest, MissingAndBlankKeysStayEmptyAndTheLastWins)
{
    // Keys match by case, so Open_Main is an unknown key and does not replace the second
    // open_main, though it comes later.
    const auto links = load("[open_main=https://first.example/][open_main=https://second.example/]"
                            "[support_main=   ][Open_Main=https://case.example/]");
    EXPECT_STREQ(links->open_main, "https://second.example/");
    EXPECT_STREQ(links->support_main, "");
    EXPECT_STREQ(links->help_youtube_videos, "");
}

TEST_F(UrlTest, ABlankValueKeepsTheEarlierWord)
{
    // The last entry wins only if it holds a word; a blank one does not clear what an earlier
    // entry set.
    const auto links = load("[open_main=https://first.example/][open_main= ]");
    EXPECT_STREQ(links->open_main, "https://first.example/");
}

TEST_F(UrlTest, AMissingFileFailsWithTheReaderText)
{
    // Built by hand, since load would write the very file that has to be missing.
    QZ::HostPtr<url_ini> links = QZ::make_host<url_ini>();
    EXPECT_FALSE(links->init());
    const std::string message = links->message;
    EXPECT_EQ(message.rfind("url_ini::init() / MiniIniConfigRead# QF::File::GetDataLength *", 0), 0u) << message;
}

TEST_F(UrlTest, TheShippedFileNamesEveryLinkAndTheUserGuide)
{
    // The delivered text is copied into the fixture's folder and read from there, so the packaged
    // file itself is left alone.
    const auto links = load(read_file(std::filesystem::path(QUORVIK_PACKAGE_DIR) / "url.txt"));
    EXPECT_EQ(std::string(links->open_main).rfind("https://", 0), 0u);
    EXPECT_EQ(std::string(links->support_main).rfind("https://", 0), 0u);
    EXPECT_EQ(std::string(links->help_youtube_videos).rfind("https://", 0), 0u);
    EXPECT_EQ(std::string(links->help_terrain_data_web_url).rfind("https://", 0), 0u);
    // The name comes from the build, so renaming the guide without changing the link file fails
    // here.
    EXPECT_STREQ(links->help_userguide_file_name, QUORVIK_USER_GUIDE_NAME);
}

} // namespace
