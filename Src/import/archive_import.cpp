#include "import/archive_import.hpp"

#include "import/folder_scan.hpp"
#include "import/localized_dialog.hpp"
#include "import/location_text.hpp"
#include "import/project_name.hpp"

#include "config/terrain_import_ini.hpp"
#include "support/dialog_user_data.hpp"
#include "support/errors.hpp"

#include "host/archive.hpp"
#include "host/dialogs.hpp"

#include <array>
#include <string_view>

namespace {

struct unpack_reason {
    host_error code;
    std::string_view reason;
};

// The archive reader's answers in the user's words.
constexpr std::array<unpack_reason, 10> unpack_reasons{{
    {QF_ArchiveUnreadable, "the archive is damaged or incomplete"},
    {QF_ArchiveEntryRefused,
     "it holds a link, or an entry that would lead outside the project folder or whose name Windows does not allow"},
    {QF_ArchiveEntryKind, "it holds an entry that is neither a file nor a folder"},
    {QF_ArchiveEncrypted, "it holds an encrypted entry"},
    {QF_ArchiveMethodUnsupported, "an entry in it is compressed with a method other than deflate"},
    {QF_ArchiveNameUnreadable, "the name of an entry in it cannot be read"},
    {QF_ArchiveTooLarge, "its content is larger than a map package may be, or than the free space on the disk"},
    {QF_FileNotFound, "the file was not found"},
    {QF_CreationError, "a file or folder of the project could not be written"},
    {QF_MoveFailed, "the unpacked project could not be given its name"},
}};

void report_unpack_failure(const QF::Location& archive, std::string_view reason)
{
    QZ::HostString text("The map package ");
    text += location_display_text(archive);
    text += " could not be unpacked: ";
    text += reason;
    report_message(text);
}

void report_unpack_failure(const QF::Location& archive, host_error code)
{
    // The first row with this code wins, and its text goes to the overload above, which builds the
    // one message the user sees.
    for (const unpack_reason& known : unpack_reasons) {
        if (known.code == code) return report_unpack_failure(archive, known.reason);
    }
    // A code without a row in the table is still reported, by its name. The string lives until the
    // call below returns, as the overload takes just a view of it.
    QZ::HostString reason("error ");
    reason += error_code_name(code);
    report_unpack_failure(archive, reason);
}

// Any entry of the import folder with this name: folder, file or link.
class entry_finder : public QF::TreeEnumerator {
public:
    // Keeps a reference to the name, not a copy, so the name must outlive the finder.
    entry_finder(const QF::Folder& folder, const QZ::UniString& name) : QF::TreeEnumerator(folder), name_(name) {}
    // The assignment is also the answer, true on a match. Each call overwrites found_, so the
    // result holds only if no further entry is handed in after a match.
    bool EntryFound(const QF::Name& name, bool) override { return found_ = name.ToString() == name_; }
    bool LinkFound(const QF::Name& name) override { return found_ = name.ToString() == name_; }
    bool found() const noexcept { return found_; }

private:
    const QZ::UniString& name_;
    bool found_ = false;
};

// An entry of that name, as the file system compares names (on Windows
// "KART" is "Kart"), or of exactly that name (a link that leads nowhere).
bool import_folder_holds(const QF::Folder& folder, const QF::Location& entry, const QZ::UniString& name)
{
    if (QF::File(entry, QF::File::Fail).GetStatus() == NoError) return true;
    entry_finder finder(folder, name);
    // A folder that cannot be listed holds nothing that could be in the way;
    // making the project folder then fails on its own.
    walk_folder(finder);
    return finder.found();
}

void show_import_error() { show_localized_dialog(import_error_dialog_id, close_on_ok_dialog_callback, 0); }

} // namespace

void select_zip_file_dialog(QF::Location& location)
{
    location.Clear();
    QK::FileDialog dialog(QK::FileDialog::OpenFile);
    QM::FileTypeManager manager("quorvik_file_manager");
    QM::FileType zip{QZ::UniString("*.zip", CC_UTF8), QZ::UniString("zip", CC_UTF8)};
    // The type is looked up first and added just when the manager does not know it yet.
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
    // The last dot counts: "Oslo.v2.zip" has it at 7 and gives "Oslo.v2". A file called ".zip" has
    // it at 0 and gives an empty name, which is_project_name then refuses.
    const std::size_t dot = name.FindLast(u'.');
    return dot == QZ::UniString::npos ? name : name.GetSubstring(0, dot);
}

void run_archive_import(const import_folder_scan& scan)
{
    QF::Location archive;
    select_zip_file_dialog(archive);
    if (archive.IsEmpty() || scan.settings == nullptr) return;

    const QZ::UniString name = archive_project_name(archive);
    if (!is_project_name(name.View())) {
        report_unpack_failure(archive, "its file name gives no project name");
        return;
    }
    const QF::Location import_folder(scan.settings->user_import_folder);
    QF::Folder folder(import_folder);
    QF::Location target = import_folder;
    if (const host_error appended = target.AppendToLocal(QF::Name(name)); appended != NoError) {
        return report_unpack_failure(archive, appended);
    }
    bool listed = false;
    for (const project_node* p = scan.first_project.get(); p != nullptr && !listed; p = p->next.get()) {
        listed = p->name_text() == name;
    }
    // The project folder must be one this import makes.
    if (listed || import_folder_holds(folder, target, name)) return show_import_error();

    // The package is unpacked into a sibling folder that the scan passes over
    // and takes the project's name only once it is whole, so that neither a
    // failure nor an interruption leaves a half-made project in the list.
    const QF::Name unpacking(unpacking_folder_name(name));
    QF::Location work = import_folder;
    if (const host_error appended = work.AppendToLocal(unpacking); appended != NoError) {
        return report_unpack_failure(archive, appended);
    }
    folder.Delete(unpacking);    // left by an import that was interrupted
    if (const host_error made = folder.CreateFolder(unpacking, 2); made != NoError) {
        return report_unpack_failure(archive, made);
    }
    if (const host_error unpacked = QAExtractArchive(archive, work); unpacked != NoError) {
        folder.Delete(unpacking);
        return report_unpack_failure(archive, unpacked);
    }
    // The move never replaces an entry: one that came meanwhile, or that the
    // file system takes for the same name, keeps what it holds.
    if (const host_error moved = QF::fileSystem.Move(work, target, 0); moved != NoError) {
        folder.Delete(unpacking);
        if (import_folder_holds(folder, target, name)) return show_import_error();
        report_unpack_failure(archive, moved);
    }
}
