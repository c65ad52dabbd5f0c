// The operating system's calls that the plug-in's platform layer makes, as
// the stand-in runtime plays them. The only stand-in header the plug-in sees.
#pragma once

#include <cstdint>
#include <string>

namespace sim::platform {

struct CodePages {
    std::uint32_t input = 850;
    std::uint32_t output = 850;
};
CodePages code_pages() noexcept;
void set_code_pages(CodePages pages) noexcept;
bool code_page_valid(std::uint32_t code_page) noexcept;
// Hands a target (UTF-8) to the system opener.
void record_open(std::string target);

// The loaded file that holds `address`: the loader's handle of it (the
// program's own when the code is linked into a program) and its path.
struct Module {
    void* handle = nullptr;
    std::string file;
};
const Module& module_of(const void* address);

} // namespace sim::platform
