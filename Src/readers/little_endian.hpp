// Little-endian values assembled from bytes, whatever the byte order of the
// machine. The caller guarantees that the bytes are there.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline std::uint16_t load_u16_le(const std::uint8_t* bytes) noexcept
{
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t load_u32_le(const std::uint8_t* bytes) noexcept
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
        | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Eight bytes, the first in the lowest byte of the word: one load where the
// machine is little-endian.
inline std::uint64_t load_u64_le(const std::uint8_t* bytes) noexcept
{
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, sizeof word);
    } else {
        for (int i = 0; i < 8; ++i) word |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return word;
}

// The four bytes taken bit for bit as an IEEE-754 single (no conversion).
inline float load_f32_le(const std::uint8_t* bytes) noexcept
{
    return std::bit_cast<float>(load_u32_le(bytes));
}
