/*
 * Takes the geographic values out of the package's origin file and writes them into the project's
 * location. Each line is tested against a table of keys, whose slot decides whether the value goes
 * in as a number or as text. The values are collected first and stored only when the whole reading
 * succeeded, so one bad number leaves the project untouched. Storing then gets the current
 * location from the host, lays the found values over it, asks if a latitude or longitude would be
 * replaced, and sets the record. What is stored depends on the host version the code is built for.
 */
#include "import/project_location.hpp"

#include "import/localized_dialog.hpp"
#include "import/location_text.hpp"
#include "import/origin_file_lines.hpp"

#include "support/errors.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"
#include "host/records.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Each slot belongs to exactly one of number_slot and text_slot. The reader dereferences
// text_slot's answer unchecked once number_slot has given null, so a new slot must be added to one
// of the two.
enum class value_slot { latitude, longitude, east, north, coordinate_system, height_system, projection, zone };

struct location_key {
    std::u16string_view key;
    // The number keys ask for two characters beyond the key, the text keys for one: "Global lat:"
    // has 11 characters and asks for 13, "Sone:" has 5 and asks for 6.
    std::size_t min_length;    // of the trimmed line
    value_slot slot;
    double largest = std::numeric_limits<double>::infinity();   // beyond it a number is no value
};

// In the order a line is tested: the first key that fits decides. A latitude
// lies within 90 degrees, a longitude within 180.
constexpr std::array<location_key, 8> location_keys{{
    {u"Global lat:", 13, value_slot::latitude, 90.0},
    {u"Global lon:", 13, value_slot::longitude, 180.0},
    {u"Globalt nullpunkt øst:", 24, value_slot::east},
    {u"Globalt nullpunkt nord:", 25, value_slot::north},
    {u"Koordinatsystem:", 17, value_slot::coordinate_system},
    {u"Høydesystem:", 13, value_slot::height_system},
    {u"Kartprojeksjon:", 16, value_slot::projection},
    {u"Sone:", 6, value_slot::zone},
}};

// A coordinate this close to zero, or closer, counts as not set, so a project still at 0, 0 is
// filled in without a question.
constexpr double set_threshold = 1e-5;

// Null means that the slot takes text, which is how the reader tells the two kinds apart.
std::optional<double>* number_slot(origin_location_values& values, value_slot slot)
{
    switch (slot) {
    case value_slot::latitude: return &values.latitude;
    case value_slot::longitude: return &values.longitude;
    case value_slot::east: return &values.survey_east;
    case value_slot::north: return &values.survey_north;
    default: return nullptr;
    }
}

std::optional<QZ::UniString>* text_slot(origin_location_values& values, value_slot slot)
{
    switch (slot) {
    case value_slot::coordinate_system: return &values.coordinate_system;
    case value_slot::height_system: return &values.height_system;
    case value_slot::projection: return &values.projection;
    case value_slot::zone: return &values.zone;
    default: return nullptr;
    }
}

void report_bad_number(const QF::Location& file, const location_key& key, const QZ::UniString& value)
{
    QZ::HostString text("Error: Origin file (");
    text += location_display_text(file, "Lokalt nullpunkt.txt");
    text += ") could not be read: the value of \"";
    text += QZ::UniString(key.key).ToCStr(CC_Default);
    text += "\" (";
    text += value.ToCStr(CC_Default);
    text += ") is not a number! The project location is left unchanged.";
    report_message(text);
}

// A failed get leaves the location as it is: setting over values the host did
// not give would wipe those that the project has. A refused set changes
// nothing either; both are said. `step` is "read" or "set".
void report_location_failure(const char* step, host_error code)
{
    QZ::HostString text("The project location could not be ");
    text += step;
    text += ": ";
    text += error_code_name(code);
    report_message(text);
}

bool is_set(double coordinate) { return std::fabs(coordinate) > set_threshold; }

bool overwrite_confirmed()
{
    // Stays 0 if the dialog ends without a click, and that counts as a refusal just like 2. The
    // dialog writes through the address of this local, so it must be finished when the call
    // returns.
    std::uint32_t answer = 0;
    show_localized_dialog(overwrite_confirm_dialog_id, overwrite_confirm_dialog_callback,
                          reinterpret_cast<std::intptr_t>(&answer));
    return answer == 1;
}

#if QUORVIK_HOST_VERSION >= 25

// Starts from the host's own record, so that a field the file does not give keeps its present
// value.
void store(const origin_location_values& values)
{
    host_geolocation_record record{};
    if (const host_error got = host_env_request(host_request::GetGeoLocation, &record, nullptr); got != NoError) {
        return report_location_failure("read", got);
    }
    // Must come before the assignments below, which replace the old coordinates it tests. Only
    // latitude and longitude raise the question: a file with just a zone is stored without asking.
    const bool ask = (values.latitude && is_set(record.latitude)) || (values.longitude && is_set(record.longitude));

    if (values.latitude) record.latitude = *values.latitude;
    if (values.longitude) record.longitude = *values.longitude;
    if (values.survey_east) {
        // The record holds the value with both signs, and the two must change together: 1200 is
        // stored as -1200 and 1200.
        record.survey_east_negated = -*values.survey_east;
        record.survey_east = *values.survey_east;
    }
    if (values.survey_north) {
        record.survey_north_negated = -*values.survey_north;
        record.survey_north = *values.survey_north;
    }
    if (values.coordinate_system) {
        record.coordinate_system = *values.coordinate_system;
        record.coordinate_system_description = *values.coordinate_system;
    }
    if (values.height_system) record.height_system = *values.height_system;
    if (values.projection) record.projection = *values.projection;
    if (values.zone) record.zone = *values.zone;

    // Up to here only the local record has changed, so a refusal leaves the project as it was.
    if (ask && !overwrite_confirmed()) return;
    if (const host_error set = host_env_request(host_request::SetGeoLocation, &record, nullptr); set != NoError)
        report_location_failure("set", set);
}

#else

// Host 24 keeps only longitude and latitude; the other values were read (and
// had to convert) but have nowhere to go.
void store(const origin_location_values& values)
{
    host_project_location_record record{};
    if (const host_error got = host_env_request(host_request::GetProjectLocation, &record, nullptr); got != NoError) {
        return report_location_failure("read", got);
    }
    // Tests the old coordinates, so it has to stand before they are replaced. Without either
    // coordinate in the file, the record goes back as it was read.
    const bool ask = (values.latitude && is_set(record.latitude)) || (values.longitude && is_set(record.longitude));
    if (values.latitude) record.latitude = *values.latitude;
    if (values.longitude) record.longitude = *values.longitude;
    if (ask && !overwrite_confirmed()) return;
    if (const host_error set = host_env_request(host_request::SetProjectLocation, &record, nullptr); set != NoError)
        report_location_failure("set", set);
}

#endif

} // namespace

// Tests presence, not size: a latitude of 0 read from the file counts as a value.
bool origin_location_values::any() const noexcept
{
    return latitude || longitude || survey_east || survey_north || coordinate_system || height_system || projection ||
           zone;
}

origin_read_result read_origin_location_values(QF::Location origin_file, origin_location_values& values)
{
    // Clears what the caller passed in, so that no value of an earlier reading survives.
    values = origin_location_values{};
    origin_file_text file;
    if (origin_file.IsEmpty() || file.read(origin_file) != NoError) return origin_read_result::unreadable;
    // Marks the keys already seen, so that a repeated key is not counted twice towards the eight
    // that end the loop. A repeat still overwrites the value as long as another key is missing.
    std::array<bool, location_keys.size()> found{};
    std::size_t found_count = 0;
    QZ::UniString line;
    while (found_count < found.size() && file.next_line(line, true)) {
        for (std::size_t k = 0; k < location_keys.size(); ++k) {
            const location_key& key = location_keys[k];
            std::optional<QZ::UniString> value = origin_key_value(line, key.key, key.min_length);
            if (!value) continue;
            if (std::optional<double>* number = number_slot(values, key.slot)) {
                const std::optional<double> converted = leading_number(value->ToCStr(CC_Default));
                // The negated comparison also refuses a NaN, for which <= is false. For a latitude
                // 90 passes and 90.5 does not.
                if (!converted || !(std::fabs(*converted) <= key.largest)) {
                    report_bad_number(origin_file, key, *value);
                    // Values of earlier lines are still in `values` here, so a caller must look at
                    // the result before using them.
                    return origin_read_result::bad_number;
                }
                *number = converted;
            } else {
                *text_slot(values, key.slot) = std::move(*value);
            }
            if (!found[k]) {
                found[k] = true;
                ++found_count;
            }
            break;
        }
    }
    return origin_read_result::read;
}

void set_project_location(const QF::Location& origin_file)
{
    origin_location_values values;
    // A bad number has been reported by the reader, so nothing more is said here.
    if (read_origin_location_values(origin_file, values) != origin_read_result::read || !values.any()) return;
    store(values);
}

std::int16_t overwrite_confirm_dialog_callback(std::int16_t message, std::int16_t, std::int16_t item,
                                               std::intptr_t user_data, std::intptr_t) noexcept
{
    // Messages other than a click are answered with 0, which keeps the dialog open.
    if (message != QK_Click) return 0;
    auto* answer = reinterpret_cast<std::uint32_t*>(user_data);
    if (answer != nullptr) *answer = item == 1 ? 1 : 2;
    return 1;
}
