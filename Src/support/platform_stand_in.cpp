// The operating-system layer on the stand-in runtime: code pages, the opener
// and the module lookup are the runtime's stand-ins for the system's. The
// module's layer off Windows, and the test programs' layer everywhere.
#include "support/platform.hpp"

#include "host/uni_string.hpp"
#include "sim/platform.hpp"

namespace {

// Any object of this module names the module to the loader.
const char module_marker = 0;

} // namespace

namespace platform {

std::uint32_t console_input_code_page() { return sim::platform::code_pages().input; }
std::uint32_t console_output_code_page() { return sim::platform::code_pages().output; }

void set_console_code_pages(std::uint32_t input, std::uint32_t output)
{
    sim::platform::set_code_pages({input, output});
}

bool code_page_is_valid(std::uint32_t code_page) { return sim::platform::code_page_valid(code_page); }

void* module_handle() { return sim::platform::module_of(&module_marker).handle; }
std::string_view module_file_name() { return sim::platform::module_of(&module_marker).file; }

void open_with_system(std::u16string_view target)
{
    sim::platform::record_open(std::string(QZ::UniString(target).ToCStr(CC_UTF8)));
}

} // namespace platform
