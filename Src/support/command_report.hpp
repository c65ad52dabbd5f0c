// The reports of the commands: a fixed "Error point: ..." prefix joined with
// an object's own failure text, shown as a plain message (never a format).
#pragma once

#include "host/error_codes.hpp"
#include "host/uni_string.hpp"
#include "support/host_calls.hpp"

#include <string_view>

void report_error_point(std::string_view prefix, std::string_view message);

// Reports an undoable command that the host refused: "The command
// \"<title>\" was refused *code:name:description*".
void report_refused_command(std::string_view title, host_error answer);

// Runs the body as the undoable command `title` (UTF-8). The body reports its
// own failures (what it throws, the command's guard); a command the host
// refuses, so that the body never ran, is reported here. Answers the
// command's answer.
template <class Body>
host_error run_reported_command(std::string_view title, Body&& body)
{
    bool ran = false;
    const QZ::UniString text(title, CC_UTF8);
    const host_error answer = QLAPI_CallUndoableCommand(text, [&] {
        ran = true;
        return body();
    });
    if (answer != NoError && !ran) report_refused_command(title, answer);
    return answer;
}
