/*
 * Formats doubles with std::to_chars in a buffer on the stack; both public functions turn negative
 * zero into plain zero, then share one template that passes on their format arguments.
 */
#include "number_text.hpp"

#include <array>
#include <charconv>
#include <stdexcept>

namespace qpkg {

namespace {

template <class... Format>
std::string to_text(double value, Format... format)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format...);
    // The shortest form fits in 64 characters, but fixed text can run out: 1e70 has 71 digits
    // before the point.
    if (result.ec != std::errc()) throw std::invalid_argument("number does not fit its text");
    return std::string(buffer.data(), result.ptr);
}

} // namespace

std::string number_text(double value)
{
    // -0 would print as "-0"; the files carry plain 0.
    return to_text(value == 0.0 ? 0.0 : value);
}

std::string fixed_text(double value, int decimals)
{
    return to_text(value == 0.0 ? 0.0 : value, std::chars_format::fixed, decimals);
}

} // namespace qpkg
