// project.json's layout: the pretty form of the JSON library (two spaces a
// level, ": " after keys, one value a line), made from the library's compact
// text of a value. The two forms differ only in white space, so a value
// written either way gives the same bytes.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

// The compact text of a value, bytes that are not UTF-8 replaced as in the
// rest of project.json.
std::string compact_json(const nlohmann::json& value);

// Appends the compact JSON text as the pretty form of a value that stands at
// `indent` spaces (its first line is not indented, its closing bracket is).
void append_pretty_json(std::string& out, std::string_view compact, std::size_t indent);
