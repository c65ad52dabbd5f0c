// The folder into which the plug-in writes its library parts: "QUORVIK Library"
// inside the project library that the host's library list indexes.
#pragma once

#include "error_codes.hpp"
#include "file_system.hpp"

// On success *folder is a new location in host memory, owned by the caller and
// released with QZ::HostDelete<QF::Location>; on failure it stays null. The
// second argument is true at every call: take the library the list indexes.
host_error find_library_folder(QF::Location** folder, bool takeListedLibrary);
