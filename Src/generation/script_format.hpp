// Formatting of Partscript lines, independent of the user's locale.
//
// A format holds literal text and the conversions %f (a double with a point
// and six decimals), %d (a decimal integer) and %s (a text); %% is a percent
// sign. Arguments are taken in order; a conversion without an argument
// writes nothing. Text beyond the destination's capacity is cut.
#pragma once

#include "host/memory.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// The most characters that %f writes for a finite double: a sign, 309 digits
// before the point, the point and six decimals.
inline constexpr std::size_t script_real_max_chars = 317;

// A value that the script can hold: one that is not finite (no host parses
// "nan" or "inf") is written as 0.
inline float script_finite(float value) noexcept { return std::isfinite(value) ? value : 0.0f; }

// The most bytes of a text between double quotes, so that every line that
// holds one fits the line with its closing quote.
inline constexpr std::size_t script_quoted_text_bytes = 255;

// A text as it may stand between double quotes: without double quotes and
// line breaks, so that it can end neither the quoted text nor the line, cut
// to script_quoted_text_bytes (a character of several bytes in the host's
// default code is never split) and without a trailing backslash, which would
// escape the closing quote.
QZ::HostString script_quoted_text(std::string_view text);

class script_arg {
public:
    enum class kind { real, integer, text };

    script_arg(double value) noexcept : kind_(kind::real), real_(value) {}
    // Single-precision values are widened.
    script_arg(float value) noexcept : kind_(kind::real), real_(static_cast<double>(value)) {}
    script_arg(int value) noexcept : kind_(kind::integer), integer_(value) {}
    script_arg(unsigned value) noexcept : kind_(kind::integer), integer_(value) {}
    script_arg(long value) noexcept : kind_(kind::integer), integer_(value) {}
    script_arg(long long value) noexcept : kind_(kind::integer), integer_(value) {}
    script_arg(unsigned long value) noexcept : kind_(kind::integer), integer_(static_cast<std::int64_t>(value)) {}
    script_arg(unsigned long long value) noexcept : kind_(kind::integer), integer_(static_cast<std::int64_t>(value)) {}
    script_arg(std::string_view value) noexcept : kind_(kind::text), text_(value) {}
    script_arg(const char* value) noexcept : kind_(kind::text), text_(value == nullptr ? "" : value) {}

    kind type() const noexcept { return kind_; }
    double real() const noexcept { return kind_ == kind::integer ? static_cast<double>(integer_) : real_; }
    // A real number given for %d is cut towards zero; one out of range gives 0.
    std::int64_t integer() const noexcept
    {
        if (kind_ != kind::real) return integer_;
        return real_ > -9.0e18 && real_ < 9.0e18 ? static_cast<std::int64_t>(real_) : 0;
    }
    std::string_view text() const noexcept { return text_; }

private:
    kind kind_;
    double real_ = 0.0;
    std::int64_t integer_ = 0;
    std::string_view text_;
};

// Formats into dest and answers the characters written (no terminator is
// added).
std::size_t format_script_text(std::span<char> dest, std::string_view format, std::initializer_list<script_arg> args);
