// The host's 8-bit names are text in its code page, Windows-1252; project.json
// holds them as UTF-8. Every byte has its character (the five bytes the code
// page leaves open stand for the control characters of their value), so every
// name goes to UTF-8 and back unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string utf8_from_code_page(std::string_view name);
// None when the text is not UTF-8 or holds a character the code page lacks.
std::optional<std::string> code_page_from_utf8(std::string_view text);
