// The command line of strucora-sim: options and the commands to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sim_options {
    int host = 26;
    std::filesystem::path plugin_dir;             // empty: the delivery folder of the host's build
    std::filesystem::path workspace = "workspace";
    std::string language;                         // empty: host.json, else the build's language
    std::filesystem::path answers;                // empty: no answers file
    bool interactive = false;
    std::vector<std::string> fail_slots;          // NAME=CODE[@N]
    std::vector<std::string> fail_requests;       // CODE4=CODE[@N]
    std::size_t fail_memory = 0;                  // 0: no failing request
    bool utf8_invalid = false;
    std::optional<std::int64_t> clock;            // --clock: the calendar time held still, in seconds
    std::size_t stop_unpack_after = 0;            // --stop-unpack-after: the process ends after N unpacked files
    bool demo = false;
    bool help = false;                            // --help: print the usage, run nothing
    std::vector<std::uint16_t> menu_picks;        // in the order given
};

// Reads the arguments (without the program name). Answers false with a message
// when they are not understood; nothing of them is checked against the disk.
bool parse_command_line(std::span<const std::string_view> args, sim_options& options, std::string& error);

extern const char* const sim_usage;

// A whole number in decimal or 0x hexadecimal, without sign; false when the
// text is not exactly such a number or exceeds `limit`.
bool parse_unsigned(std::string_view text, std::uint64_t limit, std::uint64_t& value);
