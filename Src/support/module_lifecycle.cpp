#include "module_lifecycle.hpp"

#include "host_calls.hpp"
#include "readers/3ds/chunk_names_3ds.hpp"
#include "resources.hpp"

namespace {

QH::Module& resource_module()
{
    static QH::Module module = QH::NoModule;
    return module;
}

} // namespace

namespace module_lifecycle {

void loaded(void* module_handle)
{
    resource_module() = QHInitModuleImageCache(module_handle);
    try {
        init_chunk_name_table();
    } catch (...) {
        // Without the table the 3DS trace names no chunk; loading goes on.
    }
}

void unloading()
{
    free_chunk_name_table();
    QHRemoveModuleImageCache(resource_module());
    resource_module() = QH::NoModule;
}

} // namespace module_lifecycle

QH::Module host_resource_module_get() { return resource_module(); }
