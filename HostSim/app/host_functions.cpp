// The host functions that read or write records of the host version being
// compiled, the function table of that version, and the run of the entry
// points. Compiled once per host version (see CMakeLists.txt).
#include "versioned_slots.hpp"

#include "location_requests.hpp"
#include "host_versions.hpp"
#include "sim/control.hpp"

#include <string>
#include <vector>

namespace QUORVIK_SIM_VERSION_NS {
namespace {

// 'APPL': the application information with the host's language code.
host_error application_info(const HostSession& session, void* first)
{
    if (first == nullptr) return APIERR_BADPARS;
    auto* info = static_cast<host_application_info*>(first);
    info->server_kind = 1;
    info->build_number = static_cast<std::int32_t>(host_build::host_version_number);
    info->language = QZ::UniString(session.language(), CC_UTF8);
    return NoError;
}

// 'SUCC': the dialog item becomes an attribute chooser of the given kind.
host_error setup_attribute_control(HostSession& session, const void* first)
{
    if (first == nullptr) return APIERR_BADPARS;
    const auto* control = static_cast<const host_attribute_control_record*>(first);
    session.attribute_controls.push_back(attribute_control{control->kind, control->dialog_id, control->item});
    return NoError;
}

host_error env_request(void* token, std::uint32_t code, void* first, void* second, void* third)
{
    return host_slots::serve(host_slot::env_request, token, true, [&](HostSession& session) {
        if (const std::optional<host_error> injected = session.faults().request_answer(code)) return *injected;
        if (const std::optional<host_error> answer = location_request(session, code, first)) return *answer;
        switch (code) {
        case host_request::ApplicationInfo:
            return application_info(session, first);
        case host_request::SetupAttributeControl:
            return setup_attribute_control(session, first);
        default:
            if (const std::optional<host_error> answer = project_request(session, code, first, second, third))
                return *answer;
            return APIERR_NOTSUPPORTED;
        }
    });
}

} // namespace

// The table of this version: every slot the host serves, the rest empty.
std::vector<void*> function_table()
{
    std::vector<void*> table(host_build::function_table_entries, nullptr);
    put<host_slot::menu_register>(table, &host_slots::menu_register);
    put<host_slot::menu_handler_install>(table, &host_slots::menu_handler_install);
    put<host_slot::report_write>(table, &host_slots::report_write);
    put<host_slot::env_request>(table, &env_request);
    put<host_slot::call_undoable_command>(table, &host_slots::call_undoable_command);
    put_element_slots(table);
    put_libpart_slots(table);
    put_attribute_slots(table);
    put_geometry_slots(table);
    return table;
}

plugin_run_outcome run_plugin(HostSession& session, const PluginModule& module, std::span<const std::uint16_t> picks)
{
    const std::vector<void*> table = function_table();
    const host_export_record& entries = module.exports();
    const host_error table_answer = module.set_imported()(table.data());
    if (table_answer != NoError)
        return {false, "plug-in " + sim::paths::utf8(module.file()) + " refused the function table: " +
                           host_slots::code_text(table_answer)};

    session.resource_module = module.resource_module();
    {
        host_env_record environment{};
        const std::int32_t answer = entries.check_environment(reinterpret_cast<::host_env_record*>(&environment));
        session.entry_answers.push_back({"check_environment", answer});
        session.environment_name = host_slots::utf8_of(&environment.name);
        session.environment_description = host_slots::utf8_of(&environment.description);
    }
    // A failed registration or initialisation is the plug-in's answer; the host
    // keeps what was registered or installed before it and goes on.
    session.entry_answers.push_back({"register_interface", entries.register_interface()});
    session.mark_initialized();
    session.entry_answers.push_back({"initialize", entries.initialize(session.token())});

    plugin_run_outcome outcome;
    for (const std::uint16_t pick : picks) {
        const MenuCommandHandler_fn handler = session.handler_for(pick);
        if (handler == nullptr) {
            outcome = {false, "menu " + std::to_string(pick) +
                                  " cannot be picked: the menu is not registered or has no menu handler"};
            break;
        }
        host_menu_params params{};
        params.menu_id = pick;
        const host_error answer = handler(reinterpret_cast<const ::host_menu_params*>(&params));
        session.entry_answers.push_back({"menu " + std::to_string(pick), answer});
    }
    session.entry_answers.push_back({"free_data", entries.free_data()});
    return outcome;
}

} // namespace QUORVIK_SIM_VERSION_NS
