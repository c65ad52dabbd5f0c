// The host functions whose records are the same in every host version, and
// the frame that every host function runs in.
#pragma once

#include "session.hpp"

#include <cstdint>
#include <iostream>
#include <new>
#include <optional>
#include <string>

namespace QZ { class UniString; }

namespace host_slots {

host_error menu_register(std::int16_t menu_id, std::int16_t prompt_id, std::int32_t value, std::int32_t flags);
host_error menu_handler_install(void* token, std::int16_t menu_id, MenuCommandHandler_fn handler);
host_error report_write(void* token, std::int32_t flag, const QZ::UniString* format, ...);
host_error call_undoable_command(void* token, const QZ::UniString* title, host_undoable_body_fn body, void* context);

// "0x81060001": an error code as the host's tables write it.
std::string code_text(host_error code);
// The UTF-8 form of a host text; empty for null.
std::string utf8_of(const QZ::UniString* text);
// Item `index` (from 1) of a string list of the plug-in's resource module.
std::optional<std::string> module_string(QH::Module module, std::int32_t list_id, std::int32_t index);

// Runs the body of a host function: the fault plan answers first, then the
// token is checked (when the function takes one), and nothing the body throws
// leaves the host.
template <class Body>
host_error serve(host_slot slot, const void* token, bool takes_token, Body&& body) noexcept
{
    HostSession* session = active_session();
    if (session == nullptr) return APIERR_NOTINIT;
    try {
        if (const std::optional<host_error> injected = session->faults().slot_answer(slot)) return *injected;
        if (takes_token && !session->token_accepted(token)) {
            std::cerr << "strucora-sim: " << slot_name(slot) << " was called with a token the host did not hand out\n";
            return APIERR_BADPARS;
        }
        return body(*session);
    } catch (const std::bad_alloc&) {
        return APIERR_MEMFULL;
    } catch (...) {
        return APIERR_GENERAL;
    }
}

} // namespace host_slots
