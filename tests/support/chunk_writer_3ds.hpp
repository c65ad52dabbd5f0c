// A tiny writer of 3DS chunk trees for tests and benchmarks.
//
// begin(id) writes a header with a placeholder length, end() fills in the
// length of the innermost open chunk; values are little-endian.
#pragma once

#include "memory.hpp"

#include <bit>
#include <cstdint>
#include <string_view>

class chunk_writer_3ds {
public:
    chunk_writer_3ds& begin(std::uint16_t id)
    {
        u16(id);
        open_[depth_++] = bytes.size();
        u32(0);
        return *this;
    }

    // Closes the innermost chunk with its true length.
    chunk_writer_3ds& end() { return end_with_length(static_cast<std::uint32_t>(bytes.size() - open_[depth_ - 1] + 2)); }

    // Closes the innermost chunk with a given (possibly false) length.
    chunk_writer_3ds& end_with_length(std::uint32_t length)
    {
        const std::size_t at = open_[--depth_];
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(length >> (8 * i));
        return *this;
    }

    chunk_writer_3ds& u8(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }

    chunk_writer_3ds& u16(std::uint16_t value)
    {
        u8(static_cast<std::uint8_t>(value));
        return u8(static_cast<std::uint8_t>(value >> 8));
    }

    chunk_writer_3ds& u32(std::uint32_t value)
    {
        u16(static_cast<std::uint16_t>(value));
        return u16(static_cast<std::uint16_t>(value >> 16));
    }

    chunk_writer_3ds& f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }

    // The text and its closing zero byte.
    chunk_writer_3ds& name(std::string_view text)
    {
        for (const char c : text) u8(static_cast<std::uint8_t>(c));
        return u8(0);
    }

    // A leaf chunk holding one value or text.
    chunk_writer_3ds& chunk_u16(std::uint16_t id, std::uint16_t value) { return begin(id).u16(value).end(); }
    chunk_writer_3ds& chunk_f32(std::uint16_t id, float value) { return begin(id).f32(value).end(); }
    chunk_writer_3ds& chunk_name(std::uint16_t id, std::string_view text) { return begin(id).name(text).end(); }
    chunk_writer_3ds& chunk_rgb_bytes(std::uint16_t id, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        return begin(id).u8(r).u8(g).u8(b).end();
    }
    chunk_writer_3ds& chunk_rgb_floats(std::uint16_t id, float r, float g, float b)
    {
        return begin(id).f32(r).f32(g).f32(b).end();
    }

    QZ::HostVector<std::uint8_t> bytes;

private:
    std::size_t open_[32] = {};   // offsets of the length fields of the open chunks
    int depth_ = 0;
};
