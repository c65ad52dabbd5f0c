#include "module_lifecycle.hpp"

#include "host/resources.hpp"
#include "readers/3ds/chunk_names_3ds.hpp"
#include "support/host_calls.hpp"
#include "support/platform.hpp"

namespace module_lifecycle {

void loaded(void* module_handle)
{
    host_resource_module_set(QHInitModuleImageCache(module_handle));
    try {
        init_chunk_name_table();
    } catch (...) {
        // Without the table the 3DS trace names no chunk; loading goes on.
    }
}

void unloading()
{
    free_chunk_name_table();
    QHRemoveModuleImageCache(host_resource_module_get());
    host_resource_module_set(QH::NoModule);
}

} // namespace module_lifecycle

#ifdef _WIN32

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    try {
        if (reason == DLL_PROCESS_ATTACH) {
            module_lifecycle::loaded(instance);
        } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
            // Only on FreeLibrary: when the process ends (reserved set) the
            // host's runtime may already be gone, and the system frees all.
            module_lifecycle::unloading();
        }
    } catch (...) {
        // Nothing leaves the module's entry.
    }
    return TRUE;
}

#else

namespace {

// The module's load and unload work, held in a function-local static made
// while the module loads: it is destroyed when the module unloads (dlclose)
// or the process ends, and always before the runtime state that its
// construction touched first.
struct module_presence {
    module_presence() { module_lifecycle::loaded(platform::module_handle()); }
    ~module_presence() { module_lifecycle::unloading(); }
    module_presence(const module_presence&) = delete;
    module_presence& operator=(const module_presence&) = delete;
};

__attribute__((constructor)) void plugin_module_loaded()
{
    static module_presence presence;
}

} // namespace

#endif
