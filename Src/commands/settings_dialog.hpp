// The terrain-import-settings dialog (32502, Norwegian 32522): the items, its
// callback and the folder chooser behind its folder button.
#pragma once

#include "file_system.hpp"

#include <cstdint>

// Items of the settings grid; the category i (0 to 6) adds i to a first item.
namespace settings_item {
constexpr std::int16_t ok = 1;
constexpr std::int16_t cancel = 2;
constexpr std::int16_t include_first = 25;
constexpr std::int16_t pen_number_first = 32;
constexpr std::int16_t fill_number_first = 39;
constexpr std::int16_t fillpen_number_first = 46;
constexpr std::int16_t bckgrnd_number_first = 53;
constexpr std::int16_t pen_chooser_first = 60;
constexpr std::int16_t fill_chooser_first = 67;
constexpr std::int16_t fillpen_chooser_first = 74;
constexpr std::int16_t bckgrnd_chooser_first = 81;
constexpr std::int16_t surface_chooser_first = 88;
constexpr std::int16_t layer_chooser_first = 95;
constexpr std::int16_t folder_button = 102;
constexpr std::int16_t folder_text = 103;
constexpr std::int16_t folder_lock = 104;
constexpr std::int16_t include_2d = 107;
constexpr std::int16_t pen_2d_number = 108;
constexpr std::int16_t pen_2d_chooser = 109;
// A number field's chooser lies this many items further.
constexpr std::int16_t chooser_offset = 28;
} // namespace settings_item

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
