// A writer of DXF text: groups of a code line and a value line, the section
// and table brackets, and the entities the base map uses. Lines end with LF.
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

class DxfWriter {
public:
    void group(int code, std::string_view value);
    void group(int code, int value);
    void group(int code, double value);
    // Groups 10 + i, 20 + i (and 30 + i for point3) with the coordinates.
    void point2(int code, Point2 p);
    void point3(int code, Point2 p, double z);

    void begin_section(std::string_view name);   // 0 SECTION, 2 name
    void end_section();                          // 0 ENDSEC
    void begin_table(std::string_view name, int count); // 0 TABLE, 2 name, 70 count
    void end_table();                            // 0 ENDTAB
    void end_of_file();                          // 0 EOF

    // Entities, each with a fresh handle (group 5) and its subclass markers.
    void line(DxfLayer layer, Point2 from, Point2 to);
    void circle(DxfLayer layer, Point2 centre, double radius);
    // Angles in degrees, counter-clockwise from start to end.
    void arc(DxfLayer layer, Point2 centre, double radius, double start_degrees, double end_degrees);
    void text(DxfLayer layer, Point2 at, double height, std::string_view content);
    void insert(DxfLayer layer, std::string_view block, Point2 at, double scale);
    void lwpolyline(DxfLayer layer, std::span<const Point2> points, bool closed);
    // POLYLINE, one VERTEX per point (on the same layer), SEQEND.
    void polyline(DxfLayer layer, std::span<const Point2> points, bool closed);

    const std::string& result() const noexcept { return text_; }

private:
    void entity(std::string_view kind, DxfLayer layer, std::string_view subclass);

    std::string text_;
    std::uint32_t next_handle_ = 0x100;
};

} // namespace qpkg
