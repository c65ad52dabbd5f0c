#include "support/command_report.hpp"

#include "support/errors.hpp"

#include "host/memory.hpp"

void report_error_point(std::string_view prefix, std::string_view message)
{
    QZ::HostString text(prefix);
    text.append(message);
    report_message(text);
}
