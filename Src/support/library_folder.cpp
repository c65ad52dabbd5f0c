#include "support/library_folder.hpp"

#include "support/errors.hpp"
#include "support/host_calls.hpp"
#include "host/library_records.hpp"
#include "host/memory.hpp"

#include <new>

host_error find_library_folder(QF::Location** folder, [[maybe_unused]] bool take_listed_library)
{
    *folder = nullptr;
    try {
        QZ::Array<API_LibraryInfo> libraries;
        std::int32_t index = -1;
        if (const host_error error = host_env_get_libraries(&libraries, &index); error != NoError) return error;
        // The index starts at -1, so a list request that succeeds without setting it ends here
        // too.
        if (index < 0 || static_cast<std::size_t>(index) >= libraries.GetSize()) return APIERR_GENERAL;

        QZ::HostPtr<QF::Location> location = QZ::make_host<QF::Location>(libraries[std::size_t(index)].location);
        if (!location) return APIERR_MEMFULL;
        location->AppendToLocal(QF::Name(QZ::UniString("QUORVIK Library", CC_UTF8)));
        // The folder may exist already; either way it is there afterwards.
        QF::fileSystem.CreateFolder(*location, 2);
        *folder = location.release();
        return NoError;
    } catch (const std::bad_alloc&) {
        return APIERR_MEMFULL;
    }
}

libpart_create_outcome create_libpart_in_library_folder(host_libpart_record& part, QZ::HostPtr<QF::Location>& folder,
                                                        libpart_answers& answers)
{
    QF::Location* found = nullptr;
    const host_error error = find_library_folder(&found, true);
    folder.reset(found);
    if (error != NoError || found == nullptr) {
        report_message("Error in finding QZM location");
        return libpart_create_outcome::no_folder;
    }
    part.location = folder.get();

    // Without the switch a part of the same name would not be replaced.
    answers.note(host_env_set_libpart_overwrite(true), "the overwrite switch");
    const host_error created = QLAPI_LibPart_Create(&part);
    answers.note(host_env_set_libpart_overwrite(false), "the overwrite switch");
    if (created != NoError) {
        report_message("Error creating libpart");
        return libpart_create_outcome::refused;
    }
    return libpart_create_outcome::created;
}
