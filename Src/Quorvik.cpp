// Exports, entry points, menu registration and the dispatch of menu picks.
#include "Quorvik.hpp"

#include "commands/commands.hpp"
#include "import/import_command.hpp"
#include "support/host_language.hpp"

#include "support/code_page_scope.hpp"
#include "support/edge_guard.hpp"
#include "support/errors.hpp"
#include "host/file_system.hpp"
#include "support/host_calls.hpp"
#include "support/host_table.hpp"

#include <array>
#include <cstring>

namespace {

// Item 1 of this string list is the plug-in's name and item 2 its description.
constexpr std::int16_t name_string_list = 32000;
// A prompt's id is its menu id plus 10: English menus 32501 to 32506 have prompts 32511 to 32516,
// and the Norwegian menus start at 32521. More than ten commands would make the ranges collide.
constexpr std::int16_t prompt_id_offset = 10;
constexpr std::int32_t settings_menu_flags = 3;

using command_fn = void (*)();

struct menu_command {
    std::int16_t english_id;
    command_fn run;
    std::int32_t flags;
    const char* name;   // names the command in its failure reports
};

// The six commands in menu order; the Norwegian ids are the English ids + 20.
constexpr std::array<menu_command, 6> menu_commands{{
    {32501, MenuWebsiteLogin, 0, "MenuWebsiteLogin()"},
    {32502, MenuImportMap, 0, "MenuImportMap()"},
    {32503, MenuTerrainSettingsOpen, settings_menu_flags, "MenuTerrainSettingsOpen()"},
    {32504, MenuHelpOpen, 0, "MenuHelpOpen()"},
    {32505, MenuSupportOpen, 0, "MenuSupportOpen()"},
    {32506, MenuAboutOpen, 0, "MenuAboutOpen()"},
}};

// Accepts the English and the Norwegian id whatever the language is now, so a pick is recognised
// under either set: 32502 and 32522 both find the map import. The pointer leads into the constant
// table and stays valid; null means an unknown id.
const menu_command* find_command(std::uint16_t menu_id)
{
    for (const menu_command& command : menu_commands)
        if (menu_id == command.english_id || menu_id == localized_id(command.english_id, true)) return &command;
    return nullptr;
}

// Like the other entry points, it first asks whether SetImportedFuncAddrs has stored the host's
// table, because the work behind it calls the host. Here 0 is the answer without a table, against
// the 1 of plugin_check_environment.
std::int32_t entry_check_environment(host_env_record* environment) noexcept
{
    if (!host_table::is_set()) return 0;
    return guarded("entry_check_environment", [&] { return plugin_check_environment(environment); });
}

host_error entry_register_interface() noexcept
{
    if (!host_table::is_set()) return APIERR_GENERAL;
    return guarded("entry_register_interface", [] { return plugin_register_interface(); });
}

host_error entry_initialize(void* token) noexcept
{
    if (!host_table::is_set()) return APIERR_GENERAL;
    // Stored before plugin_initialize runs, so the token is already in place for the host calls
    // made there.
    host_token_set(token);
    return guarded("entry_initialize", [] { return plugin_initialize(); });
}

host_error entry_free_data() noexcept
{
    if (!host_table::is_set()) return APIERR_GENERAL;
    const host_error result = guarded("entry_free_data", [] { return plugin_free_data(); });
    // Cleared after the plug-in's own cleanup and whatever its result, so the token is still set
    // while that cleanup runs.
    host_token_set(nullptr);
    return result;
}

// Brackets one menu pick between QF::Init and QF::End. The inner block ends the code page scope
// before the file system is closed. The outcome of the command does not reach the host: a command
// that failed, or an unknown id, still gives NoError as long as Init and End succeed.
host_error menu_command_handler(const host_menu_params* params)
{
    if (QF::Init(true, QZ::UniString(), 1) != NoError) {
        report_text("Fatal Error point: QF::Init()");
        return APIERR_GENERAL;
    }
    {
        const code_page_scope utf8_console;
        const menu_command* command = find_command(params->menu_id);
        // Whatever the command throws stays here, so the file system is always ended.
        if (command != nullptr)
            guarded(command->name, command->run);
        else
            report_text("Quorvik / MenuCommandHandler# unknown code???");
    }
    if (QF::End() != NoError) {
        report_text("Fatal Error point: QF::Init()");
        return APIERR_GENERAL;
    }
    return NoError;
}

} // namespace

extern "C" QUORVIK_EXPORT void GetExportedFuncAddrs(host_export_record* record) noexcept
{
    // Clears the whole record first, so that fields not set below reach the host as zero.
    std::memset(record, 0, sizeof *record);
    record->version_word = host_build::version_word;
    record->check_environment = entry_check_environment;
    record->register_interface = entry_register_interface;
    record->initialize = entry_initialize;
    record->free_data = entry_free_data;
    record->host_version_number = host_build::host_version_number;
}

// Has to run before the entry points are called; until a table is set they return their failure
// values without doing anything.
extern "C" QUORVIK_EXPORT host_error SetImportedFuncAddrs(const void* table) noexcept
{
    host_table::set(table);
    return NoError;
}

// Each text is read on its own: a text that cannot be read stays as the host
// gave it, and the answer is 1 whatever could be read.
std::int32_t plugin_check_environment(host_env_record* environment)
{
    guarded("plugin_check_environment() / name",
            [&] { host_resource_string_get(&environment->name, name_string_list, 1); });
    guarded("plugin_check_environment() / description",
            [&] { host_resource_string_get(&environment->description, name_string_list, 2); });
    return 1;
}

// Registers the commands in table order under the ids of the host's language. The first error ends
// the loop and is returned; entries registered before it are not taken back.
host_error plugin_register_interface()
{
    const code_page_scope utf8_console;
    const bool norwegian = host_language_is_norwegian();
    for (const menu_command& command : menu_commands) {
        const std::int16_t menu_id = localized_id(command.english_id, norwegian);
        const auto prompt_id = static_cast<std::int16_t>(menu_id + prompt_id_offset);
        if (const host_error error = host_menu_register(menu_id, prompt_id, 0, command.flags); error != NoError)
            return error;
    }
    return NoError;
}

// Installs one shared handler for all commands; find_command later tells them apart by id. The ids
// are worked out as in plugin_register_interface, and both must agree, or a registered menu would
// have no handler.
host_error plugin_initialize()
{
    const bool norwegian = host_language_is_norwegian();
    for (const menu_command& command : menu_commands) {
        const host_error error = host_menu_handler_install(localized_id(command.english_id, norwegian), MenuCommandHandler);
        if (error != NoError) return error;
    }
    return NoError;
}

host_error plugin_free_data() { return NoError; }

// The form of the handler that the host calls. It is noexcept, so an exception leaving it would
// end the process; guarded stands between the host and menu_command_handler for that reason.
host_error MenuCommandHandler(const host_menu_params* params) noexcept
{
    return guarded("MenuCommandHandler", [&] { return menu_command_handler(params); });
}
