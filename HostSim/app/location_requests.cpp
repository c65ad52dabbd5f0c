/*
 * Answers two host requests, one that copies the project's location from the model's JSON into the
 * caller's record and one that stores the record back. The host version chosen at compile time
 * decides the record type, the JSON node and the request codes, through location_record,
 * location_of, get_code and set_code. location_request uses only these names, so it is the same
 * for both branches.
 */
#include "versioned_records.hpp"

#include "location_requests.hpp"

#include "common_slots.hpp"

#include <array>
#include <string>

namespace QUORVIK_SIM_VERSION_NS {
namespace {

// A missing key, a value that is not a number, or a location that is not an object all give 0.0.
// Integers are converted.
double number_of(const nlohmann::json& location, const char* key)
{
    const auto found = location.is_object() ? location.find(key) : location.end();
    return found != location.end() && found->is_number() ? found->get<double>() : 0.0;
}

#if QUORVIK_HOST_VERSION >= 25

using number_field = double host_geolocation_record::*;
using text_field = QZ::UniString host_geolocation_record::*;

// Pairs a JSON key with a pointer to the record member it fills, so reading and storing run over
// the same table and cannot disagree on a key.
struct number_key {
    const char* key;
    number_field field;
};
struct text_key {
    const char* key;
    text_field field;
};

// The count must match the rows: a larger one would compile but leave entries with null pointers,
// which the loops would then use.
constexpr std::array<number_key, 6> number_keys{{
    {"longitude", &host_geolocation_record::longitude},
    {"latitude", &host_geolocation_record::latitude},
    {"survey_east_negated", &host_geolocation_record::survey_east_negated},
    {"survey_north_negated", &host_geolocation_record::survey_north_negated},
    {"survey_east", &host_geolocation_record::survey_east},
    {"survey_north", &host_geolocation_record::survey_north},
}};
constexpr std::array<text_key, 6> text_keys{{
    {"coordinate_system", &host_geolocation_record::coordinate_system},
    {"datum", &host_geolocation_record::datum},
    {"coordinate_system_description", &host_geolocation_record::coordinate_system_description},
    {"height_system", &host_geolocation_record::height_system},
    {"projection", &host_geolocation_record::projection},
    {"zone", &host_geolocation_record::zone},
}};

host_error get_location(const nlohmann::json& location, host_geolocation_record& record)
{
    for (const number_key& key : number_keys) record.*key.field = number_of(location, key.key);
    for (const text_key& key : text_keys) {
        const auto found = location.is_object() ? location.find(key.key) : location.end();
        const std::string text = found != location.end() && found->is_string() ? found->get<std::string>() : "";
        // The text is passed as UTF-8 up to its first null character.
        record.*key.field = QZ::UniString(text.c_str(), CC_UTF8);
    }
    return NoError;
}

host_error set_location(nlohmann::json& location, const host_geolocation_record& record)
{
    // Starts from an empty object, so keys outside the two tables are dropped. All twelve listed
    // keys are then written, even when zero or empty.
    location = nlohmann::json::object();
    for (const number_key& key : number_keys) location[key.key] = record.*key.field;
    for (const text_key& key : text_keys) location[key.key] = host_slots::utf8_of(&(record.*key.field));
    return NoError;
}

using location_record = host_geolocation_record;
// Returns a reference into the model, so set_location changes the project directly.
nlohmann::json& location_of(ProjectModel& model) { return model.geolocation(); }
constexpr std::uint32_t get_code = host_request::GetGeoLocation;
constexpr std::uint32_t set_code = host_request::SetGeoLocation;

#else

// Only longitude and latitude are filled in for these versions.
host_error get_location(const nlohmann::json& location, host_project_location_record& record)
{
    record.longitude = number_of(location, "longitude");
    record.latitude = number_of(location, "latitude");
    return NoError;
}

host_error set_location(nlohmann::json& location, const host_project_location_record& record)
{
    // Replaces the whole node, leaving just these two keys.
    location = nlohmann::json{{"longitude", record.longitude}, {"latitude", record.latitude}};
    return NoError;
}

using location_record = host_project_location_record;
nlohmann::json& location_of(ProjectModel& model) { return model.project_location(); }
constexpr std::uint32_t get_code = host_request::GetProjectLocation;
constexpr std::uint32_t set_code = host_request::SetProjectLocation;

#endif

} // namespace

std::optional<host_error> location_request(HostSession& session, std::uint32_t code, void* first)
{
    // An empty result means the code belongs to another handler, which differs from an error. This
    // comes before the null test, so a foreign request without a record is not refused here.
    if (code != get_code && code != set_code) return std::nullopt;
    if (first == nullptr) return APIERR_BADPARS;
    // The pointer carries no type, so the caller must pass the record of the version being built.
    auto* record = static_cast<location_record*>(first);
    nlohmann::json& location = location_of(session.model());
    // Reading writes into the caller's record; storing only reads from it.
    return code == get_code ? get_location(location, *record) : set_location(location, *record);
}

} // namespace QUORVIK_SIM_VERSION_NS
