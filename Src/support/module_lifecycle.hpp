// What the plug-in does when the operating system loads and unloads its file:
// it keeps its module, opens the image cache of its resources and builds the
// tables that live as long as the module.
#pragma once

namespace module_lifecycle {

void loaded(void* module_handle);
void unloading();

} // namespace module_lifecycle
