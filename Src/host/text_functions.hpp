// Part of the base library (QZRoot): conversion and cutting of 8-bit texts.
#pragma once

#include "host/uni_string.hpp"

#include <cstdint>

// Converts `length` bytes of 8-bit text in the given character code into
// UTF-16. Without a target (null) it answers the units the conversion gives;
// with one it writes at most `capacity` units and answers the units written.
std::int32_t QXANSI2Unicode(const char* source, std::int32_t length, char16_t* target, std::int32_t capacity,
                            QZCharCode code = CC_Default);

// The number of bytes (at most max_bytes) of a text that can be kept without
// splitting a character of the given character code.
std::int32_t QXTruncate(const char* text, std::int32_t length, std::int32_t max_bytes, QZCharCode code = CC_Default);
