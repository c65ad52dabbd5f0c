// Test stand-in for the plug-in's module: the file name of the plug-in file
// (from which the plug-in finds the files next to it), the system opener, the
// host language and the resource module. The host function table is the
// fake host's, which records reports.
#pragma once

#include <string>
#include <vector>

namespace stand_in {

// The plug-in file's path; empty: the module is not known.
void set_plugin_file(const std::string& path);
void set_norwegian(bool norwegian);
// Opens the image cache of the plug-in's embedded resources (once), so that
// its dialogs can be shown.
void load_resources();
// Installs a fresh fake host table.
void install_host_table();
const std::vector<std::string>& reports();
// Targets handed to the system opener, in UTF-8.
const std::vector<std::string>& opened();
void clear_records();

} // namespace stand_in
