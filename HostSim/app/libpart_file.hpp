// The stand-in host's library-part file: a readable text of our own, also the
// format of the objects shipped in QuorvikLib/. A file is
//
//   QUORVIK LIBRARY PART 1
//   name Quorvik_Geocoordinate
//   kind 4
//   unique-id {…}
//   setting 256
//   size 1.0 1.0
//   details 1 0 1
//   parameter {"name": "bGeodeticData", "type": 13, "flags": 1, "description": "…", "value": 0}
//   section 2DSC 23
//   <23 bytes of script>
//
// Header lines come first, one key and its value each; a parameter line holds
// one JSON object (single values under "value", arrays under "dimensions" and
// "values"); a section line gives its code and the number of bytes that follow
// it, then a line end.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct stored_parameter {
    std::string name;
    std::uint32_t type = 0;
    std::uint16_t flags = 0;
    bool is_array = false;
    std::int32_t first_dimension = 0;
    std::int32_t second_dimension = 0;
    std::string description;
    double number = 0.0;               // a single value of a type other than text
    std::string text;                  // a single text
    std::vector<double> numbers;       // an array of numbers, row by row
    std::vector<std::string> texts;    // an array of texts
    friend bool operator==(const stored_parameter&, const stored_parameter&) = default;
};

struct stored_section {
    std::uint32_t code = 0;
    std::string content;
};

struct stored_part {
    std::string name;
    std::uint32_t kind = 4;
    std::string unique_id;
    std::uint16_t setting = 0;
    double a = 0.0;                    // default size
    double b = 0.0;
    std::array<std::uint8_t, 3> details{};
    std::vector<stored_parameter> parameters;
    std::vector<stored_section> sections;
};

// "1DSC" for 0x31445343; the code in hexadecimal when it is not four letters.
std::string section_code_text(std::uint32_t code);

nlohmann::json parameter_json(const stored_parameter& parameter);
// False with a message when the object is not a parameter of this format.
bool parameter_from_json(const nlohmann::json& json, stored_parameter& parameter, std::string& error);

std::string libpart_file_text(const stored_part& part);
// Untrusted text: false with a message when it is not a whole part file.
bool read_libpart_file_text(std::string_view text, stored_part& part, std::string& error);

// The parameter data that the host makes of a parameter list
// (host_libpart_params_build) and adds to a part as its 'PARD' section: a text
// of our own in a handle, the part's default size, its details and its
// parameters.
struct parameter_data {
    double a = 0.0;
    double b = 0.0;
    std::array<std::uint8_t, 3> details{};
    std::vector<stored_parameter> parameters;
};
std::string parameter_data_text(const parameter_data& data);
// Untrusted bytes: false when they are not parameter data of this format.
bool read_parameter_data(std::string_view text, parameter_data& data);
