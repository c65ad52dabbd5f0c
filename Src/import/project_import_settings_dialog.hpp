// The project-import-settings dialog (32508, Norwegian 32528): the chosen
// project's categories with their attributes, edited in the working copy of
// the settings. The include flags are shown, not edited.
#pragma once

#include <cstdint>

constexpr std::int16_t project_import_settings_dialog_id = 32508;

namespace project_import_item {
constexpr std::int16_t project_name = 3;
constexpr std::int16_t reset_defaults = 4;
constexpr std::int16_t category_icon_first = 11;
constexpr std::int16_t category_name_first = 18;
constexpr std::int16_t icon_2d = 105;
constexpr std::int16_t name_2d = 106;
constexpr std::int16_t layer_2d_chooser = 110;
} // namespace project_import_item

// User data: a dialog_user_data with the import_folder_scan as owner (its
// current project is the chosen one, its settings the loaded defaults), the
// dialog id, the answer (1 after OK) and the working copy (terrain_import_ini)
// as extra, which takes the attribute values on closing.
std::int16_t project_import_settings_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                                     std::intptr_t user_data, std::intptr_t msg_data) noexcept;
