// The geolocation object of an import: the object "Quorvik_Geocoordinate" of
// the shipped object library "QuorvikLib" (added to the project's libraries
// when missing), placed with "bGeodeticData" on, and beside it the library
// part "Quorvik_XYZ", rewritten at every import, whose master script hands
// the map's local origin, height system, projection and zone to its caller.
#pragma once

#include "error_codes.hpp"
#include "file_system.hpp"
#include "libpart_records.hpp"
#include "uni_string.hpp"

struct import_entry;

// 0 when the folder is among the project's libraries or has been added. A
// list that cannot be read answers its error unreported; a failed addition is
// reported ("Quorvik Partscript library could not be loaded").
host_error ensure_object_library_loaded(QF::Location folder);

// Writes and saves "Quorvik_XYZ" into the plug-in's library folder, replacing
// a part of that name. Each failure is reported; a part whose master script
// cannot be opened is not saved. Answers the save's result, or the error.
host_error create_xyz_libpart(double x, double y, double z, QZ::UniString heightSystem, QZ::UniString projection,
                              QZ::UniString zone);
