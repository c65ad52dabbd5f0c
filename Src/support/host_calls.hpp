// Named wrappers of the host calls the plug-in makes, and the plug-in's own
// view of its module (location, resource module, host token).
#pragma once

#include "dialogs.hpp"
#include "function_table.hpp"
#include "file_system.hpp"
#include "records.hpp"
#include "resources.hpp"

#include <cstdint>

// The token that entry_initialize received; null outside initialize..free_data.
void* host_token();
void host_token_set(void* token);

// The location of the plug-in file, or APIERR_NOTINIT before the module is known.
host_error host_own_location_get(QF::Location* location);
// The resource module from which dialogs, string lists and icons are read.
QH::Module host_resource_module_get();

// Shows a message to the user; the text is shown as it stands (flag 1: plain).
host_error host_report_write(std::int32_t flag, const char* text);

host_error host_menu_register(std::int16_t menuId, std::int16_t promptId, std::int32_t value, std::int32_t flags);
host_error host_menu_handler_install(std::int16_t menuId, MenuCommandHandler_fn handler);
host_error host_env_request(std::uint32_t code, void* first, void* second);
host_error host_env_get_application_info(host_application_info* info);

// Binds a dialog item as the host's attribute chooser of the given kind
// ('SUCC'): 0 pen, 1 background pen, 2 fill, 17 surface, 18 layer.
host_error host_ui_setup_attribute_control(std::uint32_t kind, std::int16_t dialogId, std::int16_t item);

// One item (from 1) of a string list of the plug-in's resources.
host_error host_resource_string_get(QZ::UniString* text, std::int32_t resId, std::int32_t index);
