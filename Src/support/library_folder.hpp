// The folder into which the plug-in writes its library parts: "QUORVIK Library"
// inside the project library that the host's library list indexes.
#pragma once

#include "support/libpart_answers.hpp"
#include "host/error_codes.hpp"
#include "host/file_system.hpp"
#include "host/libpart_records.hpp"
#include "host/memory.hpp"

// On success *folder is a new location in host memory, owned by the caller and
// released with QZ::HostDelete<QF::Location>; on failure it stays null. The
// second argument is true at every call: take the library the list indexes.
host_error find_library_folder(QF::Location** folder, bool take_listed_library);

// How creating a part in that folder ended.
enum class libpart_create_outcome { created, no_folder, refused };

// Points `part` at the plug-in's library folder, which `folder` owns from
// then on, and creates the part with the host's library-part overwrite on
// for the create call only, so that a part of the same name is replaced. A
// folder that cannot be found is reported ("Error in finding QZM location"),
// and so is a refused create ("Error creating libpart"); the caller answers
// with its own code. On `created` the part is open for sections; a refused
// overwrite switch is kept in `answers` for the part's report.
libpart_create_outcome create_libpart_in_library_folder(host_libpart_record& part, QZ::HostPtr<QF::Location>& folder,
                                                        libpart_answers& answers);
