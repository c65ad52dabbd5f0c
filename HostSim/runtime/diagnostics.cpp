// Debug print and system beep of the stand-in runtime: both are recorded for
// the stand-in host and the tests; the print also goes to standard error.
#include "host/diagnostics.hpp"

#include "sim/control.hpp"
#include "utf.hpp"

#include <cstdarg>
#include <cstdio>

namespace {

struct Records {
    std::vector<std::string> prints;
    std::size_t beeps = 0;
};

Records& records() noexcept
{
    static Records r;
    return r;
}

} // namespace

void QJPrintf(const char* format, ...)
{
    if (format == nullptr) return;
    QZ::HostString text;
    std::va_list args;
    va_start(args, format);
    const bool formatted = sim::utf::vformat(text, format, args);
    va_end(args);
    if (!formatted) return;
    try {
        records().prints.emplace_back(text.data(), text.size());
    } catch (...) {
        // The print still reaches standard error.
    }
    const bool ends_line = !text.empty() && text.back() == '\n';
    std::fprintf(stderr, "%s%s", text.c_str(), ends_line ? "" : "\n");
}

void QZSysBeep() { ++records().beeps; }

namespace sim::record {

const std::vector<std::string>& debug_prints() noexcept { return records().prints; }
std::size_t beeps() noexcept { return records().beeps; }

void clear() noexcept
{
    records().prints.clear();
    records().beeps = 0;
}

} // namespace sim::record
