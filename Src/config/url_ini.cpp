/*
 * Turns the entries of a settings file into fixed link texts. The shared reader fills the entries,
 * then a table of member pointers tells which text receives the first word of each known key's
 * value. Keys outside the table are ignored, and a failed read returns before any link is touched.
 */
#include "config/url_ini.hpp"

#include "config/fixed_text.hpp"

#include <array>
#include <string_view>

namespace {

struct url_key {
    const char* key;
    char (url_ini::*text)[url_ini::link_size];
};

constexpr std::array<url_key, 5> url_keys{{
    {"open_main", &url_ini::open_main},
    {"help_userguide_file_name", &url_ini::help_userguide_file_name},
    {"help_youtube_videos", &url_ini::help_youtube_videos},
    {"help_terrain_data_web_url", &url_ini::help_terrain_data_web_url},
    {"support_main", &url_ini::support_main},
}};

// The first word of a value, as "%s" reads it; empty when it holds none.
std::string_view first_word(std::string_view value)
{
    std::size_t start = 0;
    while (start < value.size() && is_c_space(value[start])) ++start;
    std::size_t end = start;
    while (end < value.size() && !is_c_space(value[end])) ++end;
    return value.substr(start, end - start);
}

} // namespace

url_ini::url_ini() = default;

bool url_ini::init()
{
    message[0] = '\0';
    if (!MiniIniConfigRead(QZ::UniString("url.txt", CC_UTF8), false, entries, file_buffer, ini_error)) {
        fixed_text_set(message, "url_ini::init() / ", fixed_text_view(ini_error));
        return false;
    }
    for (const MiniIniEntry& entry : entries) {
        // The first empty key ends the list; entries after it are not looked at.
        if (entry.key[0] == '\0') break;
        const std::string_view key = fixed_text_view(entry.key);
        const std::string_view word = first_word(fixed_text_view(entry.value));
        // A blank value leaves the link as it was, so for a repeated key the last value holding a
        // word wins.
        if (word.empty()) continue;
        for (const url_key& row : url_keys) {
            if (key == row.key) fixed_text_set(this->*row.text, word);
        }
    }
    return true;
}
