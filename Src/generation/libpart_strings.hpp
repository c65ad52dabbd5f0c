// The string lists of the plug-in's resources that the generated parts use.
#pragma once

#include "host/memory.hpp"

#include <cstdint>

namespace libpart_strings {
constexpr std::int32_t TextOrientationLabels = 32537;   // items 1 to 3
constexpr std::int32_t ParameterDescriptions = 32538;   // one item per fixed parameter
} // namespace libpart_strings

// Item `item` (from 1) of a string list as 8-bit text of the host's default
// code; the empty text when the item cannot be read.
QZ::HostString libpart_string(std::int32_t list, std::int32_t item);
