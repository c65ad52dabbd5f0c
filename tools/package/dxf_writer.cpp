/*
 * Builds a DXF drawing as text in one growing string. The numeric `group` overloads turn their
 * value into text and hand it to the string one, which writes the code line and passes the value
 * to `raw_line`, where the line end is added. The shape methods call `entity` first for the common
 * head and then append their own groups, so the order of calls is the order in the drawing.
 * Section and table brackets are not matched up here; the caller opens and closes them in order.
 */
#include "dxf_writer.hpp"

#include <array>
#include <charconv>

#include "number_text.hpp"

namespace qpkg {

DxfWriter& DxfWriter::group(int code, std::string_view value)
{
    // Sixteen characters hold any 32-bit int, sign included. to_chars writes no terminating zero,
    // so the length comes from the end pointer.
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), code).ptr;
    const std::string_view code_text(digits.data(), static_cast<std::size_t>(end - digits.data()));
    // Code 0 gets two spaces and 10 gets one. The size test also keeps the unsigned subtraction
    // from wrapping for a four-digit code such as 1071.
    if (codes_ == DxfCodes::right_aligned && code_text.size() < 3) text_.append(3 - code_text.size(), ' ');
    text_ += code_text;
    text_ += line_end_;
    return raw_line(value);
}

// The code line gets no padding here, even with right-aligned codes.
DxfWriter& DxfWriter::group(std::string_view code, std::string_view value) { return raw_line(code).raw_line(value); }

DxfWriter& DxfWriter::raw_line(std::string_view text)
{
    text_ += text;
    text_ += line_end_;
    return *this;
}

DxfWriter& DxfWriter::raw(std::string_view bytes)
{
    text_ += bytes;
    return *this;
}

DxfWriter& DxfWriter::group(int code, int value)
{
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return group(code, std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
}

DxfWriter& DxfWriter::group(int code, double value) { return group(code, number_text(value)); }

// The y code follows from the x code: 10 gives 10 and 20, 11 gives 11 and 21.
DxfWriter& DxfWriter::point2(int code, Point2 p) { return group(code, p.x).group(code + 10, p.y); }

DxfWriter& DxfWriter::point3(int code, Point2 p, double z) { return point2(code, p).group(code + 20, z); }

DxfWriter& DxfWriter::begin_section(std::string_view name) { return group(0, "SECTION").group(2, name); }

DxfWriter& DxfWriter::end_section() { return group(0, "ENDSEC"); }

// The count is written as given and not compared with the table entries that follow.
DxfWriter& DxfWriter::begin_table(std::string_view name, int count)
{
    return group(0, "TABLE").group(2, name).group(70, count);
}

DxfWriter& DxfWriter::end_table() { return group(0, "ENDTAB"); }

DxfWriter& DxfWriter::end_of_file() { return group(0, "EOF"); }

// Group 0 must come first, since it starts a new entity. Handles are hexadecimal digits without a
// prefix, counted up from 100, so no two entities of one writer share one until the counter wraps.
DxfWriter& DxfWriter::entity(std::string_view kind, DxfLayer layer, std::string_view subclass)
{
    group(0, kind);
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), next_handle_++, 16).ptr;
    group(5, std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())));
    group(100, "AcDbEntity");
    // This tests whether a layer is present, not its text: an empty name still writes group 8.
    if (layer) group(8, *layer);
    if (!subclass.empty()) group(100, subclass);
    return *this;
}

DxfWriter& DxfWriter::line(DxfLayer layer, Point2 from, Point2 to)
{
    entity("LINE", layer, "AcDbLine");
    point3(10, from, 0.0);
    point3(11, to, 0.0);
    return *this;
}

DxfWriter& DxfWriter::circle(DxfLayer layer, Point2 centre, double radius)
{
    entity("CIRCLE", layer, "AcDbCircle");
    point3(10, centre, 0.0);
    group(40, radius);
    return *this;
}

DxfWriter& DxfWriter::arc(DxfLayer layer, Point2 centre, double radius, double start_degrees, double end_degrees)
{
    entity("ARC", layer, "AcDbCircle");
    point3(10, centre, 0.0);
    group(40, radius);
    // The second marker parts the circle's data, centre and radius, from the arc's own angles.
    group(100, "AcDbArc");
    group(50, start_degrees);
    group(51, end_degrees);
    return *this;
}

DxfWriter& DxfWriter::text(DxfLayer layer, Point2 at, double height, std::string_view content)
{
    entity("TEXT", layer, "AcDbText");
    point3(10, at, 0.0);
    group(40, height);
    group(1, content);
    return *this;
}

DxfWriter& DxfWriter::insert(DxfLayer layer, std::string_view block, Point2 at, double scale)
{
    entity("INSERT", layer, "AcDbBlockReference");
    group(2, block);
    point3(10, at, 0.0);
    group(41, scale);
    group(42, scale);
    group(43, scale);
    return *this;
}

DxfWriter& DxfWriter::lwpolyline(DxfLayer layer, std::span<const Point2> points, bool closed)
{
    entity("LWPOLYLINE", layer, "AcDbPolyline");
    // The count precedes the points, which carry x and y only. A closed outline is marked by the
    // flag in group 70, so the first point need not be repeated.
    group(90, static_cast<int>(points.size()));
    group(70, closed ? 1 : 0);
    for (const Point2& p : points) point2(10, p);
    return *this;
}

DxfWriter& DxfWriter::polyline(DxfLayer layer, std::span<const Point2> points, bool closed)
{
    entity("POLYLINE", layer, "AcDb2dPolyline");
    // Announces that vertices follow, up to SEQEND. Vertices and SEQEND are entities too: three
    // points use up five handles.
    group(66, 1);
    point3(10, Point2{}, 0.0);
    group(70, closed ? 1 : 0);
    for (const Point2& p : points) {
        entity("VERTEX", layer, "AcDbVertex");
        group(100, "AcDb2dVertex");
        point3(10, p, 0.0);
        group(70, 0);
    }
    entity("SEQEND", layer, "");
    return *this;
}

} // namespace qpkg
