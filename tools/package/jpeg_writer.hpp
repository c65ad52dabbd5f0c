// Encodes an RGB image as a baseline JPEG (libjpeg). The same pixels and
// quality give the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qpkg {

// `pixels` holds width × height × 3 bytes, row by row from the top, red,
// green, blue. Throws std::invalid_argument for a size of 0, above 65500 or
// not matching the pixels, and std::runtime_error when libjpeg fails.
std::vector<std::uint8_t> encode_jpeg(std::span<const std::uint8_t> pixels, int width, int height, int quality);

} // namespace qpkg
