// A tiny DXF group writer for test fixtures: code/value pairs written as
// text, one line each, with a chosen line end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvik_test {

class DxfWriter {
public:
    explicit DxfWriter(std::string_view lineEnd = "\n") : eol(lineEnd) {}

    // One group: the code line and the value line.
    DxfWriter& operator()(std::string_view code, std::string_view value)
    {
        return line(code).line(value);
    }
    DxfWriter& operator()(int code, std::string_view value)
    {
        return (*this)(std::to_string(code), value);
    }
    // One line as it stands, followed by the line end.
    DxfWriter& line(std::string_view text)
    {
        out.append(text).append(eol);
        return *this;
    }
    // Bytes as they stand, without a line end.
    DxfWriter& raw(std::string_view bytes)
    {
        out.append(bytes);
        return *this;
    }

    DxfWriter& section(std::string_view name) { return (*this)(0, "SECTION")(2, name); }
    DxfWriter& endsec() { return (*this)(0, "ENDSEC"); }
    DxfWriter& eof() { return (*this)(0, "EOF"); }

    const std::string& text() const { return out; }
    std::span<const std::uint8_t> bytes() const
    {
        return {reinterpret_cast<const std::uint8_t*>(out.data()), out.size()};
    }

private:
    std::string eol;
    std::string out;
};

inline std::span<const std::uint8_t> asBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace quorvik_test
