/*
 * Builds two reports: one joins prefix and message into a single text, the other prints the title
 * by its length, as a view need not end in zero.
 */
#include "support/command_report.hpp"

#include "support/errors.hpp"

#include "host/memory.hpp"

void report_error_point(std::string_view prefix, std::string_view message)
{
    QZ::HostString text(prefix);
    text.append(message);
    report_message(text);
}

void report_refused_command(std::string_view title, host_error answer)
{
    char code[512] = {};
    format_host_error(code, sizeof code, "*%d:%s:%s*", answer);
    report_text("The command \"%.*s\" was refused %s", static_cast<int>(title.size()), title.data(), code);
}
