/*
 * Converts between decimal text and integers with a digit loop and to_chars, neither of which
 * depends on the locale.
 */
#include "config/settings_number.hpp"

#include "config/fixed_text.hpp"

#include <charconv>
#include <limits>

std::optional<std::int64_t> scan_decimal(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && is_c_space(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t digits_start = at;
    // Magnitude up to 2^63, enough for both ends of the range.
    constexpr std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        // Tested before multiplying, so the magnitude cannot overflow. After 922337203685477580 a
        // digit 8 gives exactly 2^63, while a 9 is set to the limit; further digits keep it there.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
        ++at;
    }
    // A lone sign or an empty text has no digits and gives no value.
    if (at == digits_start) return std::nullopt;
    if (negative) return magnitude >= limit ? std::numeric_limits<std::int64_t>::min()
                                            : -static_cast<std::int64_t>(magnitude);
    return magnitude >= limit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

void print_decimal(std::span<char> dest, std::int32_t value)
{
    // The longest value, -2147483648, has 11 characters, so 16 are enough and to_chars cannot
    // fail.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    fixed_text_set(dest, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}
