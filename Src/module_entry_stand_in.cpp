// The module's entry on the stand-in runtime: a constructor function runs
// when the shared object is loaded (or the test program starts), with the
// module handle the stand-in's platform layer answers.
#include "module_lifecycle.hpp"

#include "support/platform.hpp"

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
