#include "import/side_files.hpp"

#include "import/location_text.hpp"
#include "import/origin_file_lines.hpp"

#include "support/errors.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <vector>

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// The whole file as a NUL-terminated text in `text`; false when it cannot be
// opened, its length cannot be had, or fewer bytes than the length arrive.
bool read_whole_text(const QF::Location& location, QZ::HostVector<char>& text)
{
    text.clear();
    QF::File file(location, QF::File::Fail);
    std::uint64_t length = 0;
    if (file.Open(QF::File::ReadMode, 2) != NoError) return false;
    // The length must stay below max_size because one more byte is added for the NUL.
    if (file.GetDataLength(&length) != NoError || length >= text.max_size()) {
        file.Close();
        return false;
    }
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    std::uint64_t read = 0;
    const host_error error = file.ReadBin(text.data(), length, &read);
    file.Close();
    if (error != NoError || read < length) {
        text.clear();
        return false;
    }
    return true;
}

void append_number(QZ::HostString& text, std::uint64_t number)
{
    // The largest 64-bit number has 20 digits, so the conversion cannot run out of room. to_chars
    // writes no NUL; result.ptr marks the end.
    char digits[24] = {};
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    text.append(digits, result.ptr);
}

// The view borrows the buffer, which must outlive it. Bytes after an embedded NUL are ignored.
std::string_view up_to_nul(const QZ::HostVector<char>& text)
{
    if (text.empty()) return {};
    return std::string_view(text.data());
}

double number_after(std::string_view text) { return leading_number(text).value_or(0.0); }

struct metadata_key {
    std::u16string_view key;
    std::size_t longer_than;
};

// The order matches the outputs in read_local_origin_metadata, which pairs them by index. Each
// number is the key's length plus one: "Sone:" has 5 characters, so 6.
constexpr std::array<metadata_key, 3> metadata_keys{{
    {u"Høydesystem:", 13},
    {u"Kartprojeksjon:", 16},
    {u"Sone:", 6},
}};

void report_area_failure(const QF::Location& location, std::string_view reason)
{
    QZ::HostString text("Error: Area file (");
    text += location_display_text(location, area_file_name);
    text += ") could not be read: ";
    text += reason;
    text += '!';
    report_message(text);
}

// The JSON reader's values live in host memory like every other allocation.
using host_json = nlohmann::basic_json<std::map, std::vector, QZ::HostString, bool, std::int64_t, std::uint64_t,
                                       double, QZ::HostAllocator>;

// The farthest an outline point may lie from the map's origin, in metres:
// well beyond every map grid (the Earth's circumference is 4e7 m), so that
// the extent, the parts' boxes and the terrain's arithmetic stay finite and
// well conditioned. A number the JSON reader takes as too large is infinite.
constexpr double largest_map_coordinate = 1e8;

bool map_coordinate(double value) { return std::fabs(value) <= largest_map_coordinate; }

// Why a parsed document is not an outline, or empty when it is one.
QZ::HostString outline_from(const host_json& root, QZ::Array<API_Coord>& outline)
{
    if (!root.is_object() || !root.contains("coordinates")) return "it has no \"coordinates\"";
    const host_json& coordinates = root["coordinates"];
    if (!coordinates.is_array()) return "its \"coordinates\" are not a list";
    if (coordinates.empty()) return {};
    const host_json& ring = coordinates[0];
    if (!ring.is_array()) return "the first element of its \"coordinates\" is not a list of points";
    std::size_t number = 0;
    for (const host_json& point : ring) {
        ++number;
        if (!point.is_array() || point.size() < 2 || !point[0].is_number() || !point[1].is_number()) {
            QZ::HostString why("point ");
            append_number(why, number);
            why += " of the outline is not a pair of numbers";
            return why;
        }
        const API_Coord coord{point[0].get<double>(), point[1].get<double>()};
        if (!map_coordinate(coord.x) || !map_coordinate(coord.y)) {
            QZ::HostString why("point ");
            append_number(why, number);
            why += " of the outline lies farther than any map reaches (more than 1e8 m from its origin)";
            return why;
        }
        outline.Push(coord);
    }
    return {};
}

} // namespace

void read_local_origin_coordinates(QF::Location location, double* x, double* y)
{
    *x = 0.0;
    *y = 0.0;
    QZ::HostVector<char> buffer;
    if (!read_whole_text(location, buffer)) return;
    const std::string_view text = up_to_nul(buffer);

    // Two searches skip two lines; a file with fewer leaves both values at 0.
    std::size_t at = text.find('\n');
    if (at == std::string_view::npos) return;
    at = text.find('\n', at + 1);
    if (at == std::string_view::npos) return;

    // Line 3 gives y, the line after the end of y's line gives x.
    for (double* value : {y, x}) {
        // The search may cross line ends, so lines without a colon are passed over. After the two
        // skipped lines, "N:12.5" and "E:7" hand "12.5" to y and "7" to x.
        const std::size_t colon = text.find(':', at + 1);
        if (colon == std::string_view::npos) return;
        const std::size_t end = text.find('\n', colon);
        *value = number_after(text.substr(colon + 1, end == std::string_view::npos ? end : end - colon - 1));
        // No further line follows, so x stays 0 when this was y's line.
        if (end == std::string_view::npos) return;
        at = end;
    }
}

void read_local_origin_metadata(QF::Location location, QZ::UniString* height_system, QZ::UniString* projection,
                                QZ::UniString* zone)
{
    origin_file_text file;
    if (file.read(std::move(location)) != NoError) return;
    const std::array<QZ::UniString*, 3> outputs{height_system, projection, zone};
    std::array<bool, 3> found{};
    QZ::UniString line;
    // Reading stops when all three are found; until then a repeated key overwrites its earlier
    // value.
    while (!(found[0] && found[1] && found[2]) && file.next_line(line, false)) {
        for (std::size_t k = 0; k < metadata_keys.size(); ++k) {
            const metadata_key& key = metadata_keys[k];
            if (auto value = origin_key_value(line, key.key, key.longer_than + 1)) {
                *outputs[k] = std::move(*value);
                found[k] = true;
                break;
            }
        }
    }
}

bool read_area_polygon(QF::Location location, QZ::Array<API_Coord>& outline)
{
    outline.Clear();
    QZ::HostVector<char> buffer;
    if (location.IsEmpty()) {
        report_area_failure(location, "the map package has no such file");
        return false;
    }
    if (!read_whole_text(location, buffer)) {
        report_area_failure(location, "the file is missing or cannot be read");
        return false;
    }
    const std::string_view text = up_to_nul(buffer);
    // An outline nests four containers deep (the document, "coordinates", the
    // ring, a point); deeper nesting is refused when it opens, before a large
    // file of brackets can build its tree.
    struct nested_too_deep {};
    // Depth counts from 0 at the document, so a point opens at 3 and a container inside it, at 4,
    // is refused. The callback throws because returning false would only discard the value and
    // parse on.
    const auto refuse_deep = [](int depth, host_json::parse_event_t event, host_json&) {
        constexpr int deepest_container = 3;
        const bool opens = event == host_json::parse_event_t::object_start ||
                           event == host_json::parse_event_t::array_start;
        if (opens && depth > deepest_container) throw nested_too_deep{};
        return true;
    };
    try {
        // The last two arguments make errors throw and treat comments as errors.
        const host_json root = host_json::parse(text.begin(), text.end(), refuse_deep, true, false);
        const QZ::HostString why = outline_from(root, outline);
        if (why.empty()) return true;
        outline.Clear();
        report_area_failure(location, why);
    } catch (const host_json::parse_error& error) {
        // parse_error derives from the exception type caught next, so its handler must come first.
        QZ::HostString why("it is not a JSON document (the error lies at byte ");
        append_number(why, error.byte);
        why += ')';
        report_area_failure(location, why);
    } catch (const host_json::exception&) {
        // Reached, for example, by a number too large for a double, such as 1e999.
        report_area_failure(location, "its content cannot be taken as an outline");
    } catch (const nested_too_deep&) {
        report_area_failure(location, "it nests deeper than an outline");
    }
    outline.Clear();
    return false;
}
