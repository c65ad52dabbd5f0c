/*
 * Moves attribute values between a settings object and the items of a dialog. One column table
 * drives both directions: showing writes a value to the number field and its chooser, reading
 * takes it back from one item per cell. Between the two, mirroring has to run after each change of
 * a number field or its chooser, because reading looks at the number field alone. No state is kept
 * here; the dialog items hold the values while the user edits them.
 */
#include "dialogs/attribute_grid.hpp"

#include "config/terrain_import_ini.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"

#include <array>

namespace {

using namespace settings_item;
using category_row = std::int16_t (terrain_import_ini::*)[terrain_import_ini::category_count];

// One attribute column of the grid. Columns with a number field take their
// value from it (the chooser keeps it up to date); surface and layer have a
// chooser only.
struct attribute_column {
    std::int16_t number_first;   // 0: no number field
    std::int16_t chooser_first;
    std::uint32_t kind;
    // Points to a whole per-category array, so the same loop body serves every column once it is
    // applied to a settings object.
    category_row row;
};

// The pen column must stay first: show_attribute_grid shows index 0 on its own and starts its
// second loop at index 1. The fill pen shares the pen kind but has its own items and array.
constexpr std::array<attribute_column, 6> attribute_columns{{
    {pen_number_first, pen_chooser_first, attribute_kind::pen, &terrain_import_ini::pen},
    {fill_number_first, fill_chooser_first, attribute_kind::fill, &terrain_import_ini::fill},
    {fillpen_number_first, fillpen_chooser_first, attribute_kind::pen, &terrain_import_ini::fillpen},
    {bckgrnd_number_first, bckgrnd_chooser_first, attribute_kind::background_pen, &terrain_import_ini::bckgrnd},
    {0, surface_chooser_first, attribute_kind::surface, &terrain_import_ini::surface},
    {0, layer_chooser_first, attribute_kind::layer, &terrain_import_ini::layer},
}};

// One category's cell of a column: its number field (when it has one) and
// its chooser.
void show_cell(std::int16_t dialog_id, const terrain_import_ini& settings, const attribute_column& column, std::size_t c)
{
    const std::int16_t value = (settings.*column.row)[c];
    if (column.number_first != 0) QKSetItemValLong(dialog_id, grid_item(column.number_first, c), value);
    set_attribute_chooser(dialog_id, grid_item(column.chooser_first, c), column.kind, value);
}

// The 2D drawing's pen: number field 108 and chooser 109.
void show_2d_pen(std::int16_t dialog_id, const terrain_import_ini& settings)
{
    QKSetItemValLong(dialog_id, pen_2d_number, settings.customs_2d_pen);
    set_attribute_chooser(dialog_id, pen_2d_chooser, attribute_kind::pen, settings.customs_2d_pen);
}

} // namespace

void set_attribute_chooser(std::int16_t dialog_id, std::int16_t item, std::uint32_t kind, std::int32_t value)
{
    // The binding is repeated on every call, so showing the grid again also binds each chooser
    // again before its value is written.
    host_ui_setup_attribute_control(kind, dialog_id, item);
    QKSetItemValLong(dialog_id, item, value);
}

void show_attribute_grid(std::int16_t dialog_id, const terrain_import_ini& settings)
{
    // The pen column, the 2D pen, then the other five columns category by
    // category.
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        show_cell(dialog_id, settings, attribute_columns[0], c);
    }
    show_2d_pen(dialog_id, settings);
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        for (std::size_t k = 1; k < attribute_columns.size(); ++k) show_cell(dialog_id, settings, attribute_columns[k], c);
    }
}

void show_attribute_rows(std::int16_t dialog_id, const terrain_import_ini& settings)
{
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        for (const attribute_column& column : attribute_columns) show_cell(dialog_id, settings, column, c);
    }
    show_2d_pen(dialog_id, settings);
}

void read_attribute_grid(std::int16_t dialog_id, terrain_import_ini& settings)
{
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        for (const attribute_column& column : attribute_columns) {
            // Surface and layer have no number field and are read from the chooser: layer of
            // category 2 comes from item 95 + 2 = 97, while its fill pen comes from number field
            // 46 + 2 = 48.
            const std::int16_t item = grid_item(column.number_first != 0 ? column.number_first : column.chooser_first, c);
            (settings.*column.row)[c] = static_cast<std::int16_t>(QKGetItemValLong(dialog_id, item));
        }
    }
    settings.customs_2d_pen = static_cast<std::int16_t>(QKGetItemValLong(dialog_id, pen_2d_number));
}

void mirror_attribute_item(std::int16_t dialog_id, std::int16_t item)
{
    std::int16_t partner = 0;
    // The four number columns are contiguous, 32 to 59, and their choosers follow in the same
    // order, 60 to 87, so one offset pairs them all: field 41 goes with chooser 69, and back.
    // Surface and layer choosers, like other items, keep partner 0 and nothing is copied.
    if (item >= pen_number_first && item < pen_chooser_first) {
        partner = static_cast<std::int16_t>(item + chooser_offset);
    } else if (item >= pen_chooser_first && item < surface_chooser_first) {
        partner = static_cast<std::int16_t>(item - chooser_offset);
    } else if (item == pen_2d_number) {
        partner = pen_2d_chooser;
    } else if (item == pen_2d_chooser) {
        partner = pen_2d_number;
    }
    if (partner != 0) QKSetItemValLong(dialog_id, partner, QKGetItemValLong(dialog_id, item));
}

bool is_attribute_number_field(std::int16_t item)
{
    return (item >= pen_number_first && item < pen_chooser_first) || item == pen_2d_number;
}
