// The geolocation object of an import: the object "Quorvik_Geocoordinate" of
// the shipped object library "QuorvikLib" (added to the project's libraries
// when missing), placed with "bGeodeticData" on, and beside it the library
// part "Quorvik_XYZ", rewritten at every import, whose master script hands
// the map's local origin, height system, projection and zone to its caller.
#pragma once

#include "host/error_codes.hpp"
#include "host/file_system.hpp"
#include "host/libpart_records.hpp"
#include "host/uni_string.hpp"

struct import_entry;

// 0 when the folder is among the project's libraries or has been added. A
// list that cannot be read answers its error unreported; a failed addition is
// reported ("Quorvik Partscript library could not be loaded").
host_error ensure_object_library_loaded(QF::Location folder);

// Places the geolocation object for the selection whose first entry is
// `first` (not null): the object library is loaded, the plug-in's library
// folder made sure of, "Quorvik_XYZ" written with the local origin (x, y) and
// the three texts, and the object placed in the undoable command "Placing
// QUORVIK Geocoordinate". Answers 0 once that command has run, also when the
// placing inside it failed (it reports its own failure); the error of the
// folder or "Quorvik_XYZ" step otherwise.
host_error place_geolocation_object(const import_entry* first, double x, double y, QZ::UniString height_system,
                                    QZ::UniString projection, QZ::UniString zone);

// The body of that command: places "Quorvik_Geocoordinate" (`part`, with its
// index looked up) at the project origin, at the lowest level of the
// selection and on the layer of `first`, with "bGeodeticData" on. Answers 0,
// or the error of the defaults or the parameter step.
host_error place_geocoordinate_element(const host_libpart_record& part, const import_entry& first);

// Writes and saves "Quorvik_XYZ" into the plug-in's library folder, replacing
// a part of that name. The three texts are written without double quotes and
// line breaks. Each failure is reported; a part whose master script cannot be
// opened is ended without it. Answers the save's result, or the error.
host_error create_xyz_libpart(double x, double y, double z, QZ::UniString height_system, QZ::UniString projection,
                              QZ::UniString zone);
