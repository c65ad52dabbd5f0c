// Locale-independent formatting of Partscript lines.
#include "generation/script_format.hpp"

#include "host/text_functions.hpp"

#include <charconv>
#include <cstring>

namespace {

// Appends pieces to a buffer owned by the caller. used_ never exceeds dest_.size(), so the room
// left cannot wrap below zero, and once the buffer is full further text is dropped.
class bounded_text {
public:
    explicit bounded_text(std::span<char> dest) noexcept : dest_(dest) {}

    void add(std::string_view text) noexcept
    {
        const std::size_t room = dest_.size() - used_;
        const std::size_t count = text.size() < room ? text.size() : room;
        // The test keeps memcpy away from the null pointer that an empty view or span may hold.
        if (count > 0) std::memcpy(dest_.data() + used_, text.data(), count);
        used_ += count;
    }

    void add_real(double value) noexcept
    {
        // Large values need up to 309 digits before the point.
        char digits[400];
        // to_chars ignores the locale, so 0.5 is always 0.500000 with a point.
        const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
        if (result.ec == std::errc()) add({digits, static_cast<std::size_t>(result.ptr - digits)});
    }

    void add_integer(std::int64_t value) noexcept
    {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        add({digits, static_cast<std::size_t>(result.ptr - digits)});
    }

    std::size_t used() const noexcept { return used_; }

private:
    std::span<char> dest_;
    std::size_t used_ = 0;
};

} // namespace

QZ::HostString script_quoted_text(std::string_view text)
{
    QZ::HostString kept;
    for (const char c : text)
        if (c != '"' && c != '\r' && c != '\n') kept.push_back(c);
    // The limit counts only the characters kept above. The cut comes before the backslash loop
    // because it can leave a backslash at the end.
    if (kept.size() > script_quoted_text_bytes)
        kept.resize(static_cast<std::size_t>(QXTruncate(kept.data(), static_cast<std::int32_t>(kept.size()),
                                                        static_cast<std::int32_t>(script_quoted_text_bytes))));
    // A backslash before the closing quote would escape it.
    while (!kept.empty() && kept.back() == '\\') kept.pop_back();
    return kept;
}

std::size_t format_script_text(std::span<char> dest, std::string_view format, std::initializer_list<script_arg> args)
{
    bounded_text out(dest);
    const script_arg* next = args.begin();
    std::size_t from = 0;
    while (from < format.size()) {
        // Literal text is copied up to the next percent sign: "mat_%d" with 2 adds "mat_", then
        // "2". A single percent sign at the very end is dropped.
        const std::size_t percent = format.find('%', from);
        out.add(format.substr(from, percent == std::string_view::npos ? std::string_view::npos : percent - from));
        if (percent == std::string_view::npos || percent + 1 >= format.size()) break;
        const char conversion = format[percent + 1];
        from = percent + 2;
        if (conversion == '%') {
            out.add("%");
            continue;
        }
        if (next == args.end()) continue;
        // The argument is used up even if the conversion is unknown, so later ones keep their
        // places. A number given for %s adds nothing, and 2.7 given for %d adds 2.
        const script_arg& arg = *next++;
        switch (conversion) {
        case 'f': out.add_real(arg.real()); break;
        case 'd': out.add_integer(arg.integer()); break;
        case 's': out.add(arg.text()); break;
        default: break;
        }
    }
    return out.used();
}
