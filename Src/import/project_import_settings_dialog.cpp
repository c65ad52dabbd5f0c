/*
 * Fills the dialog's items from the working settings on opening and reads the attribute values
 * back into them on closing. In between, a click ends the dialog or reloads the defaults, and a
 * change is handed to mirror_attribute_item. The scan and the working copy come in through the
 * owner and extra pointers of the user data, so both must live as long as the dialog does.
 */
#include "import/project_import_settings_dialog.hpp"

#include "import/folder_scan.hpp"

#include "dialogs/attribute_grid.hpp"
#include "config/terrain_import_ini.hpp"
#include "support/dialog_user_data.hpp"
#include "support/edge_guard.hpp"

#include "host/dialogs.hpp"

#include <array>

namespace {

using namespace settings_item;
using namespace project_import_item;

// The first items of the columns of a category's row that follow its
// include flag: disabled together when the category is not included.
constexpr std::array<std::int16_t, 12> row_columns{
    category_icon_first, category_name_first, pen_number_first,   fill_number_first,
    fillpen_number_first, bckgrnd_number_first, pen_chooser_first, fill_chooser_first,
    fillpen_chooser_first, bckgrnd_chooser_first, surface_chooser_first, layer_chooser_first,
};
// These are the items themselves, not column starts, so no category offset is added to them.
constexpr std::array<std::int16_t, 5> row_2d{icon_2d, name_2d, pen_2d_number, pen_2d_chooser, layer_2d_chooser};

void on_open(std::int16_t dialog_id, const import_folder_scan& scan, const terrain_import_ini& working)
{
    const project_node* project = scan.current_project;
    QKSetItemText(dialog_id, project_name, project != nullptr ? project->name_text() : QZ::UniString());

    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        QKSetItemValLong(dialog_id, grid_item(include_first, c), working.ini_import[c]);
    }
    QKSetItemValLong(dialog_id, include_2d, working.include_customs_2d);

    show_attribute_rows(dialog_id, working);
    set_attribute_chooser(dialog_id, layer_2d_chooser, attribute_kind::layer, working.customs_2d_layer);

    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        QKDisableItem(dialog_id, grid_item(include_first, c));
    }
    QKDisableItem(dialog_id, include_2d);
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        if (working.ini_import[c] != 0) continue;
        for (const std::int16_t first : row_columns) QKDisableItem(dialog_id, grid_item(first, c));
    }
    if (working.include_customs_2d == 0) {
        for (const std::int16_t item : row_2d) QKDisableItem(dialog_id, item);
    }
    // Although hidden, the chooser was given the layer above, because on_close reads
    // customs_2d_layer back from it.
    QKHideItem(dialog_id, layer_2d_chooser);
}

// Returns 1 to close the dialog and 0 to keep it open.
std::int16_t on_click(std::int16_t dialog_id, std::int16_t item, const dialog_user_data& data)
{
    const auto& scan = *static_cast<const import_folder_scan*>(data.owner);
    auto& working = *static_cast<terrain_import_ini*>(data.extra);
    switch (item) {
    case ok: *data.answer = 1; return 1;
    case cancel: *data.answer = 0; return 1;
    case reset_defaults:
        // Edits stay in the dialog's items until closing, so the on_open call below replaces them
        // with the working values even when there are no loaded defaults to copy.
        if (scan.settings != nullptr) terrain_import_ini::copy_values(working, *scan.settings, false);
        on_open(dialog_id, scan, working);
        return 0;
    default: return 0;
    }
}

// Does not look at the answer: the working copy takes the values after Cancel too, and the caller
// has to check the answer before using them.
void on_close(std::int16_t dialog_id, terrain_import_ini& working)
{
    read_attribute_grid(dialog_id, working);
    working.customs_2d_layer = static_cast<std::int16_t>(QKGetItemValLong(dialog_id, layer_2d_chooser));
}

} // namespace

std::int16_t project_import_settings_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                                     std::intptr_t user_data, std::intptr_t) noexcept
{
    // Answered ahead of the user data check, since the kind depends on the item number alone: 0
    // for an attribute number field, 1 for other items.
    if (message == QK_ItemKind) return is_attribute_number_field(item) ? 0 : 1;
    return guarded_callback("project_import_settings_dialog_callback()", [&]() -> std::int16_t {
        const auto* data = reinterpret_cast<const dialog_user_data*>(user_data);
        if (data == nullptr) return 0;
        auto& working = *static_cast<terrain_import_ini*>(data->extra);
        switch (message) {
        case QK_Init: on_open(dialog_id, *static_cast<const import_folder_scan*>(data->owner), working); return 0;
        case QK_Click: return on_click(dialog_id, item, *data);
        case QK_Change: mirror_attribute_item(dialog_id, item); return 0;
        case QK_Close: on_close(dialog_id, working); return 0;
        default: return 0;
        }
    });
}
