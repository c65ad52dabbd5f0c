// Little-endian values assembled from bytes, whatever the byte order of the
// machine. The caller guarantees that the bytes are there.
#pragma once

#include <bit>
#include <cstdint>

inline std::uint16_t load_u16_le(const std::uint8_t* bytes) noexcept
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t load_u32_le(const std::uint8_t* bytes) noexcept
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
        | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The four bytes taken bit for bit as an IEEE-754 single (no conversion).
inline float load_f32_le(const std::uint8_t* bytes) noexcept
{
    return std::bit_cast<float>(load_u32_le(bytes));
}
