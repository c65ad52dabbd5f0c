// The two reporting channels: the host's report and the debug print.
#include "support/errors.hpp"

#include "host/diagnostics.hpp"
#include "support/host_calls.hpp"

#include <cstdarg>
#include <cstdio>

// The text is formatted here, since a va_list cannot be handed on to the
// host's report call.
void report_text(const char* format, ...)
{
    char text[8192] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    host_report_write(1, text);
}

void report_message(std::string_view text)
{
    const QZ::HostString copy(text);
    host_report_write(1, copy.c_str());
}

void report_api_error(const char* text, host_error code)
{
    QJPrintf("%s: %s", text, api_error_name(code));
    QZSysBeep();
}

void format_host_error(char* dest, std::size_t capacity, const char* format, host_error code)
{
    if (capacity == 0) return;
    std::snprintf(dest, capacity, format, static_cast<int>(code), error_code_name(code), error_description_text(code));
}
