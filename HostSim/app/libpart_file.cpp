/*
 * Turns library parts and parameter data into text and back. A part file is read line by line
 * through its header, then by byte count through its sections; parameter data is one marker line
 * followed by one JSON object. Both formats send their parameters through parameter_json and
 * parameter_from_json, so a change to either function affects saved parts and the data handles
 * alike, and the two must stay each other's inverse.
 */
#include "libpart_file.hpp"

#include <charconv>
#include <limits>

namespace {

constexpr std::string_view file_magic = "QUORVIK LIBRARY PART 1";

// std::to_chars gives the shortest text that reads back to the same double, whatever the locale:
// 1.0 becomes "1" and 0.1 stays "0.1". It writes no ending zero, so the length comes from
// result.ptr.
std::string number_text(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The number must fill the whole text and fit its type: "", "12x" and, for a 16-bit value, "65536"
// all fail.
template <class Number>
bool parse_number(std::string_view text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Reads what section_code_text writes. Four characters are packed with the first in the highest
// byte, so "2DSC" gives 0x32445343.
bool parse_section_code(std::string_view text, std::uint32_t& code)
{
    if (text.size() == 4) {
        code = 0;
        // Without the cast to an unsigned byte, a character above 0x7F could be sign-extended
        // where char is signed and overwrite the bytes already packed.
        for (const char letter : text) code = (code << 8) | static_cast<std::uint8_t>(letter);
        return true;
    }
    if (text.size() > 2 && text.substr(0, 2) == "0x") {
        const char* end = text.data() + text.size();
        // std::from_chars does not accept the "0x" prefix, so reading starts behind it. A value
        // beyond 32 bits fails.
        const auto result = std::from_chars(text.data() + 2, end, code, 16);
        return result.ec == std::errc() && result.ptr == end;
    }
    return false;
}

// Splits "key value" at the first blank.
std::pair<std::string_view, std::string_view> key_and_value(std::string_view line)
{
    // Later blanks belong to the value: "name My Part" gives "My Part". A line without a blank is
    // all key, with an empty value.
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// The error text doubles as the result: the line counts as read when it is still empty at the end.
// The caller must therefore pass in an empty error.
bool read_header_line(std::string_view key, std::string_view value, stored_part& part, std::string& error)
{
    if (key == "name") {
        part.name = std::string(value);
    } else if (key == "kind") {
        if (!parse_number(value, part.kind)) error = "kind is not a number";
    } else if (key == "unique-id") {
        part.unique_id = std::string(value);
    } else if (key == "setting") {
        if (!parse_number(value, part.setting)) error = "setting is not a 16-bit number";
    } else if (key == "size") {
        const auto [a, b] = key_and_value(value);
        if (!parse_number(a, part.a) || !parse_number(b, part.b)) error = "size is not two numbers";
    } else if (key == "details") {
        std::string_view rest = value;
        // Takes one number off the front per round: "1 0 1" leaves "0 1", then "1". When numbers
        // run out the empty text fails to parse, which reports the line as wrong.
        for (std::uint8_t& setting : part.details) {
            const auto [first, others] = key_and_value(rest);
            unsigned number = 0;
            if (!parse_number(first, number) || number > 255) {
                error = "details are not three byte values";
                break;
            }
            setting = static_cast<std::uint8_t>(number);
            rest = others;
        }
    } else if (key == "parameter") {
        // With exceptions switched off, bad JSON comes back as a discarded value, tested below.
        const nlohmann::json json = nlohmann::json::parse(value, nullptr, false);
        stored_parameter parameter;
        if (json.is_discarded()) error = "a parameter line is not JSON";
        else if (parameter_from_json(json, parameter, error)) part.parameters.push_back(std::move(parameter));
    } else {
        error = "unknown line \"" + std::string(key) + "\"";
    }
    return error.empty();
}

} // namespace

std::string section_code_text(std::uint32_t code)
{
    std::string letters;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char letter = static_cast<char>((code >> shift) & 0xFF);
        // One byte outside '0' to 'Z' turns the whole code into hexadecimal. A blank is such a
        // byte, and it would otherwise cut the section line in the wrong place: 0x32444120 is
        // written as "0x32444120".
        if (letter < '0' || letter > 'Z') {
            char hex[16];
            const auto result = std::to_chars(hex, hex + sizeof hex, code, 16);
            return "0x" + std::string(hex, result.ptr);
        }
        letters += letter;
    }
    return letters;
}

// Type 12 holds texts, the other types hold numbers. A 2 by 3 array is written as dimensions [2,
// 3] with a flat list of six values.
nlohmann::json parameter_json(const stored_parameter& parameter)
{
    nlohmann::json json = {{"name", parameter.name},
                           {"type", parameter.type},
                           {"flags", parameter.flags},
                           {"description", parameter.description}};
    if (parameter.is_array) {
        json["dimensions"] = {parameter.first_dimension, parameter.second_dimension};
        json["values"] = parameter.type == 12 ? nlohmann::json(parameter.texts) : nlohmann::json(parameter.numbers);
    } else if (parameter.type == 12) {
        json["value"] = parameter.text;
    } else {
        json["value"] = parameter.number;
    }
    return json;
}

// The result is reset only after name and type have passed, so those failures leave it as it was;
// a later failure leaves it partly filled.
bool parameter_from_json(const nlohmann::json& json, stored_parameter& parameter, std::string& error)
{
    const auto fail = [&](const char* message) {
        error = message;
        return false;
    };
    if (!json.is_object()) return fail("a parameter is not an object");
    const auto name = json.find("name");
    const auto type = json.find("type");
    if (name == json.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return fail("a parameter has no name");
    if (type == json.end() || !type->is_number_unsigned()) return fail("a parameter has no type");
    parameter = stored_parameter{};
    parameter.name = name->get<std::string>();
    parameter.type = type->get<std::uint32_t>();
    parameter.flags = json.value("flags", std::uint16_t{0});
    parameter.description = json.value("description", std::string());
    const bool is_text = parameter.type == 12;
    // The presence of "dimensions" alone selects the array form; a "value" next to it is then
    // ignored.
    if (const auto dimensions = json.find("dimensions"); dimensions != json.end()) {
        const auto values = json.find("values");
        if (!dimensions->is_array() || dimensions->size() != 2 || !(*dimensions)[0].is_number_integer() ||
            !(*dimensions)[1].is_number_integer() || values == json.end() || !values->is_array())
            return fail("an array parameter needs two dimensions and its values");
        parameter.is_array = true;
        parameter.first_dimension = (*dimensions)[0].get<std::int32_t>();
        parameter.second_dimension = (*dimensions)[1].get<std::int32_t>();
        for (const nlohmann::json& value : *values) {
            if (is_text ? !value.is_string() : !value.is_number()) return fail("an array value has the wrong type");
            if (is_text) parameter.texts.push_back(value.get<std::string>());
            else parameter.numbers.push_back(value.get<double>());
        }
        return true;
    }
    const auto value = json.find("value");
    if (value == json.end() || (is_text ? !value->is_string() : !value->is_number()))
        return fail("a parameter value has the wrong type");
    if (is_text) parameter.text = value->get<std::string>();
    else parameter.number = value->get<double>();
    return true;
}

std::string libpart_file_text(const stored_part& part)
{
    std::string text(file_magic);
    text += "\nname " + part.name;
    text += "\nkind " + std::to_string(part.kind);
    text += "\nunique-id " + part.unique_id;
    text += "\nsetting " + std::to_string(part.setting);
    text += "\nsize " + number_text(part.a) + ' ' + number_text(part.b);
    text += "\ndetails " + std::to_string(part.details[0]) + ' ' + std::to_string(part.details[1]) + ' ' +
            std::to_string(part.details[2]);
    // A dump without indentation escapes line ends inside texts, so a parameter stays on one line
    // as the reader requires. Invalid UTF-8 is replaced, where the default handler would throw.
    for (const stored_parameter& parameter : part.parameters)
        text += "\nparameter " + parameter_json(parameter).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (const stored_section& section : part.sections) {
        // The count is in bytes and the content follows unescaped, so it may hold line ends of its
        // own.
        text += "\nsection " + section_code_text(section.code) + ' ' + std::to_string(section.content.size()) + '\n';
        text += section.content;
    }
    text += '\n';
    return text;
}

// The position "at" is shared: next_line moves it past a header line, and the section branch moves
// it past the raw content.
bool read_libpart_file_text(std::string_view text, stored_part& part, std::string& error)
{
    part = stored_part{};
    std::size_t at = 0;
    const auto next_line = [&](std::string_view& line) {
        if (at >= text.size()) return false;
        const std::size_t end = text.find('\n', at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        line = text.substr(at, stop - at);
        // Accepts files with CR LF line ends in the header; section content is copied with its
        // bytes unchanged.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end == std::string_view::npos ? text.size() : end + 1;
        return true;
    };
    std::string_view line;
    if (!next_line(line) || line != file_magic) {
        error = "not a library part file";
        return false;
    }
    while (next_line(line)) {
        // The line end written after a section's content shows up here as an empty line.
        if (line.empty()) continue;
        const auto [key, value] = key_and_value(line);
        if (key != "section") {
            if (!part.sections.empty()) {
                error = "a header line after the sections";
                return false;
            }
            if (!read_header_line(key, value, part, error)) return false;
            continue;
        }
        const auto [codeText, sizeText] = key_and_value(value);
        stored_section section;
        std::size_t size = 0;
        if (!parse_section_code(codeText, section.code) || !parse_number(sizeText, size)) {
            error = "a section line is not \"section CODE BYTES\"";
            return false;
        }
        // Compares with what is left instead of adding to the position, since a huge size could
        // wrap the sum round. With 40 bytes left, a size of 100 is refused.
        if (size > text.size() - at) {
            error = "section " + std::string(codeText) + " is longer than the file";
            return false;
        }
        // Copying by count keeps a script line that begins with "section" from being taken for a
        // new section.
        section.content = std::string(text.substr(at, size));
        at += size;
        part.sections.push_back(std::move(section));
    }
    if (part.name.empty()) {
        error = "the part has no name";
        return false;
    }
    return true;
}

namespace {
// Ends with its own line end, so the JSON starts right behind the marker.
constexpr std::string_view parameter_data_magic = "QUORVIK PARAMETER DATA 1\n";
}

std::string parameter_data_text(const parameter_data& data)
{
    nlohmann::json parameters = nlohmann::json::array();
    for (const stored_parameter& parameter : data.parameters) parameters.push_back(parameter_json(parameter));
    const nlohmann::json json = {{"a", data.a}, {"b", data.b}, {"details", data.details}, {"parameters", parameters}};
    return std::string(parameter_data_magic) + json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Fills a local copy and moves it out at the end, so data is unchanged on any false return.
bool read_parameter_data(std::string_view text, parameter_data& data)
{
    if (text.substr(0, parameter_data_magic.size()) != parameter_data_magic) return false;
    const nlohmann::json json = nlohmann::json::parse(text.substr(parameter_data_magic.size()), nullptr, false);
    // A failed parse is not an object and stops at the first test. Each key is confirmed before it
    // is indexed, because indexing a constant object by a missing key is undefined in this
    // library.
    if (!json.is_object() || !json.contains("a") || !json["a"].is_number() || !json.contains("b") ||
        !json["b"].is_number() || !json.contains("details") || !json["details"].is_array() ||
        json["details"].size() != 3 || !json.contains("parameters") || !json["parameters"].is_array())
        return false;
    parameter_data read;
    read.a = json["a"].get<double>();
    read.b = json["b"].get<double>();
    for (std::size_t k = 0; k < 3; ++k) {
        if (!json["details"][k].is_number_unsigned() || json["details"][k].get<unsigned>() > 255) return false;
        read.details[k] = json["details"][k].get<std::uint8_t>();
    }
    std::string error;
    for (const nlohmann::json& item : json["parameters"]) {
        stored_parameter parameter;
        if (!parameter_from_json(item, parameter, error)) return false;
        read.parameters.push_back(std::move(parameter));
    }
    data = std::move(read);
    return true;
}
