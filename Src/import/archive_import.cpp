#include "archive_import.hpp"

#include "folder_scan.hpp"
#include "localized_dialog.hpp"

#include "../config/terrain_import_ini.hpp"
#include "../support/dialog_user_data.hpp"

#include "archive.hpp"
#include "dialogs.hpp"

void select_zip_file_dialog(QF::Location& location)
{
    location.Clear();
    QK::FileDialog dialog(QK::FileDialog::OpenFile);
    QM::FileTypeManager manager("quorvik_file_manager");
    QM::FileType zip{QZ::UniString("*.zip", CC_UTF8), QZ::UniString("zip", CC_UTF8)};
    QM::FileTypeId type = manager.SearchForType(zip);
    if (type == QM::UnknownType) type = manager.AddType(zip);
    dialog.AddFilter(type, 1);
    if (!dialog.Invoke() || dialog.GetSelectionCount() == 0) return;
    location = dialog.GetSelectedFile(0);
}

QZ::UniString archive_project_name(const QF::Location& archive)
{
    QF::Name last;
    if (archive.GetLastLocalName(&last) != NoError) return {};
    const QZ::UniString& name = last.ToString();
    const std::size_t dot = name.FindLast(u'.');
    return dot == QZ::UniString::npos ? name : name.GetSubstring(0, dot);
}

void run_archive_import(const import_folder_scan& scan)
{
    QF::Location archive;
    select_zip_file_dialog(archive);
    if (archive.IsEmpty() || scan.settings == nullptr) return;

    const QZ::UniString name = archive_project_name(archive);
    // An empty name would unpack into the import folder itself.
    if (name.IsEmpty()) return;
    for (const project_node* p = scan.first_project.get(); p != nullptr; p = p->next.get()) {
        if (p->name_text() == name) {
            show_localized_dialog(import_error_dialog_id, close_on_ok_dialog_callback, 0);
            return;
        }
    }

    const QF::Location import_folder(scan.settings->user_import_folder);
    QF::Folder folder(import_folder);
    if (folder.CreateFolder(QF::Name(name), 2) != NoError) return;
    QF::Location target = import_folder;
    if (target.AppendToLocal(QF::Name(name)) != NoError) return;
    // The extraction's outcome is not reported: the rescanned list shows it.
    QAExtractArchive(archive, target);
}
