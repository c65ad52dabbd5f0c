// The two reporting channels: the host's report and the debug print.
#include "errors.hpp"

#include "diagnostics.hpp"
#include "host_calls.hpp"
#include "host_table.hpp"

#include <cstdarg>
#include <cstdio>

namespace {

// The host's report call takes the format and the arguments as they are; a
// va_list cannot be handed on, so the text is formatted here first and then
// handed over as the argument of a plain "%s".
void write_report(const char* text)
{
    const QZ::UniString format("%s", CC_Default);
    host_call<host_slot::report_write>(host_token(), std::int32_t{1}, &format, text);
}

} // namespace

void report_text(const char* format, ...)
{
    char text[8192] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    write_report(text);
}

void report_message(std::string_view text)
{
    const QZ::HostString copy(text);
    write_report(copy.c_str());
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
