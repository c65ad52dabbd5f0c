/*
 * Opens a host script section, sends lines through libpart_creator and ends the section, handing
 * the host's answers for opening and ending to note_answer.
 */
#include "generation/script_section.hpp"

#include "generation/libpart_creator.hpp"
#include "support/host_calls.hpp"

void open_script_section(std::uint32_t code)
{
    host_libpart_section_header header{};
    header.code = code;
    libpart_creator::note_answer(host_libpart_section_new(&header), "a section open");
}

void close_script_section() { libpart_creator::note_answer(host_libpart_section_end(), "a section end"); }

void write_script_lines(std::span<const std::string_view> lines)
{
    for (const std::string_view line : lines) libpart_creator::write_script_line(line);
}

void write_script_format(std::string_view format, std::initializer_list<script_arg> args)
{
    // The formatter adds no terminator, so count marks the line's end; text past 1024 characters
    // is cut.
    char line[1024];
    const std::size_t count = format_script_text(line, format, args);
    libpart_creator::write_script_line({line, count});
}
