#include "module_lifecycle.hpp"

#include "host_calls.hpp"
#include "resources.hpp"

namespace {

QH::Module& resource_module()
{
    static QH::Module module = QH::NoModule;
    return module;
}

} // namespace

namespace module_lifecycle {

void loaded(void* moduleHandle)
{
    resource_module() = QHInitModuleImageCache(moduleHandle);
}

void unloading()
{
    QHRemoveModuleImageCache(resource_module());
    resource_module() = QH::NoModule;
}

} // namespace module_lifecycle

QH::Module host_resource_module_get() { return resource_module(); }
