// Whole files of text and JSON that the stand-in host reads (answers,
// host.json, project.json).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

// False with a message when the file cannot be read.
bool read_text_file(const std::filesystem::path& file, std::string& text, std::string& error);
// False with a message when the file cannot be read or is not JSON.
bool read_json_file(const std::filesystem::path& file, nlohmann::json& value, std::string& error);
