// The host's 8-bit code page, Windows-1252, in which it holds names and the
// texts of 2D elements.
#pragma once

#include <algorithm>
#include <array>
#include <optional>

// The characters of the bytes 0x80 to 0x9F; every other byte is the character
// of its value. The five bytes the code page leaves open (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) stand for the control characters of their value, so that every
// byte has a character.
inline constexpr std::array<char32_t, 32> code_page_high_characters = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of character `c` in the code page, or none when it has none.
constexpr std::optional<char> code_page_byte(char32_t c) noexcept
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    const auto found = std::find(code_page_high_characters.begin(), code_page_high_characters.end(), c);
    if (found == code_page_high_characters.end()) return std::nullopt;
    return static_cast<char>(0x80 + (found - code_page_high_characters.begin()));
}
