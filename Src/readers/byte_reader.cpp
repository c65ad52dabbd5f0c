// Bounded reads from an in-memory byte vector.
#include "readers/byte_reader.hpp"

#include "readers/little_endian.hpp"

#include <algorithm>
#include <cstring>
#include <new>

// A pure virtual destructor still needs a body, because destroying a derived reader calls it.
DataReader::~DataReader() = default;

std::uint64_t ByteReader::addressable() const noexcept
{
    // The position after any read must still be a u32 offset.
    return std::min<std::uint64_t>(data.size(), UINT32_MAX);
}

// The end may equal the limit: in a 10-byte buffer, offset 8 with count 2 fits, but count 3 does
// not. A count of zero fits even at offset 10.
bool ByteReader::fits(std::uint64_t offset, std::uint64_t count) const noexcept
{
    // Formed in 64 bits, so that an offset near 2^32 never wraps to a small one.
    return offset + count <= addressable();
}

bool ByteReader::readByte(std::uint8_t& destination)
{
    return readBytes(std::span<std::uint8_t>(&destination, 1));
}

bool ByteReader::readBytes(std::span<std::uint8_t> destination)
{
    if (!fits(position, destination.size())) return false;
    // An empty span may carry a null pointer, which must not reach memcpy even for zero bytes.
    if (destination.empty()) return true;
    std::memcpy(destination.data(), data.data() + position, destination.size());
    // The cast loses nothing, since fits has kept the sum within 32 bits.
    position += static_cast<std::uint32_t>(destination.size());
    return true;
}

bool ByteReader::readString(QZ::HostString& destination, std::uint32_t offset)
{
    // Moved before the bounds check, so a refused start still leaves the position at the requested
    // offset.
    position = offset;
    destination.clear();
    // Requires at least one byte, so the pointers formed below stay within the buffer; an offset
    // equal to its size is refused.
    if (!fits(offset, 1)) return false;
    const std::uint64_t limit = addressable();
    const auto* first = data.data() + offset;
    const auto* last = data.data() + limit;
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(first, 0, static_cast<std::size_t>(last - first)));
    const auto* end = zero != nullptr ? zero : last;
    // Assigned before the terminator is tested, so that an unterminated string still delivers its
    // bytes along with the false answer.
    destination.assign(reinterpret_cast<const char*>(first), static_cast<std::size_t>(end - first));
    if (zero == nullptr) {
        position = static_cast<std::uint32_t>(limit);
        return false;
    }
    // Steps over the zero: "abc" at offset 4 has its zero at 7 and leaves the position at 8.
    position = static_cast<std::uint32_t>(zero - data.data()) + 1;
    return true;
}

bool ByteReader::fetch_at(std::uint8_t* bytes, std::uint32_t width, std::uint32_t offset)
{
    // Checked before the position moves, so a refusal changes nothing; the same check inside
    // readBytes then passes.
    if (!fits(offset, width)) return false;
    position = offset;
    return readBytes(std::span<std::uint8_t>(bytes, width));
}

bool ByteReader::readU8At(std::uint8_t& destination, std::uint32_t offset)
{
    return fetch_at(&destination, 1, offset);
}

bool ByteReader::readU16At(std::uint16_t& destination, std::uint32_t offset)
{
    // Fetched into a local array first, so the destination is written only after both bytes have
    // arrived.
    std::uint8_t bytes[2] = {};
    if (!fetch_at(bytes, 2, offset)) return false;
    destination = load_u16_le(bytes);
    return true;
}

bool ByteReader::readU32At(std::uint32_t& destination, std::uint32_t offset)
{
    std::uint8_t bytes[4] = {};
    if (!fetch_at(bytes, 4, offset)) return false;
    destination = load_u32_le(bytes);
    return true;
}

bool ByteReader::readFloatAt(float& destination, std::uint32_t offset)
{
    std::uint8_t bytes[4] = {};
    if (!fetch_at(bytes, 4, offset)) return false;
    destination = load_f32_le(bytes);
    return true;
}

QZ::HostPtr<DataReader> make_byte_reader(const QZ::HostVector<std::uint8_t>& buffer)
{
    QZ::HostPtr<DataReader> reader = QZ::make_host<ByteReader>(buffer);
    // A null result becomes an exception here, so callers never receive an empty pointer.
    if (reader == nullptr) throw std::bad_alloc();
    return reader;
}
