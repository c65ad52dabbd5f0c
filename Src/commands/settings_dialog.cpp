#include "settings_dialog.hpp"

#include "../config/terrain_import_ini.hpp"
#include "../support/dialog_user_data.hpp"
#include "../support/host_calls.hpp"

#include "dialogs.hpp"

#include <array>

namespace {

using namespace settings_item;
using category_row = std::int16_t (terrain_import_ini::*)[terrain_import_ini::category_count];

constexpr std::uint32_t kind_pen = 0;
constexpr std::uint32_t kind_background_pen = 1;
constexpr std::uint32_t kind_fill = 2;
constexpr std::uint32_t kind_surface = 17;
constexpr std::uint32_t kind_layer = 18;

// One attribute column of the grid. Columns with a number field take their
// value from it (the chooser keeps it up to date); surface and layer have a
// chooser only.
struct attribute_column {
    std::int16_t number_first;   // 0: no number field
    std::int16_t chooser_first;
    std::uint32_t kind;
    category_row row;
};

constexpr std::array<attribute_column, 6> attribute_columns{{
    {pen_number_first, pen_chooser_first, kind_pen, &terrain_import_ini::pen},
    {fill_number_first, fill_chooser_first, kind_fill, &terrain_import_ini::fill},
    {fillpen_number_first, fillpen_chooser_first, kind_pen, &terrain_import_ini::fillpen},
    {bckgrnd_number_first, bckgrnd_chooser_first, kind_background_pen, &terrain_import_ini::bckgrnd},
    {0, surface_chooser_first, kind_surface, &terrain_import_ini::surface},
    {0, layer_chooser_first, kind_layer, &terrain_import_ini::layer},
}};

std::int16_t item_of(std::int16_t first, std::size_t category)
{
    return static_cast<std::int16_t>(first + static_cast<std::int16_t>(category));
}

// Binds the host's attribute chooser right before its first value.
void set_chooser(std::int16_t dialogId, std::int16_t item, std::uint32_t kind, std::int32_t value)
{
    host_ui_setup_attribute_control(kind, dialogId, item);
    QKSetItemValLong(dialogId, item, value);
}

// One category's cell of a column: its number field (when it has one) and
// its chooser.
void fill_cell(std::int16_t dialogId, terrain_import_ini& settings, const attribute_column& column, std::size_t c)
{
    const std::int16_t value = (settings.*column.row)[c];
    if (column.number_first != 0) QKSetItemValLong(dialogId, item_of(column.number_first, c), value);
    set_chooser(dialogId, item_of(column.chooser_first, c), column.kind, value);
}

void show_lock(std::int16_t dialogId, bool locked)
{
    if (locked) {
        QKDisableItem(dialogId, folder_text);
    } else {
        QKEnableItem(dialogId, folder_text);
    }
    const std::int32_t picture = locked ? picture_folder_locked : picture_folder_unlocked;
    QKSetItemImage(dialogId, folder_lock, QK::Image(host_resource_module_get(), picture));
}

// The dialog has no item for the 2D drawing's layer, so the layer is neither
// shown nor read back: a confirmed dialog keeps the loaded value.
void on_open(std::int16_t dialogId, terrain_import_ini& settings, std::uint8_t& lock)
{
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        QKSetItemValLong(dialogId, item_of(include_first, c), settings.ini_import[c]);
    }
    QKSetItemValLong(dialogId, include_2d, settings.include_customs_2d);
    // The pen column, the 2D pen, then the other five columns category by
    // category.
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        fill_cell(dialogId, settings, attribute_columns[0], c);
    }
    QKSetItemValLong(dialogId, pen_2d_number, settings.customs_2d_pen);
    set_chooser(dialogId, pen_2d_chooser, kind_pen, settings.customs_2d_pen);
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        for (std::size_t k = 1; k < attribute_columns.size(); ++k) fill_cell(dialogId, settings, attribute_columns[k], c);
    }
    QKSetItemText(dialogId, folder_text, settings.user_import_folder);
    lock = 1;
    show_lock(dialogId, true);
}

void on_close(std::int16_t dialogId, terrain_import_ini& settings)
{
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        settings.ini_import[c] = QKGetItemValLong(dialogId, item_of(include_first, c)) != 0 ? 1 : 0;
        for (const attribute_column& column : attribute_columns) {
            const std::int16_t item = item_of(column.number_first != 0 ? column.number_first : column.chooser_first, c);
            (settings.*column.row)[c] = static_cast<std::int16_t>(QKGetItemValLong(dialogId, item));
        }
    }
    settings.include_customs_2d = QKGetItemValLong(dialogId, include_2d) != 0 ? 1 : 0;
    settings.customs_2d_pen = static_cast<std::int16_t>(QKGetItemValLong(dialogId, pen_2d_number));
    settings.user_import_folder = QKGetItemText(dialogId, folder_text);
}

std::int16_t on_click(std::int16_t dialogId, std::int16_t item, const dialog_user_data& data)
{
    auto& settings = *static_cast<terrain_import_ini*>(data.owner);
    auto& lock = *static_cast<std::uint8_t*>(data.extra);
    switch (item) {
    case ok: *data.answer = 1; return 1;
    case cancel: *data.answer = 0; return 1;
    case folder_button: {
        QF::Location chosen;
        select_folder_dialog(chosen);
        if (!chosen.IsEmpty()) {
            chosen.ToDisplayText(&settings.user_import_folder);
            QKSetItemText(dialogId, folder_text, settings.user_import_folder);
        }
        return 0;
    }
    case folder_lock:
        lock = lock != 0 ? 0 : 1;
        show_lock(dialogId, lock != 0);
        return 0;
    default: return 0;
    }
}

// A number field and its chooser mirror each other.
void on_change(std::int16_t dialogId, std::int16_t item)
{
    std::int16_t partner = 0;
    if (item >= pen_number_first && item < pen_chooser_first) {
        partner = static_cast<std::int16_t>(item + chooser_offset);
    } else if (item >= pen_chooser_first && item < surface_chooser_first) {
        partner = static_cast<std::int16_t>(item - chooser_offset);
    } else if (item == pen_2d_number) {
        partner = pen_2d_chooser;
    } else if (item == pen_2d_chooser) {
        partner = pen_2d_number;
    }
    if (partner != 0) QKSetItemValLong(dialogId, partner, QKGetItemValLong(dialogId, item));
}

std::int16_t item_kind_answer(std::int16_t item)
{
    const bool numberField = item >= pen_number_first && item < pen_chooser_first;
    return numberField || item == folder_text || item == pen_2d_number ? 0 : 1;
}

} // namespace

std::int16_t terrain_settings_dialog_callback(std::int16_t message, std::int16_t dialogId, std::int16_t item,
                                              std::intptr_t userData, std::intptr_t) noexcept
{
    if (message == QK_ItemKind) return item_kind_answer(item);
    try {
        const auto* data = reinterpret_cast<const dialog_user_data*>(userData);
        if (data == nullptr) return 0;
        auto& settings = *static_cast<terrain_import_ini*>(data->owner);
        switch (message) {
        case QK_Init: on_open(dialogId, settings, *static_cast<std::uint8_t*>(data->extra)); return 0;
        case QK_Click: return on_click(dialogId, item, *data);
        case QK_Change: on_change(dialogId, item); return 0;
        case QK_Close: on_close(dialogId, settings); return 0;
        default: return 0;
        }
    } catch (...) {
        // Nothing may cross back into the host's dialog loop.
        return 0;
    }
}

void select_folder_dialog(QF::Location& location)
{
    location.Clear();
    QK::FileDialog dialog(QK::FileDialog::OpenFolder);
    if (!dialog.Invoke()) return;
    if (!dialog.GetSelectedFolder().IsEmpty()) {
        location = dialog.GetSelectedFolder();
    } else if (dialog.GetSelectionCount() > 0) {
        location = dialog.GetSelectedFile(0);
        location.DeleteLastLocalName();
    }
}
