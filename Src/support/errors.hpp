// Host error codes in words, and the two reporting channels: the host's report
// (a message the user sees) and the debug print followed by a beep.
#pragma once

#include "host/error_codes.hpp"

#include <cstddef>
#include <string_view>

// Name of a plug-in-interface code, "???" for a code it does not know.
const char* api_error_name(host_error code);
// Name and description of any host code: its row, else its file-system range,
// else "UNKNOWN???" / "This error code is not in the collection".
const char* error_code_name(host_error code);
const char* error_description_text(host_error code);

// Reports a format (8-bit text, host default code) with printf-style arguments.
void report_text(const char* format, ...);
// Reports a text as a plain message: it is never read as a format.
void report_message(std::string_view text);
// Debug print "<text>: <api_error_name(code)>", then a system beep.
void report_api_error(const char* text, host_error code);

// Writes a message of the form "<text> *%d:%s:%s*" into dest (cut to
// capacity, always NUL-terminated): `format` is one of the plug-in's constant
// texts, and gets the code, error_code_name and error_description_text of it.
void format_host_error(char* dest, std::size_t capacity, const char* format, host_error code);
