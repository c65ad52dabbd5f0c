#include "plugin_stand_in.hpp"

#include "Quorvik.hpp"
#include "host_table.hpp"
#include "platform.hpp"
#include "uni_string.hpp"

#include <array>
#include <cstdarg>

namespace {

struct state {
    std::string plugin_file;
    bool norwegian = false;
    std::vector<std::string> reports;
    std::vector<std::string> opened;
    std::array<void*, host_build::function_table_entries> table{};
};

state& current()
{
    static state value;
    return value;
}

// The plug-in hands every report as the format "%s" and one text.
host_error record_report(void*, std::int32_t, const QZ::UniString* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = va_arg(args, const char*);
    va_end(args);
    current().reports.emplace_back(text != nullptr ? text : "");
    return NoError;
}

} // namespace

namespace stand_in {

void set_plugin_file(const std::string& path) { current().plugin_file = path; }
void set_norwegian(bool norwegian) { current().norwegian = norwegian; }

void install_host_table()
{
    current().table[static_cast<std::size_t>(host_slot::report_write)] = reinterpret_cast<void*>(&record_report);
    host_table::set(current().table.data());
}

const std::vector<std::string>& reports() { return current().reports; }
const std::vector<std::string>& opened() { return current().opened; }

void clear_records()
{
    current().reports.clear();
    current().opened.clear();
}

} // namespace stand_in

namespace platform {

std::string_view module_file_name() { return current().plugin_file; }

void open_with_system(std::u16string_view target)
{
    current().opened.emplace_back(QZ::UniString(target).ToCStr(CC_UTF8));
}

} // namespace platform

bool host_language_is_norwegian() { return current().norwegian; }
