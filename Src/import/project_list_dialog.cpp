/*
 * Shows one list row per project node and turns clicks on its cells into changes of that node's
 * include flags and delete mark. Rows count from 1 in the order of the scan's linked list, and
 * project_at_row leads from a clicked row back to its node. The selected row is kept in the
 * caller's variable, so it lasts from one message to the next. The OK and Delete buttons follow
 * from that row and from the marks. The two small dialogs at the end work on the answer alone.
 */
#include "import/project_list_dialog.hpp"

#include "import/folder_scan.hpp"

#include "support/dialog_user_data.hpp"
#include "support/edge_guard.hpp"
#include "support/host_calls.hpp"

#include "host/dialogs.hpp"

#include <array>
#include <charconv>

namespace {

using namespace project_list_item;

// The extent of one column and the first of its two codes; the second, tab_second_code, is the
// same for all ten.
struct tab_field {
    std::int16_t begin;
    std::int16_t end;
    std::int16_t first_code;
};

// Field 1 the name, 2 to 9 the category flags 0 to 7, 10 the delete mark.
constexpr std::array<tab_field, 10> tab_fields{{
    {1, 209, 0},
    {210, 230, 256},
    {250, 270, 256},
    {290, 310, 256},
    {330, 350, 256},
    {370, 390, 256},
    {410, 430, 256},
    {450, 470, 256},
    {490, 510, 256},
    {595, 615, 256},
}};
constexpr std::int16_t tab_second_code = 4096;
constexpr std::int16_t name_field = 1;
// A flag's field is its index plus 2: flag 0 is field 2, flag 3 is field 5 and flag 7 is field 9.
// The click handler subtracts the same 2, so both directions must change together.
constexpr std::int16_t first_flag_field = 2;
constexpr std::int16_t last_flag_field = 9;
constexpr std::int16_t mark_field = 10;

QK::Icon icon(std::int32_t id) { return QK::Icon(host_resource_module_get(), id); }

// Presence is tested first, so an absent category shows the absent icon whatever its include flag
// holds.
std::int32_t flag_icon(const project_node& project, std::size_t flag)
{
    if (project.present[flag] == 0) return icon_cell_absent;
    return project.include[flag] != 0 ? icon_cell_on : icon_cell_off;
}

std::int32_t mark_icon(const project_node& project) { return project.delete_mark != 0 ? icon_cell_on : icon_cell_off; }

bool any_marked(const import_folder_scan& scan)
{
    for (const project_node* p = scan.first_project.get(); p != nullptr; p = p->next.get()) {
        if (p->delete_mark != 0) return true;
    }
    return false;
}

void clear_marks(import_folder_scan& scan)
{
    for (project_node* p = scan.first_project.get(); p != nullptr; p = p->next.get()) p->delete_mark = 0;
}

void enable_if(std::int16_t dialog_id, std::int16_t item, bool enabled)
{
    if (enabled) {
        QKEnableItem(dialog_id, item);
    } else {
        QKDisableItem(dialog_id, item);
    }
}

// The row number starts from 1 here while the rows are appended, so the list must be empty when
// this runs.
void fill_list(std::int16_t dialog_id, import_folder_scan& scan)
{
    QKListSetTabFieldCount(dialog_id, list, static_cast<std::int16_t>(tab_fields.size()));
    for (std::size_t f = 0; f < tab_fields.size(); ++f) {
        const tab_field& field = tab_fields[f];
        QKListSetTabFieldData(dialog_id, list, static_cast<std::int16_t>(f + 1), field.begin, field.end,
                              field.first_code, tab_second_code, false, true);
    }
    std::int16_t row = 0;
    for (project_node* p = scan.first_project.get(); p != nullptr; p = p->next.get()) {
        QKListInsertItem(dialog_id, list, -1);
        ++row;
        QKListSetTabItemText(dialog_id, list, row, name_field, p->name_text());
        for (std::size_t flag = 0; flag < category_flag_count; ++flag) {
            QKListSetTabItemIcon(dialog_id, list, row, static_cast<std::int16_t>(first_flag_field + flag),
                                 icon(flag_icon(*p, flag)));
        }
        QKListSetTabItemIcon(dialog_id, list, row, mark_field, icon(mark_icon(*p)));
        // Drops the choice of an earlier showing; otherwise two nodes could be marked as chosen
        // after the next OK.
        p->chosen = 0;
    }
}

// A click in any cell selects its row; one in a flag or mark cell also toggles that value and
// redraws the one icon.
void list_click(std::int16_t dialog_id, import_folder_scan& scan, std::int16_t& selected, const QKListClickData& click)
{
    // The old row has to be deselected before the variable is overwritten, as its number is held
    // nowhere else.
    if (selected != 0) QKListDeselectItem(dialog_id, list, selected);
    selected = click.row;
    QKListSelectItem(dialog_id, list, selected);
    enable_if(dialog_id, ok, selected >= 1);

    project_node* project = scan.project_at_row(click.row);
    // With no project at the row there is nothing to toggle, but the selection and the OK button
    // have already been updated.
    if (project == nullptr) return;
    if (click.field == mark_field) {
        project->delete_mark = project->delete_mark != 0 ? 0 : 1;
        QKListSetTabItemIcon(dialog_id, list, click.row, mark_field, icon(mark_icon(*project)));
        // The whole list is searched because clearing this mark may leave others: Delete is
        // disabled when the last one goes.
        enable_if(dialog_id, delete_marked, any_marked(scan));
    } else if (click.field >= first_flag_field && click.field <= last_flag_field) {
        const auto flag = static_cast<std::size_t>(click.field - first_flag_field);
        if (project->present[flag] == 0) return;
        project->include[flag] = project->include[flag] != 0 ? 0 : 1;
        QKListSetTabItemIcon(dialog_id, list, click.row, click.field, icon(flag_icon(*project, flag)));
    }
}

// Returning 1 closes the dialog. OK and Cancel clear the delete marks, while the archive and
// delete choices keep them: run_project_deletion looks for them after the list has closed.
std::int16_t click(std::int16_t dialog_id, std::int16_t item, const dialog_user_data& data, std::intptr_t msg_data)
{
    auto& scan = *static_cast<import_folder_scan*>(data.owner);
    auto& selected = *static_cast<std::int16_t*>(data.extra);
    switch (item) {
    case ok:
        *data.answer = project_list_answer::ok;
        if (project_node* chosen = scan.project_at_row(selected)) chosen->chosen = 1;
        clear_marks(scan);
        return 1;
    case cancel:
        *data.answer = project_list_answer::cancel;
        clear_marks(scan);
        return 1;
    case import_archive: *data.answer = project_list_answer::import_archive; return 1;
    case delete_marked: *data.answer = project_list_answer::delete_marked; return 1;
    case list:
        if (msg_data != 0) list_click(dialog_id, scan, selected, *reinterpret_cast<const QKListClickData*>(msg_data));
        return 0;
    default: return 0;
    }
}

} // namespace

std::int16_t project_list_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                          std::intptr_t user_data, std::intptr_t msg_data) noexcept
{
    return guarded_callback("project_list_dialog_callback()", [&]() -> std::int16_t {
        const auto* data = reinterpret_cast<const dialog_user_data*>(user_data);
        if (data == nullptr) return 0;
        auto& scan = *static_cast<import_folder_scan*>(data->owner);
        const std::int16_t selected = *static_cast<const std::int16_t*>(data->extra);
        // Runs ahead of the message's own handling, so the buttons are right from QK_Init on. A
        // click changes the state after this point, which is why list_click sets them again.
        enable_if(dialog_id, ok, selected >= 1);
        enable_if(dialog_id, delete_marked, any_marked(scan));
        switch (message) {
        case QK_Init: fill_list(dialog_id, scan); return 0;
        case QK_Click: return click(dialog_id, item, *data, msg_data);
        default: return 0;
        }
    });
}

std::int16_t delete_confirm_dialog_callback(std::int16_t message, std::int16_t, std::int16_t item,
                                            std::intptr_t user_data, std::intptr_t) noexcept
{
    const auto* data = reinterpret_cast<const dialog_user_data*>(user_data);
    // Items 1 and 2 are Yes and No; other items leave the dialog open. The caller sets the answer
    // to 0 beforehand, so an end without either click counts as No.
    if (message != QK_Click || data == nullptr || (item != 1 && item != 2)) return 0;
    *data->answer = item == 1 ? 1 : 0;
    return 1;
}

std::int16_t delete_error_dialog_callback(std::int16_t message, std::int16_t dialog_id, std::int16_t item,
                                          std::intptr_t user_data, std::intptr_t) noexcept
{
    return guarded_callback("delete_error_dialog_callback()", [&]() -> std::int16_t {
        const auto* data = reinterpret_cast<const dialog_user_data*>(user_data);
        if (message == QK_Init && data != nullptr) {
            char count[16] = {};
            // A 32-bit number takes at most 11 characters with its sign, so the 15 offered are
            // enough. to_chars writes no terminator; the length comes from written.ptr, 2 for a
            // count of 12.
            const auto written = std::to_chars(count, count + sizeof count - 1, static_cast<std::int32_t>(*data->answer));
            QKSetItemText(dialog_id, 3, QZ::UniString(std::string_view(count, static_cast<std::size_t>(written.ptr - count)), CC_UTF8));
            return 0;
        }
        return message == QK_Click && item == 1 ? 1 : 0;
    });
}
