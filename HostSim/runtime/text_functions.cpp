// Conversion and cutting of 8-bit texts; both codes are UTF-8 here.
#include "host/text_functions.hpp"

#include <algorithm>
#include <string_view>

std::int32_t QXANSI2Unicode(const char* source, std::int32_t length, char16_t* target, std::int32_t capacity,
                            QZCharCode code)
{
    if (source == nullptr || length <= 0) return 0;
    const QZ::UniString converted(std::string_view(source, static_cast<std::size_t>(length)), code);
    const auto units = static_cast<std::int32_t>(converted.GetLength());
    if (target == nullptr) return units;
    const std::int32_t written = std::min(units, std::max(capacity, 0));
    std::copy_n(converted.View().begin(), written, target);
    return written;
}

std::int32_t QXTruncate(const char* text, std::int32_t length, std::int32_t max_bytes, QZCharCode)
{
    if (text == nullptr || length <= 0 || max_bytes <= 0) return 0;
    if (length <= max_bytes) return length;
    std::int32_t count = max_bytes;
    // Never end inside a character: step back over continuation bytes.
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
    return count;
}
