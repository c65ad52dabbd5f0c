/*
 * Turns menu and help choices into calls of the system opener. The two menu commands load
 * "url.txt" themselves through open_configured_link, while the help commands take a url_ini from
 * their caller and do not load it. Both ways end in open_link, which reads the text as UTF-8; the
 * user guide first needs its file name turned into a location in the plug-in file's folder.
 */
#include "commands/link_commands.hpp"

#include "support/command_report.hpp"

#include "commands/commands.hpp"
#include "config/fixed_text.hpp"
#include "config/plugin_location.hpp"
#include "config/url_ini.hpp"
#include "support/errors.hpp"
#include "support/platform.hpp"

#include "host/memory.hpp"

#include <new>

namespace {

constexpr next_to_plugin_texts userguide_location_texts{
    "MenuHelpOpen_UserGuide# query QF::FileSystem::ApplicationFilePath *%d:%s:%s*",
    "MenuHelpOpen_UserGuide# query QF::FileSystem::ApplicationFolder *%d:%s:%s*",
    "MenuHelpOpen_UserGuide# QF::FileSystem::ApplicationFolder + path3 *%d:%s:%s*",
};

using link_text = char (url_ini::*)[url_ini::link_size];

// Loads "url.txt" and opens one of its links; a file that cannot be read is
// reported with the command's prefix and opens nothing.
void open_configured_link(const char* error_prefix, link_text link)
{
    // A failed allocation gives a null pointer here, so it is turned into an exception before
    // t_url is used.
    const QZ::HostPtr<url_ini> t_url = QZ::make_host<url_ini>();
    if (!t_url) throw std::bad_alloc();
    if (!t_url->init()) {
        report_error_point(error_prefix, fixed_text_view(t_url->message));
        return;
    }
    // The member pointer picks the link array, so one loader serves both commands.
    open_link(fixed_text_view((*t_url).*link));
}

} // namespace

void open_link(std::string_view text)
{
    const QZ::UniString target(text, CC_UTF8);
    platform::open_with_system(target.View());
}

void MenuWebsiteLogin()
{
    open_configured_link("Error point: QUORVIK / MenuWebsiteLogin() / t_url->init() / ", &url_ini::open_main);
}

void MenuSupportOpen()
{
    open_configured_link("Error point: QUORVIK / MenuSupportOpen() / t_url->init() / ", &url_ini::support_main);
}

void MenuHelpOpen_UserGuide(const url_ini& t_url)
{
    char error[url_ini::text_size]{};
    QF::Location location;
    const QZ::UniString name(fixed_text_view(t_url.help_userguide_file_name), CC_UTF8);
    if (!location_next_to_plugin(name, location, userguide_location_texts, error)) {
        // The texts in userguide_location_texts already name this command, so the message is
        // reported without an added prefix.
        report_message(fixed_text_view(error));
        return;
    }
    QZ::UniString path;
    location.ToDisplayText(&path);
    open_link(path.ToCStr(CC_UTF8));
}

void MenuHelpOpen_Videos(const url_ini& t_url)
{
    open_link(fixed_text_view(t_url.help_youtube_videos));
}

void MenuHelpOpen_TerrainData(const url_ini& t_url)
{
    open_link(fixed_text_view(t_url.help_terrain_data_web_url));
}
