/*
 * Builds a 3DS file in one byte vector, with a stack of the offsets where open chunks start.
 * begin() writes a header with length 0 and pushes its offset; end() measures from there to the
 * end of the bytes, fills in the length and pops, so chunks close innermost first. bytes() gives
 * out the result only when the stack is empty. The writing calls return the writer and can be
 * chained.
 */
#include "chunk_writer_3ds.hpp"

#include <bit>
#include <limits>
#include <stdexcept>

namespace qpkg {

namespace {

// Overwrites four bytes that must already exist, lowest byte first.
void put_u32_at(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

ChunkWriter3ds& ChunkWriter3ds::begin(std::uint16_t id)
{
    // The offset is taken before the id is written, so it points at the header and the length will
    // include it.
    open_.push_back(bytes_.size());
    return u16(id).u32(0);
}

ChunkWriter3ds& ChunkWriter3ds::end()
{
    if (open_.empty()) throw std::logic_error("3DS chunk closed that was not opened");
    const std::size_t length = bytes_.size() - open_.back();
    // Without this check the cast below would silently drop the high bits.
    if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("3DS chunk too long");
    return end_with_length(static_cast<std::uint32_t>(length));
}

ChunkWriter3ds& ChunkWriter3ds::end_with_length(std::uint32_t length)
{
    if (open_.empty()) throw std::logic_error("3DS chunk closed that was not opened");
    // The length field follows the 2-byte id. The value is stored as given, without comparing it
    // to the bytes written.
    put_u32_at(bytes_, open_.back() + 2, length);
    open_.pop_back();
    return *this;
}

ChunkWriter3ds& ChunkWriter3ds::u8(std::uint8_t value)
{
    bytes_.push_back(value);
    return *this;
}

ChunkWriter3ds& ChunkWriter3ds::u16(std::uint16_t value)
{
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
}

ChunkWriter3ds& ChunkWriter3ds::u32(std::uint32_t value)
{
    // Makes room first, then fills the four new bytes through the helper that also patches
    // lengths.
    bytes_.resize(bytes_.size() + 4);
    put_u32_at(bytes_, bytes_.size() - 4, value);
    return *this;
}

ChunkWriter3ds& ChunkWriter3ds::f32(float value) { return u32(std::bit_cast<std::uint32_t>(value)); }

ChunkWriter3ds& ChunkWriter3ds::name(std::string_view text)
{
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return u8(0);
}

ChunkWriter3ds& ChunkWriter3ds::raw(const std::vector<std::uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ChunkWriter3ds& ChunkWriter3ds::chunk_u16(std::uint16_t id, std::uint16_t value) { return begin(id).u16(value).end(); }

ChunkWriter3ds& ChunkWriter3ds::chunk_u32(std::uint16_t id, std::uint32_t value) { return begin(id).u32(value).end(); }

ChunkWriter3ds& ChunkWriter3ds::chunk_f32(std::uint16_t id, float value) { return begin(id).f32(value).end(); }

ChunkWriter3ds& ChunkWriter3ds::chunk_name(std::uint16_t id, std::string_view text) { return begin(id).name(text).end(); }

ChunkWriter3ds& ChunkWriter3ds::chunk_rgb_bytes(std::uint16_t id, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return begin(id).u8(red).u8(green).u8(blue).end();
}

ChunkWriter3ds& ChunkWriter3ds::chunk_rgb_floats(std::uint16_t id, float red, float green, float blue)
{
    return begin(id).f32(red).f32(green).f32(blue).end();
}

// Rewrites the length of the chunk whose header is at start so that it extends to the last byte
// written. For start 6 in 31 bytes that is 25. The stack of open chunks is not touched.
ChunkWriter3ds& ChunkWriter3ds::reach_to_end(std::size_t start)
{
    if (start + 6 > bytes_.size()) throw std::logic_error("3DS chunk header past the bytes written");
    put_u32_at(bytes_, start + 2, static_cast<std::uint32_t>(bytes_.size() - start));
    return *this;
}

ChunkWriter3ds& ChunkWriter3ds::truncate(std::size_t size)
{
    // A larger size changes nothing. Open chunks keep their offsets, so cut only after they are
    // closed.
    if (size < bytes_.size()) bytes_.resize(size);
    return *this;
}

const std::vector<std::uint8_t>& ChunkWriter3ds::bytes() const
{
    if (!open_.empty()) throw std::logic_error("3DS chunk left open");
    return bytes_;
}

} // namespace qpkg
