// The bounded byte source through which the model readers fetch every value
// of an untrusted file buffer.
//
// Every fetch answers true or false instead of failing hard: a read that would
// reach past the end of the buffer is refused, writes nothing to its
// destination and leaves the position as it was (readString excepted, see
// there). Multi-byte values are little-endian.
#pragma once

#include "host/memory.hpp"

#include <cstdint>
#include <span>

class DataReader {
public:
    virtual bool readByte(std::uint8_t& destination) = 0;
    // Copies destination.size() bytes from the current position.
    virtual bool readBytes(std::span<std::uint8_t> destination) = 0;
    virtual ~DataReader() = 0;
    // The bytes from `offset` up to the next zero byte, without it, taken as
    // they are. Bounded by the end of the buffer only. A refusal leaves in
    // `destination` the bytes read before the buffer ended.
    virtual bool readString(QZ::HostString& destination, std::uint32_t offset) = 0;
    virtual bool readU8At(std::uint8_t& destination, std::uint32_t offset) = 0;
    virtual bool readU16At(std::uint16_t& destination, std::uint32_t offset) = 0;
    virtual bool readU32At(std::uint32_t& destination, std::uint32_t offset) = 0;
    virtual bool readFloatAt(float& destination, std::uint32_t offset) = 0;
};

// Reads from a byte vector that it neither copies nor owns: the vector must
// outlive the reader and stay unchanged while the reader is in use. Each
// successful read leaves `position` just past the bytes it took.
class ByteReader final : public DataReader {
public:
    explicit ByteReader(const QZ::HostVector<std::uint8_t>& buffer) noexcept : data(buffer) {}

    bool readByte(std::uint8_t& destination) override;
    bool readBytes(std::span<std::uint8_t> destination) override;
    ~ByteReader() override = default;
    bool readString(QZ::HostString& destination, std::uint32_t offset) override;
    bool readU8At(std::uint8_t& destination, std::uint32_t offset) override;
    bool readU16At(std::uint16_t& destination, std::uint32_t offset) override;
    bool readU32At(std::uint32_t& destination, std::uint32_t offset) override;
    bool readFloatAt(float& destination, std::uint32_t offset) override;

    std::uint32_t position = 0;
    const QZ::HostVector<std::uint8_t>& data;

private:
    // How many bytes u32 offsets can reach: the buffer's size, at most 2^32 - 1.
    std::uint64_t addressable() const noexcept;
    // True when `count` bytes starting at `offset` lie within the buffer.
    bool fits(std::uint64_t offset, std::uint64_t count) const noexcept;
    // Fetches `width` bytes at `offset` into `bytes` and leaves `position`
    // after them; false (nothing changed) when they do not fit.
    bool fetch_at(std::uint8_t* bytes, std::uint32_t width, std::uint32_t offset);
};

// A new ByteReader over `buffer`, from the host's memory manager; the caller
// owns it. Throws std::bad_alloc when memory runs out.
QZ::HostPtr<DataReader> make_byte_reader(const QZ::HostVector<std::uint8_t>& buffer);
