/*
 * Turns rule texts into counted rules and answers calls from them. parse_rule splits a text into
 * key, code and first call; the two add functions then resolve the key to a slot or a request code
 * and store the rule in the matching map. At run time slot_answer and request_answer look the rule
 * up and pass it to count. Asking is what advances the counter, so a caller must ask exactly once
 * per call, as serve does for the slots.
 */
#include "faults.hpp"

#include "command_line.hpp"

#include <array>
#include <utility>

namespace {

struct named_slot {
    std::string_view name;
    host_slot slot;
};

// Read in both directions, by slot_by_name and slot_name. A slot that is not listed cannot be
// given a rule, and messages show it as "unknown slot".
constexpr std::array slot_names{
    named_slot{"menu_register", host_slot::menu_register},
    named_slot{"menu_handler_install", host_slot::menu_handler_install},
    named_slot{"report_write", host_slot::report_write},
    named_slot{"env_request", host_slot::env_request},
    named_slot{"call_undoable_command", host_slot::call_undoable_command},
    named_slot{"element_defaults_get", host_slot::element_defaults_get},
    named_slot{"element_create", host_slot::element_create},
    named_slot{"element_memo_dispose", host_slot::element_memo_dispose},
    named_slot{"libpart_create", host_slot::libpart_create},
    named_slot{"libpart_section_new", host_slot::libpart_section_new},
    named_slot{"libpart_section_write", host_slot::libpart_section_write},
    named_slot{"libpart_section_end", host_slot::libpart_section_end},
    named_slot{"libpart_section_add", host_slot::libpart_section_add},
    named_slot{"libpart_params_build", host_slot::libpart_params_build},
    named_slot{"libpart_params_get", host_slot::libpart_params_get},
    named_slot{"libpart_details_set", host_slot::libpart_details_set},
    named_slot{"libpart_save", host_slot::libpart_save},
    named_slot{"libpart_search", host_slot::libpart_search},
    named_slot{"libpart_register", host_slot::libpart_register},
    named_slot{"attribute_get", host_slot::attribute_get},
    named_slot{"attribute_search", host_slot::attribute_search},
    named_slot{"attribute_create", host_slot::attribute_create},
    named_slot{"attribute_defs_dispose", host_slot::attribute_defs_dispose},
};

struct parsed_rule {
    // A view into the rule's text, valid just as long as that text.
    std::string_view key;
    host_error code = 0;
    std::uint64_t from_call = 1;
};

// "KEY=CODE[@N]"; the code is a 32-bit number (0x81060001 or decimal).
bool parse_rule(std::string_view rule, parsed_rule& parsed, std::string& error)
{
    const std::size_t equals = rule.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        error = "fault rule " + std::string(rule) + " is not NAME=CODE[@N]";
        return false;
    }
    parsed.key = rule.substr(0, equals);
    std::string_view code = rule.substr(equals + 1);
    // In "menu_register=0x81060001@3" the part from '@' is cut off, leaving 0x81060001 as the code
    // and 3 as the first call. Without an '@', from_call keeps its default of 1.
    const std::size_t at = code.find('@');
    if (at != std::string_view::npos) {
        if (!parse_unsigned(code.substr(at + 1), UINT64_MAX, parsed.from_call) || parsed.from_call == 0) {
            error = "fault rule " + std::string(rule) + ": the call number counts from 1";
            return false;
        }
        code = code.substr(0, at);
    }
    std::uint64_t bits = 0;
    if (!parse_unsigned(code, UINT32_MAX, bits)) {
        error = "fault rule " + std::string(rule) + ": the code is not a 32-bit number";
        return false;
    }
    parsed.code = host_code(static_cast<std::uint32_t>(bits));
    return true;
}

} // namespace

std::optional<host_slot> slot_by_name(std::string_view name)
{
    for (const named_slot& entry : slot_names)
        if (entry.name == name) return entry.slot;
    return std::nullopt;
}

std::string_view slot_name(host_slot slot)
{
    for (const named_slot& entry : slot_names)
        if (entry.slot == slot) return entry.name;
    return "unknown slot";
}

bool FaultPlan::add_slot_rule(std::string_view rule, std::string& error)
{
    parsed_rule parsed;
    if (!parse_rule(rule, parsed, error)) return false;
    const std::optional<host_slot> slot = slot_by_name(parsed.key);
    if (!slot) {
        error = "fault rule " + std::string(rule) + ": no slot is named " + std::string(parsed.key);
        return false;
    }
    // A second rule for the same slot replaces the first and starts counting from 0 again.
    slots_[*slot] = counted_rule{parsed.code, parsed.from_call, 0};
    return true;
}

bool FaultPlan::add_request_rule(std::string_view rule, std::string& error)
{
    parsed_rule parsed;
    if (!parse_rule(rule, parsed, error)) return false;
    std::uint32_t request = 0;
    std::uint64_t number = 0;
    // Four characters that do not parse as a number are taken as letters. A key such as "0x12" is
    // also four long but does parse, so it falls to the next branch; "1234" parses but lacks the
    // 0x and is refused.
    if (parsed.key.size() == 4 && !parse_unsigned(parsed.key, UINT32_MAX, number)) {
        // The first letter ends up in the highest byte: "ABCD" gives 0x41424344. The cast keeps a
        // negative char from setting the bits above its own byte.
        for (const char c : parsed.key) request = (request << 8) | static_cast<std::uint8_t>(c);
    } else if (parsed.key.size() > 2 && parsed.key.substr(0, 2) == "0x" && parse_unsigned(parsed.key, UINT32_MAX, number)) {
        request = static_cast<std::uint32_t>(number);
    } else {
        error = "fault rule " + std::string(rule) + ": the request is four letters or a 0x number";
        return false;
    }
    requests_[request] = counted_rule{parsed.code, parsed.from_call, 0};
    return true;
}

std::optional<host_error> FaultPlan::count(counted_rule& rule)
{
    // Stops at the maximum, since wrapping to 0 would switch the rule off again.
    if (rule.calls < UINT64_MAX) ++rule.calls;
    // With from_call 3 the first two calls are served normally; the third and those after it get
    // the code.
    if (rule.calls >= rule.from_call) return rule.code;
    return std::nullopt;
}

std::optional<host_error> FaultPlan::slot_answer(host_slot slot)
{
    const auto found = slots_.find(slot);
    // count takes the stored rule by reference, so the tally stays in the map. Slots without a
    // rule are not counted.
    return found == slots_.end() ? std::nullopt : count(found->second);
}

// Request rules keep their own tallies, apart from a rule on the env_request slot.
std::optional<host_error> FaultPlan::request_answer(std::uint32_t code)
{
    const auto found = requests_.find(code);
    return found == requests_.end() ? std::nullopt : count(found->second);
}
