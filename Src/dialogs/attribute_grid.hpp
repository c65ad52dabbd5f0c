// The grid of attribute items that the settings dialog and the
// project-import-settings dialog share: per category a pen, fill, fill-pen
// and background-pen number field, each mirrored by an attribute chooser,
// a surface and a layer chooser, and the 2D drawing's pen (108 / 109).
#pragma once

#include <cstddef>
#include <cstdint>

class terrain_import_ini;

// Items of the settings grid, shared by the settings dialog and the
// project-import-settings dialog; the category i (0 to 6) adds i to a first item.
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

// The item of a category's row (0 to 6) in a column whose first item is given.
constexpr std::int16_t grid_item(std::int16_t first, std::size_t category)
{
    return static_cast<std::int16_t>(first + static_cast<std::int16_t>(category));
}

// Shows the attribute values of `settings` column by column: the pens of
// all categories, the 2D pen, then fill, fill pen, background pen, surface
// and layer category by category (the settings dialog's order). Each chooser
// is bound to its attribute kind ('SUCC') right before its first value is set.
void show_attribute_grid(std::int16_t dialog_id, const terrain_import_ini& settings);
// The same values row by row: each category's six attributes in column
// order, then the 2D pen (the project-import-settings dialog's order).
void show_attribute_rows(std::int16_t dialog_id, const terrain_import_ini& settings);
// Reads the attribute values and the 2D pen back into `settings` (not the
// include flags).
void read_attribute_grid(std::int16_t dialog_id, terrain_import_ini& settings);
// After a change of `item`: a number field and its chooser copy each other.
void mirror_attribute_item(std::int16_t dialog_id, std::int16_t item);
// The grid's number fields (32 to 59 and 108).
bool is_attribute_number_field(std::int16_t item);
// Binds a chooser to its attribute kind and sets its value.
void set_attribute_chooser(std::int16_t dialog_id, std::int16_t item, std::uint32_t kind, std::int32_t value);

namespace attribute_kind {
constexpr std::uint32_t pen = 0;
constexpr std::uint32_t background_pen = 1;
constexpr std::uint32_t fill = 2;
constexpr std::uint32_t surface = 17;
constexpr std::uint32_t layer = 18;
} // namespace attribute_kind
