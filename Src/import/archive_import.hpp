// Unpacking a map package archive (zip) into the import folder as a new
// project named after the archive.
#pragma once

#include "host/file_system.hpp"
#include "host/uni_string.hpp"

class import_folder_scan;

constexpr std::int16_t import_error_dialog_id = 32509;

// Sets `location` empty, then to the zip file the user picks; a cancelled
// dialog leaves it empty.
void select_zip_file_dialog(QF::Location& location);

// The archive's last name up to (not including) its last "."; the whole name
// when it has none.
QZ::UniString archive_project_name(const QF::Location& archive);

// The Import choice of the project list: asks for an archive and unpacks it
// into <import folder>/<name>. A project of the current list or any entry of
// the import folder with that name as the file system compares names (folder,
// file or link) gets the import error dialog; a name that is not a project
// name (is_project_name) is refused. The archive is unpacked into the
// project's unpacking folder, which then takes the project's name; when it
// cannot be unpacked whole, only that folder is removed and the user gets
// "The map package <file> could not be unpacked: <reason>".
void run_archive_import(const import_folder_scan& scan);
