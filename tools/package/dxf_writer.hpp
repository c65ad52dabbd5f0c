// A writer of DXF text: groups of a code line and a value line, the section
// and table brackets, and the entities the base map uses. Every call returns
// the writer, so that groups can be written as one chain.
//
// The codes stand as plain numbers or right-aligned in three columns; lines
// end with the line end of the caller's choice (LF unless told otherwise).
// For fixtures of malformed drawings lines and bytes can be written as they
// stand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qpkg {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

// The layer of an entity; none writes no group 8.
using DxfLayer = std::optional<std::string_view>;

// How a group's code stands on its line.
enum class DxfCodes {
    plain,         // the number's digits: "0", "10"
    right_aligned, // in three columns, as drawing programs write them: "  0", " 10"
};

class DxfWriter {
public:
    explicit DxfWriter(std::string_view line_end = "\n", DxfCodes codes = DxfCodes::plain)
        : line_end_(line_end), codes_(codes)
    {
    }

    DxfWriter& group(int code, std::string_view value);
    DxfWriter& group(int code, int value);
    DxfWriter& group(int code, double value);
    // A group whose code line is `code` as it stands.
    DxfWriter& group(std::string_view code, std::string_view value);
    // The same as group, for chains: w(0, "LINE")(8, "walls").
    template <class Code, class Value>
    DxfWriter& operator()(const Code& code, const Value& value)
    {
        return group(code, value);
    }
    // Groups 10 + i, 20 + i (and 30 + i for point3) with the coordinates.
    DxfWriter& point2(int code, Point2 p);
    DxfWriter& point3(int code, Point2 p, double z);

    DxfWriter& begin_section(std::string_view name);   // 0 SECTION, 2 name
    DxfWriter& end_section();                          // 0 ENDSEC
    DxfWriter& begin_table(std::string_view name, int count); // 0 TABLE, 2 name, 70 count
    DxfWriter& end_table();                            // 0 ENDTAB
    DxfWriter& end_of_file();                          // 0 EOF

    // One line as it stands, followed by the line end.
    DxfWriter& raw_line(std::string_view text);
    // Bytes as they stand, without a line end.
    DxfWriter& raw(std::string_view bytes);

    // Entities, each with a fresh handle (group 5) and its subclass markers.
    DxfWriter& line(DxfLayer layer, Point2 from, Point2 to);
    DxfWriter& circle(DxfLayer layer, Point2 centre, double radius);
    // Angles in degrees, counter-clockwise from start to end.
    DxfWriter& arc(DxfLayer layer, Point2 centre, double radius, double start_degrees, double end_degrees);
    DxfWriter& text(DxfLayer layer, Point2 at, double height, std::string_view content);
    DxfWriter& insert(DxfLayer layer, std::string_view block, Point2 at, double scale);
    DxfWriter& lwpolyline(DxfLayer layer, std::span<const Point2> points, bool closed);
    // POLYLINE, one VERTEX per point (on the same layer), SEQEND.
    DxfWriter& polyline(DxfLayer layer, std::span<const Point2> points, bool closed);

    const std::string& result() const noexcept { return text_; }
    // The text's bytes, for a reader; valid until the next write.
    std::span<const std::uint8_t> bytes() const noexcept
    {
        return {reinterpret_cast<const std::uint8_t*>(text_.data()), text_.size()};
    }

private:
    DxfWriter& entity(std::string_view kind, DxfLayer layer, std::string_view subclass);

    std::string line_end_;
    DxfCodes codes_ = DxfCodes::plain;
    std::string text_;
    std::uint32_t next_handle_ = 0x100;
};

} // namespace qpkg
