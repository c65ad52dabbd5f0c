// Fault injection: host slots and environment requests that answer a given
// error code from their N-th call on.
#pragma once

#include "host/function_table.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The slot of that name (the enumerator's name, e.g. "menu_register").
std::optional<host_slot> slot_by_name(std::string_view name);
std::string_view slot_name(host_slot slot);

class FaultPlan {
public:
    // "NAME=CODE[@N]": the slot answers CODE from its N-th call (default 1) on,
    // without doing anything else. False with a message when not understood.
    bool add_slot_rule(std::string_view rule, std::string& error);
    // "ABCD=CODE[@N]" or "0x47535046=CODE[@N]": the same for one request code.
    bool add_request_rule(std::string_view rule, std::string& error);

    // Counts a call; the code to answer instead of serving it, if any.
    std::optional<host_error> slot_answer(host_slot slot);
    std::optional<host_error> request_answer(std::uint32_t code);

private:
    struct counted_rule {
        host_error code = 0;
        std::uint64_t from_call = 1;
        std::uint64_t calls = 0;
    };
    static std::optional<host_error> count(counted_rule& rule);

    std::map<host_slot, counted_rule> slots_;
    std::map<std::uint32_t, counted_rule> requests_;
};
