/*
 * Builds the area outline, the origin text and the orthophoto's name as strings in memory.
 * Coordinates go through number_text or fixed_text, which keeps the locale out of them.
 */
#include "side_files.hpp"

#include "number_text.hpp"

namespace qpkg {

std::string area_json_text(std::span<const Point2> ring)
{
    std::string text = "{\n  \"type\": \"Polygon\",\n  \"coordinates\": [\n    [";
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // The comma goes before each point except the first, so none trails the last; an empty
        // ring gives an empty list.
        text += i == 0 ? "\n      [" : ",\n      [";
        text += number_text(ring[i].x);
        text += ", ";
        text += number_text(ring[i].y);
        text += "]";
    }
    text += "\n    ]\n  ]\n}\n";
    return text;
}

std::string origin_file_text(const OriginInfo& o)
{
    const auto line = [](std::string& text, const std::string& key, const std::string& value) {
        text += key;
        text += ' ';
        text += value;
        text += "\r\n";
    };
    // The byte-order mark and the Norwegian letters are spelled as UTF-8 bytes, so the source
    // file's encoding does not matter. A letter from a to f directly after such an escape would be
    // read as part of it.
    std::string text = "\xEF\xBB\xBF";
    text += "Lokalt nullpunkt for 3D-modellen\r\n";
    text += "Koordinater i meter, " + o.coordinate_system + "\r\n";
    line(text, "Nord:", fixed_text(o.local_north, 3));
    line(text, "\xC3\x98st:", fixed_text(o.local_east, 3));
    line(text, "Global lat:", fixed_text(o.latitude, 7));
    line(text, "Global lon:", fixed_text(o.longitude, 7));
    // The same figures as the two local lines above, but with east before north.
    line(text, "Globalt nullpunkt \xC3\xB8st:", fixed_text(o.local_east, 3));
    line(text, "Globalt nullpunkt nord:", fixed_text(o.local_north, 3));
    line(text, "Koordinatsystem:", o.coordinate_system);
    line(text, "H\xC3\xB8ydesystem:", o.height_system);
    line(text, "Kartprojeksjon:", o.projection);
    line(text, "Sone:", o.zone);
    return text;
}

std::string orthophoto_file_name(std::uint32_t scale, std::uint64_t width_mm, std::uint64_t height_mm)
{
    return "Ortofoto_scale_" + std::to_string(scale) + "_X" + std::to_string(width_mm) + "mm_Y" +
           std::to_string(height_mm) + "mm.jpg";
}

} // namespace qpkg
