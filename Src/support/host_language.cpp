/*
 * Asks the host for its language on each call; a failed request answers false.
 */
#include "support/host_language.hpp"

#include "host/records.hpp"
#include "support/host_calls.hpp"

bool host_language_is_norwegian()
{
    host_application_info info{};
    if (host_env_get_application_info(&info) != NoError) return false;
    return info.language.Compare(QZ::UniString("NOR", CC_UTF8), 0) == 0;
}
