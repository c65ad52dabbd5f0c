#include "module_lifecycle.hpp"

#include "host/resources.hpp"
#include "readers/3ds/chunk_names_3ds.hpp"
#include "support/host_calls.hpp"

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
