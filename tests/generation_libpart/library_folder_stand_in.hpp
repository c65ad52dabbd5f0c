// The library-folder lookup as the tests play it: a folder of the test's
// choosing, or a failure.
#pragma once

#include "error_codes.hpp"

#include <string>

namespace library_folder_stand_in {

// The folder that the next lookups answer; an error code makes them fail.
void answer(const std::string& path, host_error code = NoError);
int calls() noexcept;
bool last_take_listed() noexcept;

} // namespace library_folder_stand_in
