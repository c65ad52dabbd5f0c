// Locations of files that lie next to the plug-in file ("url.txt", the
// shipped "terrainsettings.txt", the user guide).
#pragma once

#include "host/file_system.hpp"

#include <span>

// The failure texts of the three steps, each ending in "*%d:%s:%s*"; every
// caller names its own function in them.
struct next_to_plugin_texts {
    const char* own_location;   // the plug-in file's location cannot be had
    const char* own_folder;     // its last name cannot be removed
    const char* append;         // the name cannot be appended
};

// Makes `location` the file `name` in the plug-in file's folder. On failure
// answers false with the step's text, filled with the host code, in `error_text`.
bool location_next_to_plugin(const QZ::UniString& name, QF::Location& location, const next_to_plugin_texts& texts,
                             std::span<char> error_text);
