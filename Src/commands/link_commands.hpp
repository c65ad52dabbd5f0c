// The links of "url.txt" and the operating system's opener.
#pragma once

#include <cstdint>
#include <string_view>

class url_ini;

// Hands a UTF-8 text (a web address, or a file's display text) to the
// system opener, without a command interpreter. The outcome is not reported.
void open_link(std::string_view text);

// Opens the user guide, the file named in "url.txt" next to the plug-in file;
// a location that cannot be built is reported.
void MenuHelpOpen_UserGuide(const url_ini& t_url);
void MenuHelpOpen_Videos(const url_ini& t_url);
void MenuHelpOpen_TerrainData(const url_ini& t_url);

// The help dialog's callback; user data: the command's url_ini.
std::int16_t help_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                  std::intptr_t user_data, std::intptr_t msg_data) noexcept;
