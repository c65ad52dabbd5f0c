// QZ::UniString and QZ::snuprintf of the stand-in runtime. 8-bit texts of code
// 0 (the default code) and code 99 are both UTF-8 here; malformed UTF-8 turns
// into U+FFFD rather than being dropped, so a bad name still shows.
#include "host/uni_string.hpp"

#include "utf.hpp"

#include <algorithm>
#include <cstdarg>

namespace QZ {

const char* const EOL = "\n";

namespace {

// Counts the no-break space U+00A0 as blank, so Trim also removes it at the ends of a text.
bool is_blank(char16_t unit) noexcept
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f' || unit == u'\v' ||
           unit == 0x00A0;
}

// Simple upper-case mapping of the letters the host's users write: Latin-1
// (with æ, ø, å), Latin Extended-A, Greek and Cyrillic.
char16_t upper_unit(char16_t c) noexcept
{
    // In ASCII a capital lies 32 below its small letter: 'a' (0x61) becomes 'A' (0x41).
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
    if (c < 0x80) return c;
    // 0xF7 is the division sign and has no case. 0xDF (ß) lies below this range and stays as it
    // is, since its capital form "SS" would need two units.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
    // The capital of ÿ lies outside Latin-1, so the step of 32 does not fit it.
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A holds its letters in neighbouring pairs, capital first. In these two
        // ranges the capital is the odd number (0x13A gives 0x139), elsewhere the even one (0x101
        // gives 0x100).
        const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These letters are outside the pairing. Without this line the parity rule would turn
        // 0x149 into 0x148, an unrelated letter.
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (odd_upper) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    // 0x3C2 is the final sigma; 32 below it lies 0x3A2, which is no letter, so it stays unchanged.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
    if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
    // This Cyrillic row has its capitals 0x50 lower: 0x451 (ё) becomes 0x401 (Ё).
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
    return c;
}

} // namespace

UniString::UniString(const char* text, QZCharCode code)
    : UniString(text == nullptr ? std::string_view() : std::string_view(text), code)
{
}

UniString::UniString(std::string_view text, QZCharCode /*code: 0 and 99 are both UTF-8*/)
{
    sim::utf::append_utf8_as_utf16(text, units_);
}

UniString::UniString(const char16_t* text)
    : UniString(text == nullptr ? std::u16string_view() : std::u16string_view(text))
{
}

UniString::UniString(std::u16string_view text) : units_(text.begin(), text.end()) {}

// The units are held without a closing zero, so each call rebuilds a terminated copy in
// terminated_. The pointer belongs to this object and holds until the next ToUStr() call or the
// object's end. When memory runs out, the caller gets an empty literal instead of an exception.
const char16_t* UniString::ToUStr() const noexcept
{
    try {
        terminated_.assign(units_.begin(), units_.end());
        terminated_.push_back(0);
        return terminated_.data();
    } catch (...) {
        return u"";
    }
}

HostString UniString::ToCStr(QZCharCode /*code: 0 and 99 are both UTF-8*/) const
{
    HostString out;
    sim::utf::append_utf16_as_utf8(View(), out);
    return out;
}

UniString& UniString::operator+=(const UniString& other)
{
    units_.insert(units_.end(), other.units_.begin(), other.units_.end());
    return *this;
}

// Orders by the numeric value of the UTF-16 units, not by the alphabet of a language. A case_mode
// of 1 folds both sides with upper_unit first; any other value compares exactly. When one text is
// the start of the other, the shorter comes first: "ab" against "abc" gives -1.
int UniString::Compare(const UniString& other, int case_mode) const
{
    const std::size_t n = std::min(units_.size(), other.units_.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t a = units_[i];
        char16_t b = other.units_[i];
        if (case_mode == 1) {
            a = upper_unit(a);
            b = upper_unit(b);
        }
        if (a != b) return a < b ? -1 : 1;
    }
    if (units_.size() == other.units_.size()) return 0;
    return units_.size() < other.units_.size() ? -1 : 1;
}

std::size_t UniString::FindFirst(const UniString& what, std::size_t from) const noexcept
{
    // A start beyond the end of the text gives "not found", and an empty search text is found at
    // the start position itself.
    const std::size_t at = View().find(what.View(), from);
    return at == std::u16string_view::npos ? npos : at;
}

std::size_t UniString::FindLast(char16_t unit) const noexcept
{
    const std::size_t at = View().rfind(unit);
    return at == std::u16string_view::npos ? npos : at;
}

UniString UniString::GetSubstring(std::size_t from, std::size_t count) const
{
    // substr would throw for a start beyond the end, so that case gives an empty text here. A
    // count that reaches too far is cut by substr.
    if (from >= units_.size()) return UniString();
    return UniString(View().substr(from, count));
}

void UniString::ToUpperCase()
{
    // Units are replaced one for one, so the length stays the same; surrogate halves pass through
    // upper_unit unchanged.
    for (char16_t& unit : units_) unit = upper_unit(unit);
}

void UniString::Trim()
{
    // Both limits are found before anything is erased. The tail goes first because erasing the
    // front would shift the units and make end wrong. A text of blanks alone gives end 0 and
    // becomes empty.
    std::size_t end = units_.size();
    while (end > 0 && is_blank(units_[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && is_blank(units_[begin])) ++begin;
    units_.erase(units_.begin() + static_cast<std::ptrdiff_t>(end), units_.end());
    units_.erase(units_.begin(), units_.begin() + static_cast<std::ptrdiff_t>(begin));
}

// bound counts units of dest, including the closing zero, and the result is the number of units
// written, not the number needed. With bound 4 the text "hello" leaves "hel" and returns 3. The
// formatting happens in 8-bit text that is then read as UTF-8, so %s arguments have to be UTF-8.
int snuprintf(char16_t* dest, std::size_t bound, const char* format, ...)
{
    if (dest == nullptr || bound == 0) return 0;
    // Ended before any work starts, so the early returns below leave an empty text in dest.
    dest[0] = 0;
    if (format == nullptr) return 0;
    try {
        HostString text;
        std::va_list args;
        va_start(args, format);
        const bool formatted = sim::utf::vformat(text, format, args);
        // Comes before the test of the result so that the failure return also passes va_end.
        va_end(args);
        if (!formatted) return 0;
        HostVector<char16_t> units;
        sim::utf::append_utf8_as_utf16(text, units);
        std::size_t count = std::min(units.size(), bound - 1);
        // Never leave half of a surrogate pair at the cut.
        if (count < units.size() && count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) --count;
        std::copy_n(units.begin(), count, dest);
        dest[count] = 0;
        return static_cast<int>(count);
    } catch (...) {
        dest[0] = 0;
        return 0;
    }
}

} // namespace QZ
