// A host function table for unit tests of the plug-in's code: it records what
// the plug-in asks and answers as a test sets it up.
#pragma once

#include "function_table.hpp"
#include "records.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fake_host {

struct menu_registration {
    std::int16_t menu_id;
    std::int16_t prompt_id;
    std::int32_t value;
    std::int32_t flags;
};

struct state {
    std::vector<menu_registration> menus;
    std::map<std::int16_t, MenuCommandHandler_fn> handlers;
    std::vector<std::string> reports;
    std::string language = "ENG";
    host_error application_info_error = NoError;
    // Per slot: the call number (from 1) from which the slot answers `code`.
    struct failure {
        int from_call;
        host_error code;
    };
    std::map<host_slot, failure> failures;
    std::map<host_slot, int> calls;
    void* token_seen = nullptr;

    // The project's location as 'GGEO'/'SGEO' (host 25, 26) or 'GPLA'/'CPLA'
    // (host 24) see it; a get answers location_get_error when it is set.
#if QUORVIK_HOST_VERSION >= 25
    host_geolocation_record geolocation{};
#else
    host_project_location_record project_location{};
#endif
    host_error location_get_error = NoError;
    int location_gets = 0;
    int location_sets = 0;

    // The 'SUCC' requests that made dialog items attribute choosers, in order.
    std::vector<host_attribute_control_record> attribute_controls;
};

state& host();
// Clears the recorded state and answers a table filled with the fake's slots.
const void* reset_table();
// Fails a slot from its n-th call on.
void fail_slot(host_slot slot, int from_call, host_error code);

// Calls the handler installed for an id with a params record of this build.
host_error pick(std::uint16_t menu_id);

} // namespace fake_host
