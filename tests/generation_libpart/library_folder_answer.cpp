/*
 * Points the fake host's library list at the parent of the wanted folder and counts the requests
 * for that list.
 */
#include "library_folder_answer.hpp"

#include "fake_host.hpp"
#include "host/function_table.hpp"

#include <filesystem>

namespace library_folder_answer {

void answer(const std::string& folder, host_error code)
{
    // Without a trailing separator, "/a/QUORVIK Library" gives "/a".
    fake_host::made().libraries = {std::filesystem::path(folder).parent_path().string()};
    fake_host::made().library_index = 0;
    if (code != NoError) fake_host::fail_request(host_request::GetLibraries, 1, code);
}

int calls() { return fake_host::host().request_calls[host_request::GetLibraries]; }

} // namespace library_folder_answer
