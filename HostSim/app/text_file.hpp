// Whole files of text and JSON that the stand-in host reads (answers,
// host.json, project.json) and writes (project.json, library parts).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

// False with a message when the file cannot be read.
bool read_text_file(const std::filesystem::path& file, std::string& text, std::string& error);
// False with a message when the file cannot be read or is not JSON.
bool read_json_file(const std::filesystem::path& file, nlohmann::json& value, std::string& error);
// Writes the text to "<file>.new", closes it, checks that every byte went
// out, then renames it over the file: a write that fails (a full disk) leaves
// the old file as it was and no cut one. False with a message on failure.
bool write_text_file_replacing(const std::filesystem::path& file, std::string_view text, std::string& error);
// The same for a file that `write` streams out piece by piece.
bool write_file_replacing(const std::filesystem::path& file, const std::function<void(std::ostream&)>& write,
                          std::string& error);
