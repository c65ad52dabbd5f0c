// Host settings of a workspace ("host.json", optional): the host language, the
// project's starting libraries, storeys, location and attributes, and the test
// knobs (the same rules as the command line's fault options).
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct host_settings {
    std::string language;                 // empty: not given
    nlohmann::json libraries;             // null when not given
    nlohmann::json storeys;
    nlohmann::json location;
    nlohmann::json attributes;
    std::vector<std::string> fail_slots;  // "fail_slot": ["menu_register=0x81060001@3"]
    std::vector<std::string> fail_requests;
    std::vector<std::string> fail_deletes;   // "fail_delete": ["Bergen"]: that folder's next deletion fails
    std::size_t fail_memory = 0;
    bool utf8_invalid = false;
};

// A missing file gives the defaults. False with a message when the file is
// there but is not a JSON object of the expected shape.
bool read_host_settings(const std::filesystem::path& file, host_settings& settings, std::string& error);
