// The terrain-import-settings dialog (32502, Norwegian 32522): the items, its
// callback and the folder chooser behind its folder button.
#pragma once

#include "dialogs/attribute_grid.hpp"
#include "host/file_system.hpp"

#include <cstdint>


// Pictures of the folder lock.
constexpr std::int32_t picture_folder_locked = 32731;
constexpr std::int32_t picture_folder_unlocked = 32732;

// User data: a dialog_user_data with the terrain_import_ini as owner, the
// dialog id, the answer (1 after OK) and the lock flag (std::uint8_t) as extra.
std::int16_t terrain_settings_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                              std::intptr_t user_data, std::intptr_t msg_data) noexcept;

// Sets `location` empty, then to the folder the user chooses (or the folder
// of the file chosen); a cancelled dialog leaves it empty.
void select_folder_dialog(QF::Location& location);
