// The texts of a map package's side files: the area outline "Area.json", the
// origin file "Lokalt nullpunkt.txt" and the orthophoto's file name.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "dxf_writer.hpp"

namespace qpkg {

// A GeoJSON polygon with one ring: {"type": "Polygon", "coordinates": [[[x, y], ...]]}.
// The ring is written as given (close it by repeating the first point).
std::string area_json_text(std::span<const Point2> ring);

// What the origin file tells: the local origin of the model coordinates in
// the map projection, its geographic position and the names of the systems.
struct OriginInfo {
    double local_north = 0.0;
    double local_east = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    std::string coordinate_system;
    std::string height_system;
    std::string projection;
    std::string zone;
};

// UTF-8 with a byte-order mark and CR LF line ends: two heading lines, the
// local origin's north (line 3) and east (line 4), then one line per key
// ("Global lat:", "Global lon:", "Globalt nullpunkt øst:", "Globalt nullpunkt
// nord:", "Koordinatsystem:", "Høydesystem:", "Kartprojeksjon:", "Sone:").
std::string origin_file_text(const OriginInfo& origin);

// "Ortofoto_scale_<scale>_X<width>mm_Y<height>mm.jpg": the image's ground
// size in millimetres and the scale of the map it was made for.
std::string orthophoto_file_name(std::uint32_t scale, std::uint64_t width_mm, std::uint64_t height_mm);

} // namespace qpkg
