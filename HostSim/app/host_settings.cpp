/*
 * Reads host.json into a host_settings, key by key, and stops at the first problem with a message.
 * Plain values are checked and converted here, while libraries, storeys, location and attributes
 * are stored as raw JSON without a look at their shape. Values read before an error stay in the
 * settings, so they count only when read_host_settings returns true.
 */
#include "host_settings.hpp"

#include "text_file.hpp"

namespace {

// Appends to out without clearing it, and texts ahead of a wrong item stay there. The key serves
// the message alone.
bool read_strings(const nlohmann::json& list, const char* key, std::vector<std::string>& out, std::string& error)
{
    if (!list.is_array()) {
        error = std::string("host.json: \"") + key + "\" is not a list of texts";
        return false;
    }
    for (const nlohmann::json& item : list) {
        if (!item.is_string()) {
            error = std::string("host.json: \"") + key + "\" is not a list of texts";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

} // namespace

bool read_host_settings(const std::filesystem::path& file, host_settings& settings, std::string& error)
{
    std::error_code ec;
    // The overload with an error code does not throw when the lookup fails.
    if (!std::filesystem::exists(file, ec)) return true;
    nlohmann::json json;
    if (!read_json_file(file, json, error)) return false;
    if (!json.is_object()) {
        error = "host.json is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        if (key == "language") {
            if (!value.is_string()) {
                error = "host.json: \"language\" is not a text";
                return false;
            }
            settings.language = value.get<std::string>();
        } else if (key == "libraries") {
            settings.libraries = value;
        } else if (key == "storeys") {
            settings.storeys = value;
        } else if (key == "location") {
            settings.location = value;
        } else if (key == "attributes") {
            settings.attributes = value;
        } else if (key == "fail_slot") {
            if (!read_strings(value, "fail_slot", settings.fail_slots, error)) return false;
        } else if (key == "fail_request") {
            if (!read_strings(value, "fail_request", settings.fail_requests, error)) return false;
        } else if (key == "fail_delete") {
            if (!read_strings(value, "fail_delete", settings.fail_deletes, error)) return false;
        } else if (key == "fail_memory") {
            // A negative number, a fraction or 1.0 is not an unsigned JSON number and is refused.
            // So is 0, the field's default, which stands for no value given.
            if (!value.is_number_unsigned() || value.get<std::size_t>() == 0) {
                error = "host.json: \"fail_memory\" is not a request number from 1";
                return false;
            }
            settings.fail_memory = value.get<std::size_t>();
        } else if (key == "utf8_invalid") {
            if (!value.is_boolean()) {
                error = "host.json: \"utf8_invalid\" is not true or false";
                return false;
            }
            settings.utf8_invalid = value.get<bool>();
        } else {
            // Refusing unknown keys keeps a misspelt one, such as "fail_slots", from being passed
            // over silently.
            error = "host.json: unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}
