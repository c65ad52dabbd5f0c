/*
 * Defines a find_library_folder that plays back the answer a test has stored and records how it
 * was called.
 */
#include "library_folder_stand_in.hpp"

#include "import/library_folder.hpp"
#include "memory.hpp"
#include "uni_string.hpp"

namespace {

struct lookup_state {
    std::string path;
    host_error code = NoError;
    int calls = 0;
    bool take_listed = false;
};

lookup_state& lookup()
{
    static lookup_state state;
    return state;
}

} // namespace

namespace library_folder_stand_in {

void answer(const std::string& path, host_error code)
{
    // Starting from a fresh state also clears the call count and the last flag seen.
    lookup() = lookup_state{};
    lookup().path = path;
    lookup().code = code;
}

int calls() noexcept { return lookup().calls; }
bool last_take_listed() noexcept { return lookup().take_listed; }

} // namespace library_folder_stand_in

host_error find_library_folder(QF::Location** folder, bool takeListedLibrary)
{
    ++lookup().calls;
    lookup().take_listed = takeListedLibrary;
    // A failing lookup is still counted, but *folder stays untouched.
    if (lookup().code != NoError) return lookup().code;
    *folder = QZ::make_host<QF::Location>(QZ::UniString(lookup().path.c_str(), CC_UTF8)).release();
    // On success the caller owns the released location.
    return *folder == nullptr ? APIERR_MEMFULL : NoError;
}
