// The links of the web-shop, support and help commands, read from "url.txt"
// next to the plug-in file. Each text holds the first word of its value.
//
// One object holds its own reader storage (about 64 MiB): make it on the heap
// with QZ::make_host for one command.
#pragma once

#include "config/mini_ini.hpp"

#include <cstddef>

class url_ini {
public:
    static constexpr std::size_t entry_count = 40;
    static constexpr std::size_t file_buffer_size = mini_ini_file_buffer_size;
    static constexpr std::size_t text_size = mini_ini_text_size;
    static constexpr std::size_t link_size = 1793;

    // Defined out of line, so that making one does not zero the whole object.
    url_ini();
    url_ini(const url_ini&) = delete;
    url_ini& operator=(const url_ini&) = delete;

    // Reads "url.txt"; false with `message` set when it cannot be read. Keys
    // the file lacks leave their texts empty.
    bool init();

    MiniIniEntry entries[entry_count]{};
    // Left uninitialised: reads and writes use only the bytes they put into it.
    char file_buffer[file_buffer_size];
    char ini_error[text_size]{};
    char message[text_size]{};
    char open_main[link_size]{};
    char help_userguide_file_name[link_size]{};
    char help_youtube_videos[link_size]{};
    char help_terrain_data_web_url[link_size]{};
    char support_main[link_size]{};
};
