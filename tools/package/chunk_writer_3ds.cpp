#include "chunk_writer_3ds.hpp"

#include <bit>
#include <limits>
#include <stdexcept>

namespace qpkg {

namespace {

void put_u32_at(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

void ChunkWriter3ds::begin(std::uint16_t id)
{
    open_.push_back(bytes_.size());
    u16(id);
    u32(0);
}

void ChunkWriter3ds::end()
{
    if (open_.empty()) throw std::logic_error("3DS chunk closed that was not opened");
    const std::size_t length = bytes_.size() - open_.back();
    if (length > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("3DS chunk too long");
    end_with_length(static_cast<std::uint32_t>(length));
}

void ChunkWriter3ds::end_with_length(std::uint32_t length)
{
    if (open_.empty()) throw std::logic_error("3DS chunk closed that was not opened");
    put_u32_at(bytes_, open_.back() + 2, length);
    open_.pop_back();
}

void ChunkWriter3ds::u8(std::uint8_t value) { bytes_.push_back(value); }

void ChunkWriter3ds::u16(std::uint16_t value)
{
    bytes_.push_back(static_cast<std::uint8_t>(value));
    bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ChunkWriter3ds::u32(std::uint32_t value)
{
    bytes_.resize(bytes_.size() + 4);
    put_u32_at(bytes_, bytes_.size() - 4, value);
}

void ChunkWriter3ds::f32(float value) { u32(std::bit_cast<std::uint32_t>(value)); }

void ChunkWriter3ds::name(std::string_view text)
{
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
}

void ChunkWriter3ds::raw(const std::vector<std::uint8_t>& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ChunkWriter3ds::chunk_u16(std::uint16_t id, std::uint16_t value)
{
    begin(id);
    u16(value);
    end();
}

void ChunkWriter3ds::chunk_u32(std::uint16_t id, std::uint32_t value)
{
    begin(id);
    u32(value);
    end();
}

void ChunkWriter3ds::chunk_f32(std::uint16_t id, float value)
{
    begin(id);
    f32(value);
    end();
}

void ChunkWriter3ds::chunk_name(std::uint16_t id, std::string_view text)
{
    begin(id);
    name(text);
    end();
}

void ChunkWriter3ds::truncate(std::size_t size)
{
    if (size < bytes_.size()) bytes_.resize(size);
}

const std::vector<std::uint8_t>& ChunkWriter3ds::bytes() const
{
    if (!open_.empty()) throw std::logic_error("3DS chunk left open");
    return bytes_;
}

} // namespace qpkg
