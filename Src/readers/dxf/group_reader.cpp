// The group reader: splits the reader's buffer into code and value lines.
#include "readers/dxf/reader.hpp"

#include <algorithm>
#include <array>

namespace SimpleDxf {

namespace {

constexpr std::size_t line_limit = 1024;   // bytes a line holds; the rest is the next line
constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;

// Bytes that end a line's text: CR and LF end the line, a zero byte only
// its text.
constexpr auto line_stops = [] {
    std::array<bool, 256> stops{};
    stops[CR] = stops[LF] = stops[0] = true;
    return stops;
}();

// Takes one line from `data` at `position` (which is below data.size()):
// its bytes up to CR or LF, at most line_limit of them, then a CR and an LF
// if they follow. The text ends at a zero byte inside the line and is
// trimmed.
std::string_view takeLine(std::span<const std::uint8_t> data, std::uint32_t& position) noexcept
{
    const std::size_t start = position;
    const std::size_t limit = std::min(data.size(), start + line_limit);
    std::size_t end = start;
    // Bytes above CR never stop a line; only the rare low bytes need the table.
    while (end < limit && (data[end] > CR || !line_stops[data[end]])) ++end;
    const std::size_t text_end = end;
    while (end < limit && data[end] != CR && data[end] != LF) ++end;   // after a zero byte
    std::size_t next = end;
    if (next < data.size() && data[next] == CR) ++next;
    if (next < data.size() && data[next] == LF) ++next;
    position = static_cast<std::uint32_t>(next);
    const char* const text = reinterpret_cast<const char*>(data.data()) + start;
    return trim_whitespace(std::string_view(text, text_end - start));
}

} // namespace

bool Reader::readGroup()
{
    if (position >= buffer.size()) return false;   // no "0"/"EOF" before the end
    group.code = takeLine(buffer, position);
    group.number = codeNumber(group.code);
    // The value line is empty when the buffer ends right after the code line.
    group.value = position < buffer.size() ? takeLine(buffer, position) : std::string_view();
    return true;
}

bool Reader::readGroupsUntil(bool (*stop)(const Group&))
{
    do {
        if (!readGroup()) return false;
    } while (!stop(group));
    return true;
}

} // namespace SimpleDxf
