/*
 * Converts text between UTF-8 and UTF-16, formats printf-style text into host strings, and carries
 * UTF-8 file names to the system's path type and back. Both directions of conversion go through
 * single code points: one is read from the source, checked, and written in the target form. Bad
 * input becomes U+FFFD and the conversion goes on, so the converters report no error. The
 * templates hold the loops once for host containers and standard strings; the named functions
 * below choose the output type. No state is kept between calls.
 */
#include "utf.hpp"

#include "sim/control.hpp"

#include <cstdio>

namespace sim::utf {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at text[i], advancing i; malformed input (bad lead,
// missing or bad continuation, overlong form, surrogate, beyond U+10FFFF)
// consumes one byte and gives U+FFFD.
char32_t decode_one(std::string_view text, std::size_t& i) noexcept
{
    // The caller must ensure i < text.size(). Every path moves i forward by at least one, which is
    // what ends the loop in utf8_to_utf16.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    // The smallest code point that needs this many bytes. The bytes C0 80 decode to 0, which is
    // below 0x80, so this overlong form is refused at the end.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return replacement;
    }
    // Compares with the bytes left, so text[i + k] below stays inside the view; i is below the
    // size, so the subtraction cannot wrap.
    if (length > text.size() - i) {
        ++i;
        return replacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            // Skips the lead byte alone, so that the byte that broke the sequence is decoded in
            // its own right: E2 41 42 gives U+FFFD, 'A', 'B'.
            ++i;
            return replacement;
        }
        // Each continuation byte adds six bits: C3 A5 gives 3, then 3 * 64 + 0x25 = 0xE5 (å).
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return replacement;
    }
    i += length;
    return cp;
}

template <class Out>
void put_utf16(char32_t cp, Out& out)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left after the subtraction are split into two halves of ten. U+1F600 leaves
        // 0xF600, which gives D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Expects a code point up to U+10FFFF that is no surrogate, and checks neither; utf16_to_utf8 sees
// to both. U+20AC takes the three-byte branch and gives E2 82 AC.
template <class Out>
void put_utf8(char32_t cp, Out& out)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

template <class Out>
void utf8_to_utf16(std::string_view text, Out& out)
{
    std::size_t i = 0;
    while (i < text.size()) put_utf16(decode_one(text, i), out);
}

template <class Out>
void utf16_to_utf8(std::u16string_view text, Out& out)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Reverses the split in put_utf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // Steps over the low half, which would otherwise be read again as an unpaired
            // surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = replacement;
        }
        put_utf8(cp, out);
    }
}

} // namespace

void append_utf8_as_utf16(std::string_view text, QZ::HostVector<char16_t>& out) { utf8_to_utf16(text, out); }
void append_utf16_as_utf8(std::u16string_view text, QZ::HostString& out) { utf16_to_utf8(text, out); }

std::string to_utf8(std::u16string_view text)
{
    std::string out;
    utf16_to_utf8(text, out);
    return out;
}

std::u16string to_utf16(std::string_view text)
{
    std::u16string out;
    utf8_to_utf16(text, out);
    return out;
}

bool vformat(QZ::HostString& out, const char* format, std::va_list args) noexcept
{
    out.clear();
    std::va_list probe;
    // The first vsnprintf call uses up its argument list, so measuring works on a copy and args
    // stays fresh for the real pass.
    va_copy(probe, args);
    const int needed = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (needed < 0) return false;
    try {
        out.resize(static_cast<std::size_t>(needed));
    } catch (...) {
        return false;
    }
    // The size passed counts the closing zero, which needed does not include; without the + 1 the
    // last character would be lost.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return true;
}

} // namespace sim::utf

namespace sim::utf {

std::filesystem::path native_path(std::string_view text)
{
    // The char8_t string tells path that the bytes are UTF-8; a plain char string would be read in
    // the system's narrow encoding, which on Windows is often another one.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string utf8_of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Gives null when the file cannot be opened; the caller must close what it gets.
std::FILE* open_file(std::string_view path, const char* mode)
{
#ifdef _WIN32
    const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(native_path(path).c_str(), wide_mode.c_str());
#else
    return std::fopen(native_path(path).c_str(), mode);
#endif
}

} // namespace sim::utf

namespace sim::paths {

std::filesystem::path from_utf8(std::string_view text) { return utf::native_path(text); }
std::string utf8(const std::filesystem::path& path) { return utf::utf8_of(path); }

} // namespace sim::paths
