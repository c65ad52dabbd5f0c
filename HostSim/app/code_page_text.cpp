/*
 * Converts names between the host's code page and UTF-8, one character at a time. On the way out,
 * bytes 0x80 to 0x9F are looked up in a table and the others are their own code points. On the way
 * back, each sequence is decoded by hand, and the first malformed sequence or foreign character
 * ends the conversion without a result.
 */
#include "code_page_text.hpp"

#include "host/code_page.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Writes at most three bytes, so it covers code points up to 0xFFFF. For example, 0x20AC becomes
// E2 82 AC.
void append_utf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string utf8_from_code_page(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char byte : name) {
        const auto b = static_cast<std::uint8_t>(byte);
        append_utf8(b >= 0x80 && b < 0xA0 ? code_page_high_characters[b - 0x80] : char32_t{b}, out);
    }
    return out;
}

std::optional<std::string> code_page_from_utf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        // Characters of the code page take at most three bytes in UTF-8.
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        // Length 0 means a stray continuation byte or the lead of a longer sequence. The second
        // test keeps the loop below from reading past a sequence cut off at the end.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        char32_t c = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        const std::optional<char> byte = code_page_byte(c);
        if (!byte) return std::nullopt;
        out += *byte;
        i += length;
    }
    return out;
}
