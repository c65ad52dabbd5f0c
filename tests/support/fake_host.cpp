#include "fake_host.hpp"

#include "host_version.hpp"
#include "uni_string.hpp"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace fake_host {

namespace {

bool failing(host_slot slot, host_error& code)
{
    const int call = ++host().calls[slot];
    const auto rule = host().failures.find(slot);
    if (rule == host().failures.end() || call < rule->second.from_call) return false;
    code = rule->second.code;
    return true;
}

host_error menu_register(std::int16_t menu, std::int16_t prompt, std::int32_t value, std::int32_t flags)
{
    if (host_error code = 0; failing(host_slot::menu_register, code)) return code;
    host().menus.push_back({menu, prompt, value, flags});
    return NoError;
}

host_error handler_install(void* token, std::int16_t menu, MenuCommandHandler_fn handler)
{
    host().token_seen = token;
    if (host_error code = 0; failing(host_slot::menu_handler_install, code)) return code;
    host().handlers[menu] = handler;
    return NoError;
}

host_error report_write(void*, std::int32_t, const QZ::UniString* format, ...)
{
    char text[8192] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format->ToCStr(CC_UTF8).c_str(), args);
    va_end(args);
    host().reports.emplace_back(text);
    return NoError;
}

host_error env_request(void*, std::uint32_t code, void* first, void*)
{
    if (host_error error = 0; failing(host_slot::env_request, error)) return error;
    if (code == host_request::ApplicationInfo) {
        if (host().application_info_error != NoError) return host().application_info_error;
        static_cast<host_application_info*>(first)->language = QZ::UniString(host().language.c_str(), CC_UTF8);
        return NoError;
    }
#if QUORVIK_HOST_VERSION >= 25
    using location_record = host_geolocation_record;
    constexpr std::uint32_t get_code = host_request::GetGeoLocation;
    constexpr std::uint32_t set_code = host_request::SetGeoLocation;
    location_record& location = host().geolocation;
#else
    using location_record = host_project_location_record;
    constexpr std::uint32_t get_code = host_request::GetProjectLocation;
    constexpr std::uint32_t set_code = host_request::SetProjectLocation;
    location_record& location = host().project_location;
#endif
    if (code == get_code) {
        ++host().location_gets;
        if (host().location_get_error != NoError) return host().location_get_error;
        *static_cast<location_record*>(first) = location;
        return NoError;
    }
    if (code == set_code) {
        ++host().location_sets;
        location = *static_cast<const location_record*>(first);
        return NoError;
    }
    if (code == host_request::SetupAttributeControl) {
        host().attribute_controls.push_back(*static_cast<const host_attribute_control_record*>(first));
        return NoError;
    }
    return APIERR_NOTSUPPORTED;
}

} // namespace

state& host()
{
    static state s;
    return s;
}

const void* reset_table()
{
    host() = state{};
    static std::array<void*, host_build::function_table_entries> table{};
    table.fill(nullptr);
    table[std::size_t(host_slot::menu_register)] = reinterpret_cast<void*>(&menu_register);
    table[std::size_t(host_slot::menu_handler_install)] = reinterpret_cast<void*>(&handler_install);
    table[std::size_t(host_slot::report_write)] = reinterpret_cast<void*>(&report_write);
    table[std::size_t(host_slot::env_request)] = reinterpret_cast<void*>(&env_request);
    return table.data();
}

void fail_slot(host_slot slot, int from_call, host_error code) { host().failures[slot] = {from_call, code}; }

host_error pick(std::uint16_t menu_id)
{
    host_menu_params params{};
    params.menu_id = menu_id;
    const auto handler = host().handlers.begin();
    return handler == host().handlers.end() ? APIERR_GENERAL : handler->second(&params);
}

} // namespace fake_host
