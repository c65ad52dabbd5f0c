// The operating-system layer on the stand-in runtime: code pages and the
// opener are the runtime's, the module is found through the dynamic loader.
#ifndef _WIN32

#include "platform.hpp"

#include "module_lifecycle.hpp"
#include "sim/control.hpp"
#include "uni_string.hpp"

#include <dlfcn.h>

namespace {

struct module_info {
    void* handle = nullptr;
    QZ::HostString file;
};

module_info& module()
{
    static module_info info;
    return info;
}

// Load and unload hooks of the shared library.
__attribute__((constructor)) void plugin_module_loaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&plugin_module_loaded), &info) != 0 && info.dli_fname != nullptr) {
        module().file = info.dli_fname;
        // A second open of an already loaded library only yields its handle.
        module().handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        if (module().handle != nullptr) dlclose(module().handle);
    }
    module_lifecycle::loaded(module().handle);
}

__attribute__((destructor)) void plugin_module_unloading()
{
    module_lifecycle::unloading();
    module().file.clear();
    module().file.shrink_to_fit();
    module().handle = nullptr;
}

} // namespace

namespace platform {

std::uint32_t console_input_code_page() { return sim::platform::code_pages().input; }
std::uint32_t console_output_code_page() { return sim::platform::code_pages().output; }

void set_console_code_pages(std::uint32_t input, std::uint32_t output)
{
    sim::platform::set_code_pages({input, output});
}

bool code_page_is_valid(std::uint32_t codePage) { return sim::platform::code_page_valid(codePage); }

void* module_handle() { return module().handle; }
std::string_view module_file_name() { return module().file; }

void open_with_system(std::u16string_view target)
{
    sim::platform::record_open(std::string(QZ::UniString(target).ToCStr(CC_UTF8)));
}

} // namespace platform

#endif
