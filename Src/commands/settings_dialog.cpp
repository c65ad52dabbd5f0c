/*
 * Moves the terrain import settings between a terrain_import_ini and the items of a modal dialog.
 * The callback gets a dialog_user_data: its owner is filled into the items on opening and read
 * back on closing, and its answer tells the caller which button ended the dialog. Nothing is
 * written to disk here; the caller decides on a save from the answer. The lock byte lives with the
 * caller too, so its state lasts from one click to the next.
 */
#include "commands/settings_dialog.hpp"

#include "dialogs/attribute_grid.hpp"

#include "config/terrain_import_ini.hpp"
#include "support/dialog_user_data.hpp"
#include "support/edge_guard.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"

namespace {

using namespace settings_item;

void show_lock(std::int16_t dialog_id, bool locked)
{
    // The lock only governs the folder text item; the folder button works in both states.
    if (locked) {
        QKDisableItem(dialog_id, folder_text);
    } else {
        QKEnableItem(dialog_id, folder_text);
    }
    const std::int32_t picture = locked ? picture_folder_locked : picture_folder_unlocked;
    QKSetItemImage(dialog_id, folder_lock, QK::Image(host_resource_module_get(), picture));
}

// The dialog has no item for the 2D drawing's layer, so the layer is neither
// shown nor read back: a confirmed dialog keeps the loaded value.
void on_open(std::int16_t dialog_id, terrain_import_ini& settings, std::uint8_t& lock)
{
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        QKSetItemValLong(dialog_id, grid_item(include_first, c), settings.ini_import[c]);
    }
    QKSetItemValLong(dialog_id, include_2d, settings.include_customs_2d);
    show_attribute_grid(dialog_id, settings);
    QKSetItemText(dialog_id, folder_text, settings.user_import_folder);
    // Each opening starts locked, whatever value the caller passed.
    lock = 1;
    show_lock(dialog_id, true);
}

void on_close(std::int16_t dialog_id, terrain_import_ini& settings)
{
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        // Any non-zero item value counts as on and is stored as 1, the form ini_import keeps.
        settings.ini_import[c] = QKGetItemValLong(dialog_id, grid_item(include_first, c)) != 0 ? 1 : 0;
    }
    read_attribute_grid(dialog_id, settings);
    settings.include_customs_2d = QKGetItemValLong(dialog_id, include_2d) != 0 ? 1 : 0;
    settings.user_import_folder = QKGetItemText(dialog_id, folder_text);
}

std::int16_t on_click(std::int16_t dialog_id, std::int16_t item, const dialog_user_data& data)
{
    auto& settings = *static_cast<terrain_import_ini*>(data.owner);
    auto& lock = *static_cast<std::uint8_t*>(data.extra);
    switch (item) {
    // OK and cancel return 1, the other clicks 0; only OK sets the answer to 1.
    case ok: *data.answer = 1; return 1;
    case cancel: *data.answer = 0; return 1;
    case folder_button: {
        QF::Location chosen;
        select_folder_dialog(chosen);
        // An empty location means that no folder was chosen, so the current one stays.
        if (!chosen.IsEmpty()) {
            chosen.ToDisplayText(&settings.user_import_folder);
            QKSetItemText(dialog_id, folder_text, settings.user_import_folder);
        }
        return 0;
    }
    case folder_lock:
        lock = lock != 0 ? 0 : 1;
        show_lock(dialog_id, lock != 0);
        return 0;
    default: return 0;
    }
}

std::int16_t item_kind_answer(std::int16_t item)
{
    return is_attribute_number_field(item) || item == folder_text ? 0 : 1;
}

} // namespace

std::int16_t terrain_settings_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                              std::intptr_t user_data, std::intptr_t) noexcept
{
    // Answered before the user data is looked at, since this answer depends on the item alone.
    if (message == QK_ItemKind) return item_kind_answer(item);
    return guarded_callback("terrain_settings_dialog_callback()", [&]() -> std::int16_t {
        const auto* data = reinterpret_cast<const dialog_user_data*>(user_data);
        if (data == nullptr) return 0;
        auto& settings = *static_cast<terrain_import_ini*>(data->owner);
        switch (message) {
        case QK_Init: on_open(dialog_id, settings, *static_cast<std::uint8_t*>(data->extra)); return 0;
        case QK_Click: return on_click(dialog_id, item, *data);
        case QK_Change: mirror_attribute_item(dialog_id, item); return 0;
        case QK_Close: on_close(dialog_id, settings); return 0;
        default: return 0;
        }
    });
}

void select_folder_dialog(QF::Location& location)
{
    location.Clear();
    QK::FileDialog dialog(QK::FileDialog::OpenFolder);
    if (!dialog.Invoke()) return;
    // Without a chosen folder the first chosen file stands in: for "maps/a.txt" the last name is
    // dropped and "maps" remains.
    if (!dialog.GetSelectedFolder().IsEmpty()) {
        location = dialog.GetSelectedFolder();
    } else if (dialog.GetSelectionCount() > 0) {
        location = dialog.GetSelectedFile(0);
        location.DeleteLastLocalName();
    }
}
