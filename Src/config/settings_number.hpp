// The decimal numbers of the settings file, read and written independently
// of the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// Reads a decimal integer the way "%d" does: leading white space, an
// optional sign, then digits; anything after the digits is ignored. A value
// beyond the 64-bit range saturates. No digits: nothing.
std::optional<std::int64_t> scan_decimal(std::string_view text);

// Writes `value` in decimal with a closing NUL into `dest` (cut to fit).
void print_decimal(std::span<char> dest, std::int32_t value);
