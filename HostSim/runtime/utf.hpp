// Text helpers shared inside the stand-in runtime: UTF-8 / UTF-16 conversion
// and printf-style formatting into host memory.
#pragma once

#include "host/memory.hpp"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace sim::utf {

// Appends the UTF-16 form of UTF-8 text; a malformed sequence gives U+FFFD.
void append_utf8_as_utf16(std::string_view text, QZ::HostVector<char16_t>& out);
// Appends the UTF-8 form of UTF-16 text; an unpaired surrogate gives U+FFFD.
void append_utf16_as_utf8(std::u16string_view text, QZ::HostString& out);
std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view text);

// A path of the system from UTF-8 text and back: wide on Windows, so that
// names with letters beyond ASCII (æ, ø, å) survive.
std::filesystem::path native_path(std::string_view text);
std::string utf8_of(const std::filesystem::path& path);
// fopen of a UTF-8 path (mode "rb" or "wb": always binary).
std::FILE* open_file(std::string_view path, const char* mode);

// vsnprintf into `out`; false (and `out` empty) when formatting or memory fails.
bool vformat(QZ::HostString& out, const char* format, std::va_list args) noexcept;

} // namespace sim::utf
