// The library folder as the creator's tests want it: the fake host's library
// list is set so that the plug-in's lookup answers a folder of the test's
// choosing ("QUORVIK Library" inside it), or fails with a code.
#pragma once

#include "host/error_codes.hpp"

#include <string>

namespace library_folder_answer {

// `folder` ends in "QUORVIK Library"; its parent becomes the listed library.
void answer(const std::string& folder, host_error code = NoError);
// How often the library list was asked for.
int calls();

} // namespace library_folder_answer
