// The plug-in's surroundings as the config tests set them: the file name of
// the plug-in module (from which the plug-in finds the files next to it), the
// host language, and what the user saw (reports, opened links). The module
// file and the opener are the stand-in runtime's; the host table is the fake
// host's.
#pragma once

#include <string>
#include <vector>

namespace stand_in {

// The plug-in file's path; empty: the module is not known.
void set_plugin_file(const std::string& path);
void set_norwegian(bool norwegian);
// Installs a fresh fake host table.
void install_host_table();
const std::vector<std::string>& reports();
// Targets handed to the system opener, in UTF-8.
const std::vector<std::string>& opened();
void clear_records();

} // namespace stand_in
