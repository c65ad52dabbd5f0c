// Writes the 2D elements the plug-in places for a DXF drawing, one JSON
// object a line (kind, layer name and coordinates in the project's plane),
// for the by-hand comparison with another DXF reader's expansion of the
// drawing (compare_2d_placement.py).
//
//   dump_placed_2d FILE
#include "fake_host.hpp"
#include "generation/drawing_2d.hpp"
#include "support/host_table.hpp"

#include <cstdio>
#include <string>

namespace {

// Runs the 2D placement against a fake host and prints what that host recorded, first the elements
// and then the reports. The fake table must be installed before place_2d_drawing is called, since
// the results are read back from the fake host afterwards. This index is passed in as the target
// layer, and layer_name turns it back into an empty name, so it should not match a layer the fake
// host makes.
constexpr host_attribute_index given_layer = 42;

// The layers are looked up by index through a linear search; an index that no layer has gives "?".
std::string layer_name(host_attribute_index index)
{
    if (index == given_layer) return "";
    for (const auto& [name, layer] : fake_host::made().layers)
        if (layer == index) return name;
    return "?";
}

// A JSON string of 8-bit text: bytes above 127 as \u00XX.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 126 || c == '"' || c == '\\') {
            // An escape takes six characters and the closing zero, so eight bytes are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Seventeen significant digits bring back the same double when parsed. The leading comma relies on
// the layer field having been printed first.
void point(const char* name, const API_Coord& p) { std::printf(", \"%s\": [%.17g, %.17g]", name, p.x, p.y); }
void number(const char* name, double value) { std::printf(", \"%s\": %.17g", name, value); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dump_placed_2d FILE\n");
        return 2;
    }
    host_table::set(fake_host::reset_table());
    place_2d_drawing(QF::Location(QZ::UniString(argv[1], CC_UTF8)), given_layer);
    for (const fake_host::element_made& e : fake_host::made().elements) {
        const host_element_record& r = e.record;
        std::printf("{\"layer\": %s", quoted(layer_name(r.header.layer)).c_str());
        switch (r.header.type_id) {
        case host_element_type::Line:
            std::printf(", \"kind\": \"line\"");
            point("begin", r.line.begin);
            point("end", r.line.end);
            break;
        case host_element_type::Polyline:
            std::printf(", \"kind\": \"polyline\", \"points\": [");
            // Starts at 1 because entry 0 is not a point of the polyline; the comma is therefore
            // left out at k = 1.
            for (std::size_t k = 1; k < e.coords.size(); ++k)
                std::printf("%s[%.17g, %.17g]", k > 1 ? ", " : "", e.coords[k].x, e.coords[k].y);
            std::printf("]");
            break;
        case host_element_type::Circle:
            std::printf(", \"kind\": \"circle\"");
            point("centre", r.circle.centre);
            number("radius", r.circle.radius);
            break;
        case host_element_type::Arc:
            std::printf(", \"kind\": \"arc\"");
            point("centre", r.arc.centre);
            number("radius", r.arc.radius);
            number("begin", r.arc.begin_angle);
            number("end", r.arc.end_angle);
            break;
        case host_element_type::Text:
            std::printf(", \"kind\": \"text\"");
            point("at", r.text.position);
            number("angle", r.text.angle);
            std::printf(", \"text\": %s", quoted(e.text.c_str()).c_str());
            break;
        // Other element types still give a complete JSON object, with the type number as the kind.
        default:
            std::printf(", \"kind\": \"type %d\"", r.header.type_id);
        }
        std::printf("}\n");
    }
    for (const std::string& report : fake_host::host().reports) std::printf("{\"report\": %s}\n", quoted(report).c_str());
    return 0;
}
