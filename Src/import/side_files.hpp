// Readers of the package's side files: the local origin and the metadata of
// the origin file "Lokalt nullpunkt.txt", and the area outline "Area.json".
// Both files are untrusted input.
#pragma once

#include "host/file_system.hpp"
#include "host/records.hpp"
#include "host/uni_string.hpp"

inline constexpr const char* area_file_name = "Area.json";
inline constexpr const char* local_origin_file_name = "Lokalt nullpunkt.txt";

// The numbers after the first colon of line 3 (y) and of the line after it
// (x); 0 for what the file does not give. Nothing is reported.
void read_local_origin_coordinates(QF::Location location, double* x, double* y);

// The height system, projection and zone of the file's "Høydesystem:",
// "Kartprojeksjon:" and "Sone:" lines; each output is overwritten only when
// its key is found. A file that cannot be read leaves all three (its read
// failure is reported).
void read_local_origin_metadata(QF::Location location, QZ::UniString* height_system, QZ::UniString* projection,
                                QZ::UniString* zone);

// The outer ring of "Area.json" in file order, from its "coordinates" (a
// GeoJSON polygon's layout). False when the file is missing, unreadable, not
// JSON, or not of that layout: the failure is reported in words naming the
// file and the reason, and the outline is left empty.
bool read_area_polygon(QF::Location location, QZ::Array<API_Coord>& outline);
