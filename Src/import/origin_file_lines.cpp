/*
 * Reads a text file into memory and hands it out line by line, with helpers that take a value
 * after a key and a number from a text. A successful read() must come before next_line(), which
 * moves a cursor through the loaded text.
 */
#include "import/origin_file_lines.hpp"

#include "config/fixed_text.hpp"

#include <charconv>
#include <cstring>
#include <new>

namespace {

constexpr std::int32_t line_capacity = 100;

bool starts_number(std::string_view text)
{
    if (text.empty()) return false;
    const char c = text[0];
    if (c >= '0' && c <= '9') return true;
    return c == '.' && text.size() > 1 && text[1] >= '0' && text[1] <= '9';
}

} // namespace

host_error origin_file_text::read(QF::Location location)
{
    // The old text is dropped first, so after a failed read next_line() answers false instead of
    // returning lines of an earlier file.
    bytes_.clear();
    text_.reset();
    first_ = true;
    if (const host_error error = read_file_bytes(bytes_, std::move(location)); error != NoError) return error;
    text_.reset(bytes_to_cstring(bytes_));
    if (!text_) throw std::bad_alloc();
    cursor_ = text_.get();
    return NoError;
}

bool origin_file_text::next_line(QZ::UniString& line, bool skip_bom)
{
    if (!text_) return false;
    char buffer[line_capacity] = {};
    if (read_line_from_buffer(buffer, line_capacity, &cursor_) == nullptr) return false;
    const char* start = buffer;
    // A first line of just the three mark bytes keeps them, being shorter than 4. Later lines are
    // never stripped, since first_ is cleared below.
    if (first_ && skip_bom && std::strlen(buffer) >= 4 && std::memcmp(buffer, "\xEF\xBB\xBF", 3) == 0) start += 3;
    first_ = false;
    line = QZ::UniString(start, CC_UTF8);
    // The runtime's trim takes line feeds, carriage returns and white space
    // alike, which is what trimming each of them in turn leaves.
    line.Trim();
    return true;
}

std::optional<QZ::UniString> origin_key_value(const QZ::UniString& line, std::u16string_view key,
                                              std::size_t min_length)
{
    // The minimum counts the key as well. The prefix test also ensures that the substring starts
    // within the line.
    if (line.GetLength() < min_length || !line.View().starts_with(key)) return std::nullopt;
    QZ::UniString value = line.GetSubstring(key.size(), QZ::UniString::npos);
    value.Trim();
    return value;
}

// std::from_chars accepts neither leading white space nor a plus sign, so both are handled first.
// "  -12.50 m" loses its spaces and sign, reads 12.5, ignores " m" and answers -12.5; "--5" and
// "." give nothing.
std::optional<double> leading_number(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && is_c_space(text[at])) ++at;
    text.remove_prefix(at);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Only decimal digits start a number: no hexadecimal, infinity or NaN.
    if (!starts_number(text)) return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return negative ? -value : value;
}
