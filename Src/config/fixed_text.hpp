// Fixed-size NUL-terminated texts of the configuration objects: messages,
// entry fields and link texts. Every write is cut to the capacity and ends
// with a NUL, so a text never runs past its array.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// White space as the C library's "%d" and "%s" conversions skip it.
inline bool is_c_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text up to its NUL (or the whole array when it has none).
inline std::string_view fixed_text_view(std::span<const char> text)
{
    std::size_t length = 0;
    while (length < text.size() && text[length] != '\0') ++length;
    return {text.data(), length};
}

// Sets `dest` to the parts joined, cut to what fits before the closing NUL.
inline void fixed_text_set(std::span<char> dest, std::string_view first, std::string_view second = {})
{
    if (dest.empty()) return;
    std::size_t used = 0;
    for (const std::string_view part : {first, second}) {
        for (const char c : part) {
            if (used + 1 >= dest.size()) break;
            dest[used++] = c;
        }
    }
    dest[used] = '\0';
}
