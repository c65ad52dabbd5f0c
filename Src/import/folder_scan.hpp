// The scan of the import folder: one project per sub-folder, with the
// category files it holds, a present and an include flag per category, and
// the list of import_entry records built from the project the user chose.
#pragma once

#include "import/categories.hpp"

#include "host/file_system.hpp"
#include "host/memory.hpp"
#include "host/uni_string.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

class terrain_import_ini;

// Three doubles kept in the order y, x, z.
struct yxz_point {
    double y = 0.0;
    double x = 0.0;
    double z = 0.0;
};

// One file to import, handed from step to step of the import. The six
// attributes are host attribute indices written after the settings dialog
// (the base map's entry gets only pen and layer); the placement fields are
// written by the extent step for every entry.
struct import_entry {
    QF::Location location;
    std::uint32_t category = 0;          // import_category number
    std::uint16_t pen = 0;
    std::uint16_t fill = 0;
    std::uint16_t fill_pen = 0;
    std::uint16_t background_pen = 0;
    std::uint16_t surface = 0;
    std::uint16_t layer = 0;
    yxz_point box_minimum;
    yxz_point position;
    double angle = 0.0;                  // radians
    std::uint64_t sizes[3] = {};         // x, y, z
};

// The selection as the later steps take it: the entries in their order.
using import_selection = std::span<const QZ::HostPtr<import_entry>>;

// One project of the import folder, in a doubly linked list that owns its
// nodes through `next`.
struct project_node {
    QZ::HostString name;                                   // folder name, host default code
    std::uint8_t present[category_flag_count] = {};        // the category's file exists
    std::uint8_t include[category_flag_count] = {};        // to be imported; only when present
    std::uint8_t delete_mark = 0;
    std::uint8_t chosen = 0;
    project_node* previous = nullptr;
    QZ::HostPtr<project_node> next;

    QZ::UniString name_text() const { return QZ::UniString(name.c_str(), CC_Default); }
};

struct name_node {
    QZ::HostString name;   // host default code
    name_node* previous = nullptr;
    QZ::HostPtr<name_node> next;
};

// The names of one folder's files or sub-folders (not of deeper levels), in
// ascending order without repeats.
class folder_scan_list {
public:
    folder_scan_list() = default;
    ~folder_scan_list() { clear(); }
    folder_scan_list(const folder_scan_list&) = delete;
    folder_scan_list& operator=(const folder_scan_list&) = delete;

    void clear();
    void list_files(const QZ::UniString& folder);
    void list_folders(const QZ::UniString& folder);
    // Lists the folder into the names wanted; a folder that cannot be read
    // lists nothing.
    void scan_folder(const QZ::UniString& folder);
    void add_file(const QZ::UniString& name);
    void add_folder(const QZ::UniString& name);
    void insert_sorted_name(const QZ::UniString& name);

    const name_node* first() const noexcept { return first_name.get(); }

    std::uint8_t want_files = 0;
    std::uint8_t want_folders = 0;
    QZ::HostPtr<name_node> first_name;
};

// Runs the enumeration. Out of memory throws std::bad_alloc, so that it is
// reported rather than taken for a folder that cannot be listed; any other
// answer is handed back.
host_error walk_folder(QF::TreeEnumerator& enumerator);

// The runtime's enumerator of one folder, handing each entry's name to the
// list it fills.
class folder_scan_helper : public QF::TreeEnumerator {
public:
    folder_scan_helper(const QF::Folder& folder, folder_scan_list* list) : QF::TreeEnumerator(folder), list_(list) {}

    bool file_entry_found(const QF::Name& name) override;
    bool folder_entry_found(const QF::Name& name) override;

private:
    folder_scan_list* list_;
};

class import_folder_scan {
public:
    import_folder_scan() = default;
    ~import_folder_scan() { clear(); }
    import_folder_scan(const import_folder_scan&) = delete;
    import_folder_scan& operator=(const import_folder_scan&) = delete;

    // Frees the projects and the selection.
    void clear();
    // Rebuilds the project list from the import folder: fresh flags (include
    // flags from the settings), no marks. A missing folder lists nothing.
    // Unpacking folders (project_name.hpp) are not projects: they are removed,
    // being left by an import that was interrupted.
    void scan();
    // Builds user_selection from the first chosen project: true (the count
    // may be 0), or false with `message` set when a location cannot be built.
    bool filter_user_selection();

    std::uint32_t user_selection_count() const noexcept { return static_cast<std::uint32_t>(user_selection.size()); }
    import_selection selection() const noexcept { return {user_selection.data(), user_selection.size()}; }
    // The project at a list row (from 1), nullptr beyond the list.
    project_node* project_at_row(std::int32_t row) const noexcept;

    const terrain_import_ini* settings = nullptr;   // not owned; set by the owner
    QZ::HostPtr<project_node> first_project;
    project_node* current_project = nullptr;
    char message[8192] = {};
    QZ::HostVector<QZ::HostPtr<import_entry>> user_selection;
};
