// A writer of 3DS chunk trees: a chunk is opened, its data and children are
// written, and its length is filled in when it is closed. Values are written
// little-endian, floats as IEEE-754 singles. Every call returns the writer,
// so that a small tree can be written as one chain.
//
// For fixtures of malformed files a chunk can be closed with a length of the
// caller's choice, and the bytes can be cut afterwards (truncate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qpkg {

class ChunkWriter3ds {
public:
    // Writes the header of a new chunk (id and a length to be filled in) and
    // makes it the innermost open chunk.
    ChunkWriter3ds& begin(std::uint16_t id);
    // Closes the innermost open chunk; its length becomes the bytes written
    // since its header, the header included.
    ChunkWriter3ds& end();
    // Closes the innermost open chunk with a length of the caller's choice.
    ChunkWriter3ds& end_with_length(std::uint32_t length);

    ChunkWriter3ds& u8(std::uint8_t value);
    ChunkWriter3ds& u16(std::uint16_t value);
    ChunkWriter3ds& u32(std::uint32_t value);
    ChunkWriter3ds& f32(float value);
    // The bytes of `text` and a terminating zero.
    ChunkWriter3ds& name(std::string_view text);
    ChunkWriter3ds& raw(const std::vector<std::uint8_t>& bytes);

    // A whole chunk without children holding one value.
    ChunkWriter3ds& chunk_u16(std::uint16_t id, std::uint16_t value);
    ChunkWriter3ds& chunk_u32(std::uint16_t id, std::uint32_t value);
    ChunkWriter3ds& chunk_f32(std::uint16_t id, float value);
    ChunkWriter3ds& chunk_name(std::uint16_t id, std::string_view text);
    // A colour chunk: three bytes, or three floats from 0 to 1.
    ChunkWriter3ds& chunk_rgb_bytes(std::uint16_t id, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    ChunkWriter3ds& chunk_rgb_floats(std::uint16_t id, float red, float green, float blue);

    // Gives the closed chunk whose header starts at `start` the length that
    // reaches to the end of the bytes written so far.
    ChunkWriter3ds& reach_to_end(std::size_t start);
    // Drops every byte from `size` on (a file cut short).
    ChunkWriter3ds& truncate(std::size_t size);

    std::size_t open_chunks() const noexcept { return open_.size(); }
    std::size_t size() const noexcept { return bytes_.size(); }
    // The bytes written; every chunk must be closed.
    const std::vector<std::uint8_t>& bytes() const;

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> open_;
};

} // namespace qpkg
