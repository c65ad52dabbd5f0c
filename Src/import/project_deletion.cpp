/*
 * Asks for confirmation, then walks the scan's project list and deletes the folder of each marked
 * project by name.
 */
#include "import/project_deletion.hpp"

#include "import/folder_scan.hpp"
#include "import/localized_dialog.hpp"
#include "import/project_list_dialog.hpp"

#include "config/terrain_import_ini.hpp"
#include "support/dialog_user_data.hpp"

#include "host/dialogs.hpp"

void run_project_deletion(const import_folder_scan& scan, dialog_user_data& data)
{
    *data.answer = 0;
    show_localized_dialog(delete_confirm_dialog_id, delete_confirm_dialog_callback, data);
    if (*data.answer != 1 || scan.settings == nullptr) return;

    // The counter shares the answer's storage, so the 1 left by Yes is cleared before counting,
    // and the error dialog finds the total in the same data.
    std::uint32_t& failures = *data.answer;
    failures = 0;
    QF::Folder folder{QF::Location(scan.settings->user_import_folder)};
    for (const project_node* p = scan.first_project.get(); p != nullptr; p = p->next.get()) {
        if (p->delete_mark == 0) continue;
        if (folder.Delete(QF::Name(p->name_text())) != NoError) ++failures;
    }
    if (failures > 0) show_localized_dialog(delete_error_dialog_id, delete_error_dialog_callback, data);
}
