// The map-import command: settings, the project list loop (unpack, delete,
// choose), the selection and its side files, the extent, the
// project-import-settings dialog, the attributes, the placement and the
// project location.
// Every object of a run is owned here and freed on every way out.
#include "import/import_command.hpp"

#include "import/archive_import.hpp"
#include "import/folder_scan.hpp"
#include "import/import_locations.hpp"
#include "import/localized_dialog.hpp"
#include "import/placement_driver.hpp"
#include "import/project_deletion.hpp"
#include "import/project_import_settings_dialog.hpp"
#include "import/project_list_dialog.hpp"
#include "import/project_location.hpp"
#include "import/selection_extent.hpp"

#include "config/fixed_text.hpp"
#include "config/terrain_import_ini.hpp"
#include "support/command_report.hpp"
#include "support/dialog_user_data.hpp"
#include "support/errors.hpp"
#include "support/host_calls.hpp"
#include "support/host_language.hpp"

#include "host/dialogs.hpp"
#include "host/memory.hpp"

#include <new>

namespace {

// Turns a null from make_host into an exception, so callers can use the result untested; unwinding
// then frees the host objects made before it.
template <class T>
QZ::HostPtr<T> make_or_throw()
{
    QZ::HostPtr<T> made = QZ::make_host<T>();
    if (!made) throw std::bad_alloc();
    return made;
}

// The project list until OK with a selected row (true) or an ending (false).
bool choose_project(import_folder_scan& scan, dialog_user_data& data)
{
    // The cast is unchecked: data.extra must point to a std::int16_t, as list_data in
    // MenuImportMap does.
    auto& selected = *static_cast<std::int16_t*>(data.extra);
    for (;;) {
        // Scanned again on each pass, because an archive import or a deletion ends with a break
        // that leaves only the switch and comes back here.
        scan.scan();
        *data.answer = 0;
        // The row outlives the pass, so without this reset a row chosen before an import or
        // deletion could still count when OK is pressed.
        selected = 0;
        show_localized_dialog(project_list_dialog_id, project_list_dialog_callback, data);
        switch (*data.answer) {
        // OK without a row answers false, which ends the command silently instead of showing the
        // list again.
        case project_list_answer::ok: return selected > 0;
        case project_list_answer::import_archive: run_archive_import(scan); break;
        case project_list_answer::delete_marked: run_project_deletion(scan, data); break;
        default: return false;
        }
    }
}

// Writes through the pointers into the scan's own entries, which is how the dialog's values reach
// place_import_selection.
void take_attributes(import_selection entries, const terrain_import_ini& working)
{
    for (const QZ::HostPtr<import_entry>& entry : entries) {
        // Tested before the array lookup because the base map has its own two settings; its fill,
        // fill pen, background pen and surface stay as they were.
        if (entry->category == import_category::base_map_2d) {
            entry->pen = static_cast<std::uint16_t>(working.customs_2d_pen);
            entry->layer = static_cast<std::uint16_t>(working.customs_2d_layer);
            continue;
        }
        const std::size_t c = entry->category;
        // The category indexes the settings arrays directly, so an unknown number is skipped here
        // and that entry keeps its attributes.
        if (c >= terrain_import_ini::category_count) continue;
        // A mismatch is only reported; the entry still takes its attributes and is placed.
        if (working.ini_import[c] == 0) {
            report_error_point("Internal error warning: MenuImportMap() / ",
                               "t_scan->user_selection[] fill from invalid t_config_minor->ini_import[]");
        }
        entry->pen = static_cast<std::uint16_t>(working.pen[c]);
        entry->fill = static_cast<std::uint16_t>(working.fill[c]);
        entry->fill_pen = static_cast<std::uint16_t>(working.fillpen[c]);
        entry->background_pen = static_cast<std::uint16_t>(working.bckgrnd[c]);
        entry->surface = static_cast<std::uint16_t>(working.surface[c]);
        entry->layer = static_cast<std::uint16_t>(working.layer[c]);
    }
}

} // namespace

void MenuImportMap()
{
    const QZ::HostPtr<terrain_import_ini> t_config = make_or_throw<terrain_import_ini>();
    if (t_config->init() == 0) {
        report_error_point("Error point: QUORVIK / MenuImportMap() / t_config->init() / ",
                           fixed_text_view(t_config->message));
        return;
    }
    // The import goes on with the built-in defaults, which include nothing:
    // the user is told why no category is chosen.
    if (t_config->user_copy_unreadable) {
        report_error_point("Error point: QUORVIK / MenuImportMap() / t_config->init() / ",
                           fixed_text_view(t_config->message));
    }
    // The settings dialog and the steps after it work on this copy, while the scan keeps pointing
    // at t_config.
    const QZ::HostPtr<terrain_import_ini> t_config_minor = make_or_throw<terrain_import_ini>();
    terrain_import_ini::copy_values(*t_config_minor, *t_config, true);
    const QZ::HostPtr<import_folder_scan> t_scan = make_or_throw<import_folder_scan>();
    // A plain pointer without ownership: t_config is declared earlier and so is destroyed after
    // the scan.
    t_scan->settings = t_config.get();

    std::int16_t dialog_id = 0;
    std::uint32_t answer = 0;
    std::int16_t selected_row = 0;
    dialog_user_data list_data{t_scan.get(), &dialog_id, &answer, &selected_row};
    if (!choose_project(*t_scan, list_data)) return;

    if (!t_scan->filter_user_selection()) {
        report_message(fixed_text_view(t_scan->message));
        return;
    }
    // Guards the dereference below and selection()[0], which needs at least one entry.
    if (t_scan->user_selection_count() == 0 || t_scan->current_project == nullptr) return;
    const project_node& project = *t_scan->current_project;

    import_locations locations;
    find_import_locations(locations, project.name_text(), t_scan->selection()[0]->location);

    if (compute_selection_placement(t_scan->selection(), locations) != NoError) return;

    // Replaces the copied include flags with the chosen project's own, which take_attributes later
    // checks for each entry.
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) t_config_minor->ini_import[c] = project.include[c];
    t_config_minor->include_customs_2d = project.include[base_map_flag_index];

    // Still holds the list's answer; cleared so that only the settings dialog can supply the 1
    // tested below.
    answer = 0;
    dialog_user_data settings_data{t_scan.get(), &dialog_id, &answer, t_config_minor.get()};
    show_localized_dialog(project_import_settings_dialog_id, project_import_settings_dialog_callback, settings_data);
    if (answer != 1) return;

    take_attributes(t_scan->selection(), *t_config_minor);

    // Each step of the placement reports its own failures; the project
    // location is set whatever it answered.
    place_import_selection(t_scan->selection(), locations);

    // The placement received a copy of locations, so this path is unchanged; it is empty when the
    // package has no origin file.
    set_project_location(locations.local_origin_file);
}
