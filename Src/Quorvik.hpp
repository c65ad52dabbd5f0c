// The plug-in's spine: the exports, the entry points, the menus and the
// dispatch of menu picks to the commands.
#pragma once

#include "export_record.hpp"
#include "records.hpp"

extern "C" {
void GetExportedFuncAddrs(host_export_record* record);
host_error SetImportedFuncAddrs(const void* table);
}

std::int32_t plugin_check_environment(host_env_record* environment);
host_error plugin_register_interface();
host_error plugin_initialize();
host_error plugin_free_data();

// True when the host's application information names the language "NOR".
bool host_language_is_norwegian();

host_error MenuCommandHandler(const host_menu_params* params);

// The six commands; each reports its own failures.
void MenuWebsiteLogin();
void MenuImportMap();
void MenuTerrainSettingsOpen();
void MenuHelpOpen();
void MenuSupportOpen();
void MenuAboutOpen();

// Menu ids: the English set, and the Norwegian set 20 above it.
constexpr std::int16_t menu_id_first = 32501;
constexpr std::int16_t norwegian_id_offset = 20;
// Resource ids of dialogs and their Norwegian twins.
constexpr std::int16_t localized_id(std::int16_t english_id, bool norwegian)
{
    return static_cast<std::int16_t>(norwegian ? english_id + norwegian_id_offset : english_id);
}
