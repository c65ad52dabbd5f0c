#include "support/edge_guard.hpp"

#include "support/errors.hpp"
#include "support/host_calls.hpp"

#include "host/diagnostics.hpp"

#include <cstdio>

void report_caught_failure(std::string_view where, const caught_failure& failure) noexcept
{
    // A fixed buffer: the report must get through when memory is gone.
    char text[1024] = {};
    std::snprintf(text, sizeof text, "Error point: QUORVIK / %.*s / %s", static_cast<int>(where.size()),
                  where.data(), failure.reason);
    host_report_write(1, text);
    QJPrintf("%.*s: %s: %s", static_cast<int>(where.size()), where.data(), failure.reason,
             api_error_name(failure.code));
    QZSysBeep();
}
