// One DXF group (a code line and a value line) and the conversions of its
// texts. The reader keeps only the current group; its texts are views into
// the reader's own copy of the input, valid until the next group is read.
#pragma once

#include <cstdint>
#include <string_view>

namespace SimpleDxf {

struct Group {
    std::string_view code;    // the trimmed code line
    std::string_view value;   // the trimmed value line
    int number = -1;          // codeNumber(code), taken once per group
};

// Space, tab, LF, VT, FF and CR; bytes of 128 and above are never white space.
constexpr bool isWhiteSpace(char c) noexcept
{
    // Most bytes are above the space: one comparison settles them.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' && (byte == ' ' || (byte >= '\t' && byte <= '\r'));
}

// Drops leading and trailing white space.
constexpr std::string_view trim_whitespace(std::string_view text) noexcept
{
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The number of a code text written canonically (decimal digits, no sign, no
// leading zero, at most nine digits), or -1 for any other text: "10" is 10,
// while "010", "10.0" and "+10" match no code.
constexpr int codeNumber(std::string_view code) noexcept
{
    // Most codes have one to three digits: those are taken without a loop.
    const auto digit = [&code](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(code[i])) - '0'; };
    switch (code.size()) {
    case 1: return digit(0) <= 9 ? static_cast<int>(digit(0)) : -1;
    case 2: return digit(0) - 1 <= 8 && digit(1) <= 9 ? static_cast<int>(digit(0) * 10 + digit(1)) : -1;
    case 3:
        return digit(0) - 1 <= 8 && digit(1) <= 9 && digit(2) <= 9
                   ? static_cast<int>(digit(0) * 100 + digit(1) * 10 + digit(2))
                   : -1;
    default: break;
    }
    if (code.empty() || code.size() > 9) return -1;
    if (code.front() == '0') return -1;
    int number = 0;
    for (const char c : code) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The leading integer of a value: optional sign and decimal digits; 0 when
// the text does not begin with one, saturated at the limits of i32.
std::int32_t toInt(std::string_view value) noexcept;

// The leading decimal number of a value (sign, digits, fraction after ".",
// exponent), independent of the locale; 0 when the text does not begin with
// one.
double toReal(std::string_view value) noexcept;

} // namespace SimpleDxf
