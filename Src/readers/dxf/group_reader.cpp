// The group reader: splits the reader's buffer into code and value lines.
#include "readers/dxf/reader.hpp"
#include "readers/little_endian.hpp"

#include <algorithm>
#include <array>
#include <bit>

namespace SimpleDxf {

namespace {

constexpr std::size_t line_limit = 1024;   // bytes of a line's text; the rest of the line is dropped
constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;

// Bytes that end a line's text: CR and LF end the line, a zero byte only
// its text.
constexpr auto line_stops = [] {
    std::array<bool, 256> stops{};
    stops[CR] = stops[LF] = stops[0] = true;
    return stops;
}();

// Bytes looked at in one step of a line's scan; the reader's copy of the
// input holds that many zero bytes after it.
constexpr std::size_t scan_window = 32;

// The index of the first of the 32 bytes at `bytes` that is CR or below (the
// line stops and the rare control bytes), or 32 when there is none, taken a
// word at a time. Subtracting 14 from every byte of a word sets the top bit
// of each byte below 14 that is not itself above 127; bytes above the first
// such byte may be marked wrongly by the borrow, but the first one is exact.
[[gnu::always_inline]] inline std::size_t firstLowByte(const std::uint8_t* bytes) noexcept
{
    constexpr std::uint64_t below = 0x0101010101010101u * (CR + 1);
    constexpr std::uint64_t tops = 0x8080808080808080u;
    const auto low = [bytes](std::size_t at) {
        const std::uint64_t word = load_u64_le(bytes + at);
        return (word - below) & ~word & tops;
    };
    const auto first = [](std::size_t at, std::uint64_t bits) {
        return at + static_cast<std::size_t>(std::countr_zero(bits)) / 8;
    };
    static_assert(scan_window == 32);
    if (const std::uint64_t bits = low(0)) return first(0, bits);
    if (const std::uint64_t bits = low(8)) return first(8, bits);
    if (const std::uint64_t bits = low(16)) return first(16, bits);
    if (const std::uint64_t bits = low(24)) return first(24, bits);
    return scan_window;
}

// The rest of a line that takeLine did not end at once: `end` is at its
// first low byte that is not a line end (or at `start` + 32).
[[gnu::noinline]] std::string_view takeRestOfLine(const std::uint8_t* data, std::size_t size, std::size_t start,
                                                  std::size_t end, std::uint32_t& position) noexcept
{
    const std::size_t limit = std::min(size, start + line_limit);
    // Bytes above CR never stop a line and are passed a window at a time (the
    // zero bytes after the input stop a window at `size`); only the rare low
    // bytes need the table.
    while (end < limit) {
        const std::uint8_t byte = data[end];
        if (byte > CR)
            end += firstLowByte(data + end);
        else if (line_stops[byte])
            break;
        else
            ++end;
    }
    end = std::min(end, limit);
    const std::size_t text_end = end;
    // What follows a zero byte, or the text's limit, is dropped up to the line
    // end, so that a long value line never shifts the groups after it.
    while (end < size && data[end] != CR && data[end] != LF) ++end;
    std::size_t next = end;
    if (next < size && data[next] == CR) ++next;
    if (next < size && data[next] == LF) ++next;
    position = static_cast<std::uint32_t>(next);
    const char* const text = reinterpret_cast<const char*>(data) + start;
    return trim_whitespace(std::string_view(text, text_end - start));
}

// The position after the line end at `end` (a CR or an LF): a CR takes an
// LF right after it.
inline std::size_t afterLineEnd(const std::uint8_t* data, std::size_t size, std::size_t end) noexcept
{
    std::size_t next = end + 1;
    if (data[end] == CR && next < size && data[next] == LF) ++next;
    return next;
}

// Takes one line from `data` at `position` (which is below `size`; the
// buffer holds 32 bytes after `size`, zero): its bytes up to CR or LF, then a
// CR and an LF if they follow. The text is the line's first line_limit bytes,
// ends at a zero byte inside the line and is trimmed.
inline std::string_view takeLine(const std::uint8_t* data, std::size_t size, std::uint32_t& position) noexcept
{
    const std::size_t start = position;
    // Most lines end within their first 32 bytes. The zero bytes after
    // the input count as low bytes, so `end` never passes `size`; every
    // byte before `end` is above CR.
    const std::size_t end = start + firstLowByte(data + start);
    if (data[end] != LF && data[end] != CR) return takeRestOfLine(data, size, start, end, position);
    // No byte of the text is a control byte: only spaces are trimmed, and
    // most lines have none at either end.
    std::size_t first = start;
    std::size_t last = end;
    if (first < last && (data[first] == ' ' || data[last - 1] == ' ')) [[unlikely]] {
        while (first < last && data[first] == ' ') ++first;
        while (first < last && data[last - 1] == ' ') --last;
    }
    position = static_cast<std::uint32_t>(afterLineEnd(data, size, end));
    return std::string_view(reinterpret_cast<const char*>(data) + first, last - first);
}

// Any group, the general way: each line taken and trimmed, then the code's
// number taken from its text. Always true (a group is taken). Marked cold,
// so that the common path around its call keeps few registers.
[[gnu::noinline, gnu::cold]] bool takeAnyGroup(const std::uint8_t* data, std::size_t size,
                                               std::uint32_t& position, Group& group) noexcept
{
    group.code = takeLine(data, size, position);
    group.number = codeNumber(group.code);
    // The value line is empty when the input ends right after the code line.
    group.value = position < size ? takeLine(data, size, position) : std::string_view();
    return true;
}

// Whether a byte is LF or CR (LF first: the most common line end).
constexpr bool isLineEnd(std::uint8_t byte) noexcept { return byte == LF || byte == CR; }

// Takes the common group in one pass over its bytes: a code line of one to
// three digits written as a code is (no leading zero but in "0" itself),
// whose number is gathered on the way, then a value line ended within its
// first 32 bytes with no control byte in it and no blank at either end, so
// that there is nothing to trim. False for any other group, with the
// position unchanged: takeAnyGroup then takes the group again (and sets
// every field of it). The reads stay within the zero bytes after the input,
// which end neither a code nor a line.
[[gnu::always_inline]] inline bool takeCommonGroup(const std::uint8_t* data, std::size_t size,
                                                   std::uint32_t& position, Group& group) noexcept
{
    const std::uint8_t* const code = data + position;
    const unsigned first = code[0] - unsigned{'0'};
    if (first > 9) return false;
    std::size_t code_size = 1;
    unsigned number = first;
    if (const unsigned second = code[1] - unsigned{'0'}; second <= 9) {
        if (first == 0) return false;
        code_size = 2;
        number = first * 10 + second;
        if (const unsigned third = code[2] - unsigned{'0'}; third <= 9) {
            code_size = 3;
            number = number * 10 + third;
        }
    }
    // A blank, a fourth digit or any other byte after the digits: not common.
    if (!isLineEnd(code[code_size])) return false;
    group.code = std::string_view(reinterpret_cast<const char*>(code), code_size);
    group.number = static_cast<int>(number);

    const std::size_t value_start = afterLineEnd(data, size, position + code_size);
    if (value_start >= size) return false;
    // Every byte before `value_end` is above CR: only spaces could be trimmed.
    const std::size_t value_end = value_start + firstLowByte(data + value_start);
    if (!isLineEnd(data[value_end])) return false;
    if (value_end > value_start && (data[value_start] == ' ' || data[value_end - 1] == ' ')) return false;
    group.value = std::string_view(reinterpret_cast<const char*>(data) + value_start, value_end - value_start);
    position = static_cast<std::uint32_t>(afterLineEnd(data, size, value_end));
    return true;
}

} // namespace

bool Reader::readGroup()
{
    static_assert(scan_window <= buffer_padding);
    if (position >= input_size_) return false;   // no "0"/"EOF" before the end
    if (takeCommonGroup(buffer.get(), input_size_, position, group)) [[likely]] return true;
    return takeAnyGroup(buffer.get(), input_size_, position, group);
}

bool Reader::readGroupsUntil(bool (*stop)(const Group&))
{
    do {
        if (!readGroup()) return false;
    } while (!stop(group));
    return true;
}

} // namespace SimpleDxf
