// Conversions of group texts.
#include "readers/dxf/group.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace SimpleDxf {

namespace {

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Leading blanks, then an optional sign; answers the rest and whether the
// sign was a minus.
inline std::string_view takeSign(std::string_view text, bool& negative) noexcept
{
    text = trim_whitespace(text);
    negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return text;
}

// Whether a number's text (digits, an optional point and fraction, an
// optional exponent) is at least 1 in magnitude: the decimal place of its
// first non-zero digit plus its exponent is 0 or more. Out of a double's
// range, that decides between infinity and 0; the exponent alone does not
// ("0.000...1" and "1000...e-10").
bool atLeastOne(std::string_view text) noexcept
{
    std::size_t i = 0;
    std::int64_t place = 0;   // the place of the first non-zero digit, once found
    bool found = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (!found && text[i] != '0') {
            found = true;
            place = 0;
        } else if (found) {
            ++place;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (found) continue;
            --place;
            found = text[i] != '0';
        }
    }
    if (!found) return false;   // zero
    // The exponent, saturated far beyond any double's range.
    constexpr std::int64_t saturated = std::int64_t{1} << 40;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        for (; i < text.size() && isDigit(text[i]); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), saturated);
        if (negative) exponent = -exponent;
    }
    return place + exponent >= 0;
}

// Digits of a plain decimal that plainDecimal takes: any 19 digits fit in
// 64 bits.
constexpr std::size_t max_plain_digits = 19;

// The powers of ten up to 10^19, each an exact double.
constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// 128-bit integers, which GCC and Clang have on 64-bit targets.
__extension__ typedef unsigned __int128 uint128;

// The double nearest to digits / 10^fraction_digits (ties to even) for
// digits above 2^53 and 1 to 19 fraction digits, as the standard conversion
// gives it: the quotient is taken in integers, shifted so that it has 63 or
// 64 bits, then rounded to 53 with the remainder as the sticky part.
double roundedQuotient(std::uint64_t digits, std::size_t fraction_digits) noexcept
{
    const auto divisor = static_cast<std::uint64_t>(powers_of_ten[fraction_digits]);
    const int shift = 63 + std::bit_width(divisor) - std::bit_width(digits);   // 3 to 73
    const uint128 numerator = static_cast<uint128>(digits) << shift;
    const auto quotient = static_cast<std::uint64_t>(numerator / divisor);
    const bool inexact = numerator != static_cast<uint128>(quotient) * divisor;
    const int dropped = std::bit_width(quotient) - 53;   // 10 or 11
    std::uint64_t mantissa = quotient >> dropped;
    const std::uint64_t rest = quotient & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    if (rest > half || (rest == half && (inexact || (mantissa & 1) != 0))) ++mantissa;
    return std::ldexp(static_cast<double>(mantissa), dropped - shift);
}

// The double nearest to digits / 10^fraction_digits for at most 19 digits.
inline double plainDecimal(std::uint64_t digits, std::size_t fraction_digits) noexcept
{
    if (fraction_digits == 0) return static_cast<double>(digits);   // rounded by the conversion itself
    // Up to 2^53 the digits and the power of ten are exact doubles, so one
    // division rounds correctly: every value of at most 15 digits, and most
    // of 16.
    if (digits <= std::uint64_t{1} << 53) return static_cast<double>(digits) / powers_of_ten[fraction_digits];
    return roundedQuotient(digits, fraction_digits);
}

// The value of a decimal number that is not plain (an exponent, more than
// 19 digits) and its sign: kept apart, so that the plain path stays light.
[[gnu::noinline]] double otherDecimal(std::string_view number, bool negative) noexcept
{
    double result = 0.0;
    const char* const end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, result, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity or zero, as the C
        // conversion gives.
        const std::string_view text(number.data(), static_cast<std::size_t>(stop - number.data()));
        result = atLeastOne(text) ? HUGE_VAL : 0.0;
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -result : result;
}

// What takeDigits finds of a decimal number's text. Digits past 19 overflow
// `value` and are only counted.
struct DecimalDigits {
    const char* stop = nullptr;
    std::uint64_t value = 0;
    std::size_t digits = 0;            // of both parts
    std::size_t fraction_digits = 0;
};

// A run of digits from `at`, two at a time where two are there, added to
// `value`; answers the first byte after the run.
inline const char* takeDigitRun(const char* at, const char* end, std::uint64_t& value) noexcept
{
    const auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; };
    for (; end - at >= 2; at += 2) {
        const unsigned high = digit(at[0]);
        const unsigned low = digit(at[1]);
        if (high > 9 || low > 9) break;
        value = value * 100 + (high * 10 + low);
    }
    if (at != end && digit(*at) <= 9) value = value * 10 + digit(*at++);
    return at;
}

// The digits of a decimal number's text from `at`: an integer part, then a
// fraction after ".", either of them empty, up to the first byte that is not
// part of them (`stop`).
inline DecimalDigits takeDigits(const char* at, const char* end) noexcept
{
    std::uint64_t value = 0;
    const char* const first = at;
    at = takeDigitRun(at, end, value);
    std::size_t digits = static_cast<std::size_t>(at - first);
    std::size_t fraction_digits = 0;
    if (at != end && *at == '.') {
        const char* const fraction = ++at;
        at = takeDigitRun(at, end, value);
        fraction_digits = static_cast<std::size_t>(at - fraction);
        digits += fraction_digits;
    }
    return DecimalDigits{at, value, digits, fraction_digits};
}

// The leading decimal number of any text: blanks, a sign, then digits, a
// fraction and an exponent; the rare forms go to from_chars.
[[gnu::noinline]] double anyDecimal(std::string_view value) noexcept
{
    bool negative = false;
    const std::string_view number = takeSign(value, negative);
    // Only a decimal number counts: no "inf", "nan" or hexadecimal form.
    if (number.empty() || !(isDigit(number.front()) || number.front() == '.')) return 0.0;
    const char* const end = number.data() + number.size();
    const DecimalDigits digits = takeDigits(number.data(), end);
    const char* const stop = digits.stop;
    const bool exponent = stop != end && (*stop == 'e' || *stop == 'E');
    if (digits.digits == 0) return 0.0;   // a lone "."
    if (!exponent && digits.digits <= max_plain_digits) {
        const double result = plainDecimal(digits.value, digits.fraction_digits);
        return negative ? -result : result;
    }
    return otherDecimal(number, negative);
}

} // namespace

std::int32_t toInt(std::string_view value) noexcept
{
    bool negative = false;
    const std::string_view digits = takeSign(value, negative);
    // Accumulate in 64 bits and saturate, so that no digit run can overflow.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (!isDigit(c)) break;
        magnitude = std::min(magnitude * 10 + (c - '0'), limit);
    }
    const std::int64_t result = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        result, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

double toReal(std::string_view value) noexcept
{
    // Most values are plain decimals that fill their whole text ("12.375",
    // "-600123.4567890123"): one pass takes their sign and digits. Any other
    // text (blanks, a plus sign, an exponent, bytes after the number, more
    // than 19 digits) is read again the general way.
    const char* at = value.data();
    const char* const end = at + value.size();
    const bool negative = at != end && *at == '-';
    if (negative) ++at;
    const DecimalDigits number = takeDigits(at, end);
    if (number.stop == end && number.digits != 0 && number.digits <= max_plain_digits) [[likely]] {
        const double result = plainDecimal(number.value, number.fraction_digits);
        return negative ? -result : result;
    }
    return anyDecimal(value);
}

} // namespace SimpleDxf
