/*
 * Turns the argument list into sim_options in one pass from left to right, then checks the
 * combinations that only the whole line can show. Two lambdas share the position with the loop:
 * one steps onto an option's value, the other adds number parsing and a range check to that. The
 * first argument that does not fit ends the pass with a message, and the options keep what was set
 * up to then, so they count only after a true answer.
 */
#include "command_line.hpp"

#include "sim/control.hpp"

#include <charconv>

const char* const sim_usage =
    "usage: strucora-sim [--help] [--host 24|25|26] [--plugin DIR] [--workspace DIR] [--language NOR|ENG]\n"
    "                    [--answers FILE | --interactive] [--fail-slot NAME=CODE[@N]]\n"
    "                    [--fail-request CODE=CODE[@N]] [--fail-memory N] [--utf8-invalid] [--clock SECONDS]\n"
    "                    [--stop-unpack-after N] <command>...\n"
    "  menu ID   pick the menu item with that string-list id\n"
    "  demo      the embedded default run in a fresh project\n";

bool parse_unsigned(std::string_view text, std::uint64_t limit, std::uint64_t& value)
{
    int base = 10;
    // The prefix counts only when something follows it. "0x1F" gives 31, while "0x" alone is read
    // as decimal and fails at the x. A leading zero does not mean octal, so "010" is 10.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    std::uint64_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    // from_chars stops at the first character it cannot use, so the end must be compared as well:
    // "12a" parses as 12 but is refused. A number too large for 64 bits is reported through ec.
    // The output is written only after all three tests.
    if (ec != std::errc() || end != text.data() + text.size() || parsed > limit) return false;
    value = parsed;
    return true;
}

namespace {

// A language code as the host names it: two to four ASCII capitals.
bool is_language_code(std::string_view code)
{
    if (code.size() < 2 || code.size() > 4) return false;
    for (const char c : code)
        if (c < 'A' || c > 'Z') return false;
    return true;
}

} // namespace

bool parse_command_line(std::span<const std::string_view> args, sim_options& options, std::string& error)
{
    std::size_t i = 0;
    // The value of the option at args[i]; false when it is missing.
    auto value_of = [&](std::string_view& value) {
        if (i + 1 >= args.size()) {
            error = std::string(args[i]) + " needs a value";
            return false;
        }
        // Moves the shared position onto the value, so that the loop's own step then lands on the
        // argument after it.
        value = args[++i];
        return true;
    };
    // The number value of the option at args[i], from `least` to `most`;
    // false when it is missing or out of range (`what` names the range).
    auto number_of = [&](std::uint64_t least, std::uint64_t most, std::string_view what, std::uint64_t& number) {
        // The option's name is kept before value_of moves the position, because the message below
        // needs it.
        const std::string_view option = args[i];
        std::string_view value;
        if (!value_of(value)) return false;
        if (!parse_unsigned(value, most, number) || number < least) {
            error = std::string(option) + " takes " + std::string(what) + ", not " + std::string(value);
            return false;
        }
        return true;
    };
    bool saw_answers = false;
    for (; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        std::string_view value;
        std::uint64_t number = 0;
        // Help ends the pass at once with success. Later arguments are not read and the command
        // checks are skipped, so the caller must look at help before anything else in the options.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        } else if (arg == "--host") {
            if (!value_of(value)) return false;
            if (value != "24" && value != "25" && value != "26") {
                error = "--host takes 24, 25 or 26, not " + std::string(value);
                return false;
            }
            // Works only because the three allowed texts were checked above: for "25" the second
            // digit gives 5, and 5 + 20 is 25.
            options.host = value[1] - '0' + 20;
        } else if (arg == "--plugin") {
            if (!value_of(value)) return false;
            options.plugin_dir = sim::paths::from_utf8(value);
        } else if (arg == "--workspace") {
            if (!value_of(value)) return false;
            options.workspace = sim::paths::from_utf8(value);
        } else if (arg == "--language") {
            if (!value_of(value)) return false;
            if (!is_language_code(value)) {
                error = "--language takes a language code such as NOR or ENG, not " + std::string(value);
                return false;
            }
            options.language = std::string(value);
        } else if (arg == "--answers") {
            if (!value_of(value)) return false;
            options.answers = sim::paths::from_utf8(value);
            // Remembers that the option was given. The path alone cannot tell, since an empty
            // value looks the same as no option.
            saw_answers = true;
        } else if (arg == "--interactive") {
            options.interactive = true;
        } else if (arg == "--fail-slot") {
            if (!value_of(value)) return false;
            options.fail_slots.emplace_back(value);
        } else if (arg == "--fail-request") {
            if (!value_of(value)) return false;
            options.fail_requests.emplace_back(value);
        } else if (arg == "--fail-memory") {
            // The range starts at 1 because 0 in the options already means that no request fails.
            if (!number_of(1, SIZE_MAX, "a request number from 1", number)) return false;
            options.fail_memory = static_cast<std::size_t>(number);
        } else if (arg == "--utf8-invalid") {
            options.utf8_invalid = true;
        } else if (arg == "--clock") {
            if (!number_of(0, INT64_MAX, "a time in seconds from 0", number)) return false;
            options.clock = static_cast<std::int64_t>(number);
        } else if (arg == "--stop-unpack-after") {
            if (!number_of(1, SIZE_MAX, "a number of files from 1", number)) return false;
            options.stop_unpack_after = static_cast<std::size_t>(number);
        } else if (arg == "menu") {
            if (!number_of(0, UINT16_MAX, "a string-list id from 0 to 65535", number)) return false;
            // The command may be repeated, and the picks keep the order of the command line.
            options.menu_picks.push_back(static_cast<std::uint16_t>(number));
        } else if (arg == "demo") {
            options.demo = true;
        } else {
            error = "unknown argument " + std::string(arg);
            return false;
        }
    }
    // These checks wait until the loop is done, so the order of the options does not matter.
    if (saw_answers && options.interactive) {
        error = "--answers and --interactive exclude each other";
        return false;
    }
    if (options.demo && (!options.menu_picks.empty() || saw_answers || options.interactive)) {
        error = "demo runs alone, with its own answers";
        return false;
    }
    if (!options.demo && options.menu_picks.empty()) {
        error = "no command given";
        return false;
    }
    return true;
}
