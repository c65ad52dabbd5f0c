// The module's entry on Windows: the loader calls DllMain when the DLL is
// loaded and unloaded.
#include "module_lifecycle.hpp"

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
