// The upper-case hex form of a text's bytes, as the settings file stores the
// import folder; tests build their expected values with it.
#pragma once

#include <string>
#include <string_view>

inline std::string hex_of(std::string_view text)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}
