// The operating-system services the plug-in uses outside the host: its own
// module, the console code pages and the system opener. Two implementations:
// Windows, and the stand-in runtime's.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

std::uint32_t console_input_code_page();
std::uint32_t console_output_code_page();
void set_console_code_pages(std::uint32_t input, std::uint32_t output);
bool code_page_is_valid(std::uint32_t code_page);

// The OS handle of the plug-in module and its file's path (UTF-8), known
// from load to unload.
void* module_handle();
std::string_view module_file_name();

// Opens a web address or a file with the application registered for it,
// without a command interpreter. The outcome is not reported.
void open_with_system(std::u16string_view target);

} // namespace platform
