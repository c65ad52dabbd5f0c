#include "import/folder_scan.hpp"

#include "import/project_name.hpp"

#include "config/terrain_import_ini.hpp"
#include "support/edge_guard.hpp"
#include "support/errors.hpp"

#include <initializer_list>
#include <new>
#include <string_view>
#include <utility>

namespace {

// Frees a chain node by node, so that a long list does not recurse.
template <class Node>
void free_chain(QZ::HostPtr<Node>& first) noexcept
{
    // The rest of the chain is moved out before the node is released, so each node dies with an
    // empty `next` and its destructor has nothing further to free.
    while (first) {
        QZ::HostPtr<Node> rest = std::move(first->next);
        first = std::move(rest);
    }
}

// Turns the null that make_host answers on failure into an exception, so callers can use the
// result without a test.
template <class T, class... Args>
QZ::HostPtr<T> make_or_throw(Args&&... args)
{
    QZ::HostPtr<T> made = QZ::make_host<T>(std::forward<Args>(args)...);
    if (!made) throw std::bad_alloc();
    return made;
}

QZ::HostPtr<name_node> make_name(const QZ::UniString& name)
{
    QZ::HostPtr<name_node> node = make_or_throw<name_node>();
    node->name = name.ToCStr(CC_Default);
    return node;
}

// Links `node` in before `before`, whose owner slot is `slot`.
void link_before(QZ::HostPtr<name_node>& slot, QZ::HostPtr<name_node> node)
{
    // The slot must not be empty. The raw pointer is taken first because moving the slot into
    // node->next empties it. Putting B between A and C, the slot is A's `next`: B takes A as
    // previous, C takes B, B then owns C and A owns B.
    name_node* before = slot.get();
    node->previous = before->previous;
    before->previous = node.get();
    node->next = std::move(slot);
    slot = std::move(node);
}

// <import folder>/<project>; the result of the append is the caller's to test.
QF::Location project_folder(const QZ::UniString& import_folder, const QZ::UniString& project)
{
    QF::Location location(import_folder);
    location.AppendToLocal(QF::Name(project));
    return location;
}

// Appends the names in order; answers the result of the last append.
host_error append_names(QF::Location& location, std::initializer_list<std::string_view> names)
{
    host_error result = NoError;
    for (const std::string_view name : names) result = location.AppendToLocal(QF::Name(QZ::UniString(name, CC_UTF8)));
    return result;
}

QZ::UniString text_of(const QF::Location& location)
{
    QZ::UniString text;
    location.ToPath(&text);
    return text;
}

} // namespace

// ---- folder_scan_list ----

void folder_scan_list::clear()
{
    free_chain(first_name);
    want_files = 0;
    want_folders = 0;
}

void folder_scan_list::list_files(const QZ::UniString& folder)
{
    // clear() also resets both want flags, so the flag has to be set after it; the other way round
    // the listing would stay empty.
    clear();
    want_files = 1;
    scan_folder(folder);
}

void folder_scan_list::list_folders(const QZ::UniString& folder)
{
    clear();
    want_folders = 1;
    scan_folder(folder);
}

host_error walk_folder(QF::TreeEnumerator& enumerator)
{
    return throw_out_of_memory(enumerator.Do());
}

void folder_scan_list::scan_folder(const QZ::UniString& folder)
{
    const QF::Location location(folder);
    const QF::Folder host_folder(location);
    // The helper holds a plain pointer to this list and is used just for the walk below. Names are
    // added to what the list already holds, as nothing is cleared here.
    folder_scan_helper helper(host_folder, this);
    // A folder that cannot be enumerated simply lists nothing.
    walk_folder(helper);
}

void folder_scan_list::add_file(const QZ::UniString& name)
{
    // The enumeration hands over files and sub-folders alike; the want flags decide which of them
    // enter the list.
    if (want_files != 0) insert_sorted_name(name);
}

void folder_scan_list::add_folder(const QZ::UniString& name)
{
    if (want_folders != 0) insert_sorted_name(name);
}

void folder_scan_list::insert_sorted_name(const QZ::UniString& name)
{
    QZ::HostPtr<name_node> node = make_name(name);
    // Compare as the stored texts read back, so that equal names are equal
    // however the host spelled them on the way in.
    const QZ::UniString key(node->name.c_str(), CC_Default);
    if (!first_name) {
        first_name = std::move(node);
        return;
    }
    // `slot` is the owning pointer that leads to the node being compared, so inserting at the head
    // and in the middle is the same operation. `last` trails one node behind for the append at the
    // end. Order is by UTF-16 unit, so "Zebra" comes before "apple".
    QZ::HostPtr<name_node>* slot = &first_name;
    name_node* last = nullptr;
    while (*slot) {
        const QZ::UniString here((*slot)->name.c_str(), CC_Default);
        // A repeated name is dropped; the new node is freed on return.
        if (key == here) return;
        if (key < here) {
            link_before(*slot, std::move(node));
            return;
        }
        last = slot->get();
        slot = &(*slot)->next;
    }
    node->previous = last;
    *slot = std::move(node);
}

// ---- folder_scan_helper ----

bool folder_scan_helper::file_entry_found(const QF::Name& name)
{
    list_->add_file(name.ToString());
    return false;
}

bool folder_scan_helper::folder_entry_found(const QF::Name& name)
{
    list_->add_folder(name.ToString());
    return false;
}

// ---- import_folder_scan ----

void import_folder_scan::clear()
{
    free_chain(first_project);
    // This pointed into the chain just freed. The selection's entries carry their own locations
    // and do not refer to the projects.
    current_project = nullptr;
    user_selection.clear();
    user_selection.shrink_to_fit();
}

project_node* import_folder_scan::project_at_row(std::int32_t row) const noexcept
{
    if (row < 1) return nullptr;
    project_node* project = first_project.get();
    // With two projects, row 3 steps to the second at r = 1 and past the end at r = 2, so the
    // answer is nullptr.
    for (std::int32_t r = 1; project != nullptr && r < row; ++r) project = project->next.get();
    return project;
}

void import_folder_scan::scan()
{
    folder_scan_list listing;
    clear();
    if (settings == nullptr) return;

    listing.list_folders(settings->user_import_folder);
    QZ::HostPtr<project_node>* tail = &first_project;
    project_node* previous = nullptr;
    for (const name_node* folder = listing.first(); folder != nullptr; folder = folder->next.get()) {
        // An unpacking folder is no project: one left by an interrupted import
        // goes, since no unpacking runs while the list is built.
        const QZ::UniString name(folder->name.c_str(), CC_Default);
        if (is_unpacking_folder_name(name.View())) {
            QF::Folder(QF::Location(settings->user_import_folder)).Delete(QF::Name(name));
            continue;
        }
        QZ::HostPtr<project_node> project = make_or_throw<project_node>();
        project->name = folder->name;
        project->previous = previous;
        previous = project.get();
        *tail = std::move(project);
        tail = &(*tail)->next;
    }

    for (current_project = first_project.get(); current_project != nullptr;
         current_project = current_project->next.get()) {
        project_node& project = *current_project;
        const QZ::UniString project_name = project.name_text();
        QF::Location folder = project_folder(settings->user_import_folder, project_name);
        append_names(folder, {package_folder_name, models_folder_name});
        listing.list_files(text_of(folder));
        for (const name_node* file = listing.first(); file != nullptr; file = file->next.get()) {
            const QZ::UniString file_name(file->name.c_str(), CC_Default);
            for (std::size_t i = 0; i < model_category_count; ++i) {
                if (file_name == QZ::UniString(category_file_names[i], CC_UTF8)) {
                    project.present[i] = 1;
                    project.include[i] = settings->ini_import[i];
                    break;
                }
            }
        }

        folder.DeleteLastLocalName();
        append_names(folder, {base_map_folder_name});
        listing.list_files(text_of(folder));
        const QZ::UniString base_map(base_map_file_name, CC_UTF8);
        for (const name_node* file = listing.first(); file != nullptr; file = file->next.get()) {
            if (QZ::UniString(file->name.c_str(), CC_Default) == base_map) {
                project.present[base_map_flag_index] = 1;
                project.include[base_map_flag_index] = settings->include_customs_2d;
            }
        }
    }
}

bool import_folder_scan::filter_user_selection()
{
    message[0] = '\0';
    user_selection.clear();

    // The first project marked as chosen wins, and current_project stays on it afterwards. With
    // none marked, the selection is empty and the answer is still true.
    current_project = first_project.get();
    while (current_project != nullptr && current_project->chosen == 0) current_project = current_project->next.get();
    if (current_project == nullptr || settings == nullptr) return true;
    const project_node& project = *current_project;

    // Counted beforehand so that the storage is reserved once. With terrain, roads and the base
    // map flagged, the count is 3 and the entries come out with categories 0, 2 and 100.
    std::size_t count = 0;
    for (std::size_t i = 0; i < category_flag_count; ++i) {
        if (project.present[i] != 0 && project.include[i] != 0) ++count;
    }
    if (count == 0) return true;
    user_selection.reserve(count);

    const QZ::UniString project_name = project.name_text();
    for (std::size_t i = 0; i < model_category_count; ++i) {
        if (project.present[i] == 0 || project.include[i] == 0) continue;
        QZ::HostPtr<import_entry> entry = make_or_throw<import_entry>();
        entry->category = static_cast<std::uint32_t>(i);
        entry->location = project_folder(settings->user_import_folder, project_name);
        const host_error appended =
            append_names(entry->location, {package_folder_name, models_folder_name, category_file_names[i]});
        // Entries built before the failure stay in user_selection, so the selection is complete
        // only when the answer is true.
        if (appended != NoError) {
            format_host_error(message, sizeof message,
                              "import_folder_scan::filter_user_selection() AppendToLocal *%d:%s:%s*", appended);
            return false;
        }
        user_selection.push_back(std::move(entry));
    }
    if (project.present[base_map_flag_index] != 0 && project.include[base_map_flag_index] != 0) {
        QZ::HostPtr<import_entry> entry = make_or_throw<import_entry>();
        // The base map's flags sit at index 7, but its entry carries category 100, so the index
        // cannot serve as the category as it does for the models.
        entry->category = import_category::base_map_2d;
        entry->location = project_folder(settings->user_import_folder, project_name);
        append_names(entry->location, {package_folder_name, base_map_folder_name, base_map_file_name});
        user_selection.push_back(std::move(entry));
    }
    return true;
}
