// The side files of the chosen package, found by the import command and
// handed by copy to the steps that read them (each keeps its own copy).
#pragma once

#include "host/file_system.hpp"
#include "host/uni_string.hpp"

#include <cstdint>

struct import_locations {
    QF::Location area_file;           // "Area.json"; empty when not found
    QF::Location orthophoto_file;     // empty when none fits the name rule
    QZ::UniString package_name;       // the chosen project's folder name
    QF::Location local_origin_file;   // "Lokalt nullpunkt.txt"; empty when not found
};

// The orthophoto name rule: the base name, upper-cased, begins with "ORTO"
// and contains "SCALE", "_X" and "_Y"; the extension, upper-cased, is "JPG".
bool fits_orthophoto_name(const QZ::UniString& file_name);

// The host's folder enumeration callback: a file that fits the name rule
// sets *user_data (a QF::Location) to folder / name; folders are passed over.
// Always true (go on), so the last fitting file wins.
bool orthophoto_file_filter(const QF::Location& folder, const QF::Name& name, bool is_folder, void* user_data);

// Fills the side files of the package that holds the first entry's file
// (its location minus two names is the package folder). A location that
// cannot be made, or a file that does not exist, leaves its field empty.
void find_import_locations(import_locations& locations, const QZ::UniString& package_name,
                           const QF::Location& first_entry);
