// Text helpers shared inside the stand-in runtime: UTF-8 / UTF-16 conversion
// and printf-style formatting into host memory.
#pragma once

#include "host/memory.hpp"

#include <cstdarg>
#include <string>
#include <string_view>

namespace sim::utf {

// Appends the UTF-16 form of UTF-8 text; a malformed sequence gives U+FFFD.
void append_utf8_as_utf16(std::string_view text, QZ::HostVector<char16_t>& out);
// Appends the UTF-8 form of UTF-16 text; an unpaired surrogate gives U+FFFD.
void append_utf16_as_utf8(std::u16string_view text, QZ::HostString& out);
std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view text);

// vsnprintf into `out`; false (and `out` empty) when formatting or memory fails.
bool vformat(QZ::HostString& out, const char* format, std::va_list args) noexcept;

} // namespace sim::utf
