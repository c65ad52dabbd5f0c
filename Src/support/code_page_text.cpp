/*
 * Recodes text by decoding the character at the front of the remaining view, appending one byte
 * for it and dropping the bytes it took. A malformed sequence gives up only its first byte, so
 * decoding resumes at the next.
 */
#include "support/code_page_text.hpp"

#include "host/code_page.hpp"

#include <algorithm>
#include <cstdint>

namespace {

constexpr char unknown_character = '?';

// The well-formed UTF-8 character at the start of `text` (no overlong form,
// no surrogate, nothing above U+10FFFF): its code point and its length, or
// length 0 when the bytes form none.
struct utf8_character {
    char32_t code = 0;
    std::size_t length = 0;
};

utf8_character first_character(std::string_view text) noexcept
{
    const auto lead = static_cast<std::uint8_t>(text[0]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || length > text.size()) return {};
    // Keeps the lead's payload bits: for E2 82 AC the mask is 0x0F, leaving 2, and the loop builds
    // 0x20AC.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[k]);
        if ((next & 0xC0) != 0x80) return {};
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: C0 80 decodes to 0, below 0x80, and is refused.
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, length};
}

} // namespace

void host_text_from_utf8(std::string_view utf8, QZ::HostString& out)
{
    // `utf8` must not view `out`, which is emptied before any byte is read.
    out.clear();
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const utf8_character c = first_character(utf8);
        if (c.length == 0) {
            out += utf8.front();
            utf8.remove_prefix(1);
            continue;
        }
        out += code_page_byte(c.code).value_or(unknown_character);
        utf8.remove_prefix(c.length);
    }
}

bool is_ascii(std::string_view text) noexcept
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and pass.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}
