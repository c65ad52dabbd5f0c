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
    const char* file = "";   // the loader's copy of the path, valid while loaded
};

module_info& module()
{
    static module_info info;
    return info;
}

// The module's load and unload work. Held in a function-local static made
// while the module loads: it is destroyed when the module unloads (dlclose)
// or the process ends, and always before the runtime state that its
// construction touched first.
struct module_presence {
    module_presence()
    {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&module), &info) != 0 && info.dli_fname != nullptr) {
            module().file = info.dli_fname;
            // Opening an already loaded library again only yields its handle.
            module().handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
            // Linked into a program rather than loaded (the unit tests): the program's own handle.
            if (module().handle == nullptr) module().handle = dlopen(nullptr, RTLD_NOW);
            if (module().handle != nullptr) dlclose(module().handle);
        }
        module_lifecycle::loaded(module().handle);
    }
    ~module_presence()
    {
        module_lifecycle::unloading();
        module() = module_info{};
    }
    module_presence(const module_presence&) = delete;
    module_presence& operator=(const module_presence&) = delete;
};

__attribute__((constructor)) void plugin_module_loaded()
{
    static module_presence presence;
}

} // namespace

namespace platform {

std::uint32_t console_input_code_page() { return sim::platform::code_pages().input; }
std::uint32_t console_output_code_page() { return sim::platform::code_pages().output; }

void set_console_code_pages(std::uint32_t input, std::uint32_t output)
{
    sim::platform::set_code_pages({input, output});
}

bool code_page_is_valid(std::uint32_t code_page) { return sim::platform::code_page_valid(code_page); }

void* module_handle() { return module().handle; }
std::string_view module_file_name() { return module().file; }

void open_with_system(std::u16string_view target)
{
    sim::platform::record_open(std::string(QZ::UniString(target).ToCStr(CC_UTF8)));
}

} // namespace platform

#endif
