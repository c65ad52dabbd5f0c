// The bounded byte source: the one bound of every read, values, texts.
#include "readers/byte_reader.hpp"

#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

namespace {

QZ::HostVector<std::uint8_t> bytes_of(std::initializer_list<std::uint8_t> values)
{
    return QZ::HostVector<std::uint8_t>(values);
}

// Each value is its offset plus one, so a value read back shows where it was read: a 32-bit read
// at offset 0 must give 0x04030201.
QZ::HostVector<std::uint8_t> ten_bytes()
{
    return bytes_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

// One offset read of a given width; answers whether it was allowed.
struct bound_case {
    const char* label;
    std::size_t size;
    int width;             // 1, 2, 4 (integer) or -4 (float)
    std::uint32_t offset;
    bool allowed;
};

// The value read is dropped; callers look at the answer and at the reader's position. The float
// read is the default branch, so a new integer width needs its own case here.
bool offset_read(ByteReader& reader, int width, std::uint32_t offset)
{
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    float f32 = 0.0f;
    switch (width) {
    case 1: return reader.readU8At(u8, offset);
    case 2: return reader.readU16At(u16, offset);
    case 4: return reader.readU32At(u32, offset);
    default: return reader.readFloatAt(f32, offset);
    }
}

// The last offset allowed is the size less the width: for ten bytes and a width of 4 that is 6.
// The offsets near 2^32 catch a bound computed as offset plus width in 32 bits: 0xFFFFFFFE + 4
// wraps to 2, which would pass as inside the buffer.
constexpr bound_case bound_cases[] = {
    {"u8 on empty buffer", 0, 1, 0, false},
    {"u16 on empty buffer", 0, 2, 0, false},
    {"u32 on empty buffer", 0, 4, 0, false},
    {"float on empty buffer", 0, -4, 0, false},
    {"u32 ending on the last byte", 10, 4, 6, true},
    {"u32 one byte past the end", 10, 4, 7, false},
    {"float ending on the last byte", 10, -4, 6, true},
    {"float one byte past the end", 10, -4, 7, false},
    {"u16 ending on the last byte", 10, 2, 8, true},
    {"u16 one byte past the end", 10, 2, 9, false},
    {"u8 on the last byte", 10, 1, 9, true},
    {"u8 at the size", 10, 1, 10, false},
    {"u32 near 2^32 does not wrap", 10, 4, 0xFFFFFFFEu, false},
    {"u32 at 2^32 - 4 does not wrap", 10, 4, 0xFFFFFFFCu, false},
    {"u16 at 2^32 - 1 does not wrap", 10, 2, 0xFFFFFFFFu, false},
    {"u8 at 2^32 - 1", 10, 1, 0xFFFFFFFFu, false},
};

TEST(ByteReader, OffsetReadsAreBoundedByTheEndOfTheBuffer)
{
    for (const bound_case& c : bound_cases) {
        SCOPED_TRACE(c.label);
        QZ::HostVector<std::uint8_t> buffer(c.size, 0xAB);
        ByteReader reader(buffer);
        // The allowed reads in the table end at position 10, so 3 cannot be mistaken for the
        // result of a read. It also lies past the end of the empty buffer, which must not matter
        // to a read by offset.
        reader.position = 3;
        EXPECT_EQ(offset_read(reader, c.width, c.offset), c.allowed);
        const std::uint32_t width = static_cast<std::uint32_t>(c.width < 0 ? -c.width : c.width);
        // Success leaves the position after the value; a refusal keeps it.
        EXPECT_EQ(reader.position, c.allowed ? c.offset + width : 3u);
    }
}

TEST(ByteReader, ValuesAreLittleEndian)
{
    // The four values lie back to back at offsets 0, 2, 6 and 10. The float and the 32-bit integer
    // therefore start at offsets that are not multiples of 4, and the reads must not depend on
    // alignment.
    const auto buffer = bytes_of({0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x78, 0x56, 0x34, 0x12, 0xFF});
    ByteReader reader(buffer);
    std::uint16_t u16 = 0;
    ASSERT_TRUE(reader.readU16At(u16, 0));
    EXPECT_EQ(u16, 0x1234);
    float f32 = 0.0f;
    ASSERT_TRUE(reader.readFloatAt(f32, 2));
    EXPECT_EQ(f32, 1.0f);
    std::uint32_t u32 = 0;
    ASSERT_TRUE(reader.readU32At(u32, 6));
    EXPECT_EQ(u32, 0x12345678u);
    std::uint8_t u8 = 0;
    ASSERT_TRUE(reader.readU8At(u8, 10));
    EXPECT_EQ(u8, 0xFF);
}

TEST(ByteReader, FloatIsTakenBitForBit)
{
    // A signalling NaN pattern must come through unchanged.
    const auto buffer = bytes_of({0x01, 0x00, 0x80, 0x7F});
    ByteReader reader(buffer);
    float f32 = 0.0f;
    ASSERT_TRUE(reader.readFloatAt(f32, 0));
    std::uint32_t bits = 0;
    // A NaN compares unequal even to itself, so the bits are compared instead of the floats.
    std::memcpy(&bits, &f32, 4);
    EXPECT_EQ(bits, 0x7F800001u);
}

TEST(ByteReader, RefusedReadsWriteNothing)
{
    const auto buffer = ten_bytes();
    ByteReader reader(buffer);
    std::uint8_t u8 = 77;
    std::uint16_t u16 = 7777;
    std::uint32_t u32 = 777777;
    float f32 = 7.5f;
    EXPECT_FALSE(reader.readU8At(u8, 10));
    EXPECT_FALSE(reader.readU16At(u16, 9));
    EXPECT_FALSE(reader.readU32At(u32, 7));
    EXPECT_FALSE(reader.readFloatAt(f32, 8));
    EXPECT_EQ(u8, 77);
    EXPECT_EQ(u16, 7777);
    EXPECT_EQ(u32, 777777u);
    EXPECT_EQ(f32, 7.5f);
}

TEST(ByteReader, SequentialReadsAdvanceAndStopAtTheEnd)
{
    const auto buffer = ten_bytes();
    ByteReader reader(buffer);
    std::uint8_t byte = 0;
    ASSERT_TRUE(reader.readByte(byte));
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(reader.position, 1u);

    // Nine is what remains of the ten bytes after the first read, so this area can be filled
    // exactly and an area of ten cannot.
    std::uint8_t area[9] = {};
    EXPECT_TRUE(reader.readBytes(std::span<std::uint8_t>(area, 0)));   // a count of 0 changes nothing
    EXPECT_EQ(reader.position, 1u);

    std::uint8_t too_many[10] = {};
    EXPECT_FALSE(reader.readBytes(too_many));   // 1 + 10 > 10: nothing copied, position stays
    EXPECT_EQ(reader.position, 1u);
    EXPECT_EQ(too_many[0], 0);

    ASSERT_TRUE(reader.readBytes(area));        // exactly to the end
    EXPECT_EQ(area[0], 2);
    EXPECT_EQ(area[8], 10);
    EXPECT_EQ(reader.position, 10u);
    EXPECT_FALSE(reader.readByte(byte));
    // The refused read left the value of the first read in place.
    EXPECT_EQ(byte, 1);
    EXPECT_EQ(reader.position, 10u);
}

struct string_case {
    const char* label;
    // Refers to an array that lives as long as string_cases; copying a case copies the reference,
    // not the bytes.
    std::initializer_list<std::uint8_t> buffer;
    std::uint32_t offset;
    bool ok;
    const char* text;
    // Just after the zero on success, the end of the buffer when no zero is found, and the offset
    // itself when that lies at or past the end. A refused text thus moves the position, unlike a
    // refused number.
    std::uint32_t position;
};

const string_case string_cases[] = {
    {"empty buffer", {}, 0, false, "", 0},
    {"text up to a zero", {'a', 'b', 0, 'c', 0}, 0, true, "ab", 3},
    {"empty text", {0, 'x'}, 0, true, "", 1},
    {"zero on the last byte", {'x', 'a', 'b', 0}, 1, true, "ab", 4},
    {"no zero before the end", {'a', 'b', 'c'}, 1, false, "bc", 3},
    {"offset equal to the size", {'a', 0}, 2, false, "", 2},
    {"offset near 2^32", {'a', 0}, 0xFFFFFFFFu, false, "", 0xFFFFFFFFu},
    {"bytes taken as they are", {0xC3, 0xA6, 0xFF, 0}, 0, true, "\xC3\xA6\xFF", 4},
};

TEST(ByteReader, ReadStringStopsAtZeroOrEndOfBuffer)
{
    for (const string_case& c : string_cases) {
        SCOPED_TRACE(c.label);
        const QZ::HostVector<std::uint8_t> buffer(c.buffer);
        ByteReader reader(buffer);
        // Starts out filled so that the cases show the old text being replaced even when the read
        // answers false.
        QZ::HostString text("previous");
        EXPECT_EQ(reader.readString(text, c.offset), c.ok);
        EXPECT_EQ(std::string(text.data(), text.size()), c.text);
        EXPECT_EQ(reader.position, c.position);
    }
}

TEST(ByteReader, MadeFromHostMemoryAndFreedWithoutTheBuffer)
{
    const auto buffer = ten_bytes();
    const auto before = sim::memory::counts();
    {
        QZ::HostPtr<DataReader> reader = make_byte_reader(buffer);
        // The buffer was made before the first count, so the one extra block comes from making the
        // reader.
        EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks + 1);
        std::uint32_t value = 0;
        ASSERT_TRUE(reader->readU32At(value, 0));
        EXPECT_EQ(value, 0x04030201u);
    }
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
    EXPECT_EQ(buffer, ten_bytes());

    // Makes the next host request fail. It has to be switched off with 0 before other code asks
    // for host memory.
    sim::memory::fail_nth_request(1);
    EXPECT_THROW(make_byte_reader(buffer), std::bad_alloc);
    sim::memory::fail_nth_request(0);
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
}

} // namespace
