// The host's resource library: string lists, module resources and the module
// image cache. A plug-in module carries its resources (dialogs, string lists,
// help lists, icons, identity record) embedded; the table below is how the
// module hands them to the library.
#pragma once

#include "host/error_codes.hpp"
#include "host/uni_string.hpp"

#include <cstdint>
#include <span>

namespace QH {

// The resource module: the image cache opened for a loaded module.
using Module = std::intptr_t;
constexpr Module NoModule = 0;

constexpr std::uint32_t resource_type(const char (&four)[5])
{
    return (std::uint32_t(std::uint8_t(four[0])) << 24) | (std::uint32_t(std::uint8_t(four[1])) << 16) |
           (std::uint32_t(std::uint8_t(four[2])) << 8) | std::uint32_t(std::uint8_t(four[3]));
}

// Resource kinds.
constexpr std::uint32_t StringList = resource_type("STR#");   // NUL-terminated UTF-8 items
constexpr std::uint32_t Dialog = resource_type("QDLG");       // dialog description (JSON text)
constexpr std::uint32_t HelpList = resource_type("QHLP");     // help list of a dialog
constexpr std::uint32_t Icon = resource_type("QICN");         // picture of an icon
constexpr std::uint32_t Identity = resource_type("QIDN");     // the plug-in's identity record

struct ModuleResource {
    std::uint32_t type;
    std::int32_t id;
    const unsigned char* data;
    std::uint32_t size;
};

struct ModuleResourceTable {
    std::uint32_t count;
    const ModuleResource* entries;
};

// Name of the function through which a module hands over its table.
inline constexpr const char* ModuleResourceSymbol = "StrucoraModuleResources";
using ModuleResourceFunction = const ModuleResourceTable* (*)();

// The bytes of one resource, or an empty span when the module has none.
std::span<const unsigned char> GetResource(Module module, std::uint32_t type, std::int32_t id);

} // namespace QH

// One item (from 1) of string list res_id of the module.
host_error QHGetIndString_ParamAdapter(QZ::UniString* text, std::int32_t res_id, std::int32_t index, QH::Module module);

// Opens the image cache of a loaded module (its OS handle) and answers the
// resource module; removed again when the module unloads.
QH::Module QHInitModuleImageCache(void* module_handle);
void QHRemoveModuleImageCache(QH::Module module);
