// What the script writers share: opening and closing a script section of the
// part being made, writing fixed lines from a table, and formatted lines.
#pragma once

#include "generation/script_format.hpp"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

// "! " and 78 hyphens: the rule above and below a heading of a script.
inline constexpr std::string_view script_rule_line =
    "! ------------------------------------------------------------------------------";

// Opens the section of that code in the part the host holds open; a refused
// open or end is kept for the part's report (libpart_creator::note_answer).
void open_script_section(std::uint32_t code);
void close_script_section();

// Each text one line, in order.
void write_script_lines(std::span<const std::string_view> lines);
// One line formatted from `format` (see format_script_text).
void write_script_format(std::string_view format, std::initializer_list<script_arg> args);
