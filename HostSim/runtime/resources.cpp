// The resource library of the stand-in runtime. On Linux a loaded module
// hands over its resource table through the function named by
// QH::ModuleResourceSymbol; on Windows its resources are the module's own,
// found by type (the four letters as a name) and number. The bytes stay in
// the module and are read in place, every read bounded by the resource's size.
#include "host/resources.hpp"

#include "host/diagnostics.hpp"
#include "sim/control.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstring>
#include <map>

namespace {

// An open resource module: a registered table, or a Windows module whose own
// resources are read.
struct OpenModule {
    const QH::ModuleResourceTable* table = nullptr;
    void* system_module = nullptr;
};

struct ResourceState {
    std::map<void*, const QH::ModuleResourceTable*> registered;
    std::map<QH::Module, OpenModule> open;
    QH::Module next = 1;
};

ResourceState& state() noexcept
{
    static ResourceState s;
    return s;
}

const OpenModule* open_module(QH::Module module) noexcept
{
    const auto it = state().open.find(module);
    return it == state().open.end() ? nullptr : &it->second;
}

#ifdef _WIN32

std::span<const unsigned char> system_resource(void* system_module, std::uint32_t type, std::int32_t id)
{
    if (id < 1 || id > 0xFFFF) return {};
    const wchar_t name[5] = {wchar_t((type >> 24) & 0xFF), wchar_t((type >> 16) & 0xFF), wchar_t((type >> 8) & 0xFF),
                             wchar_t(type & 0xFF), 0};
    const auto module = static_cast<HMODULE>(system_module);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), name);
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded == nullptr ? nullptr : LockResource(loaded);
    if (data == nullptr) return {};
    return {static_cast<const unsigned char*>(data), SizeofResource(module, found)};
}

// The module holds resources of the plug-in when it has its identity record.
bool has_resources(void* system_module) { return !system_resource(system_module, QH::Identity, 1).empty(); }

#endif

} // namespace

namespace QH {

std::span<const unsigned char> GetResource(Module module, std::uint32_t type, std::int32_t id)
{
    const OpenModule* open = open_module(module);
    if (open == nullptr) return {};
#ifdef _WIN32
    if (open->system_module != nullptr) return system_resource(open->system_module, type, id);
#endif
    const ModuleResourceTable* table = open->table;
    if (table == nullptr || table->entries == nullptr) return {};
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const ModuleResource& entry = table->entries[i];
        if (entry.type == type && entry.id == id) {
            if (entry.data == nullptr) return {};
            return {entry.data, entry.size};
        }
    }
    return {};
}

} // namespace QH

host_error QHGetIndString_ParamAdapter(QZ::UniString* text, std::int32_t res_id, std::int32_t index, QH::Module module)
{
    if (text == nullptr) return APIERR_BADPARS;
    text->Clear();
    const std::span<const unsigned char> list = QH::GetResource(module, QH::StringList, res_id);
    if (list.empty()) return APIERR_BADID;
    if (index < 1) return APIERR_BADINDEX;
    // Items are NUL-terminated UTF-8 texts one after the other; a last item
    // without its NUL ends at the end of the resource.
    std::size_t at = 0;
    for (std::int32_t item = 1; at < list.size(); ++item) {
        const void* nul = std::memchr(list.data() + at, 0, list.size() - at);
        const std::size_t end = nul == nullptr ? list.size() : static_cast<std::size_t>(
                                                                   static_cast<const unsigned char*>(nul) - list.data());
        if (item == index) {
            *text = QZ::UniString(std::string_view(reinterpret_cast<const char*>(list.data() + at), end - at), CC_UTF8);
            return NoError;
        }
        at = end + 1;
    }
    return APIERR_BADINDEX;
}

QH::Module QHInitModuleImageCache(void* module_handle)
{
    ResourceState& s = state();
    OpenModule open;
    if (const auto it = s.registered.find(module_handle); it != s.registered.end()) {
        open.table = it->second;
    } else if (module_handle != nullptr) {
#ifdef _WIN32
        if (has_resources(module_handle)) open.system_module = module_handle;
#else
        void* symbol = dlsym(module_handle, QH::ModuleResourceSymbol);
        if (symbol != nullptr) open.table = reinterpret_cast<QH::ModuleResourceFunction>(symbol)();
#endif
    }
    if (open.table == nullptr && open.system_module == nullptr) {
        QJPrintf("QHInitModuleImageCache: the module has no resource table \"%s\"", QH::ModuleResourceSymbol);
        return QH::NoModule;
    }
    const QH::Module module = s.next++;
    s.open[module] = open;
    return module;
}

void QHRemoveModuleImageCache(QH::Module module) { state().open.erase(module); }

namespace sim::resources {

void register_module(void* handle, const QH::ModuleResourceTable* table)
{
    if (table == nullptr) {
        state().registered.erase(handle);
    } else {
        state().registered[handle] = table;
    }
}

std::size_t open_modules() noexcept { return state().open.size(); }

} // namespace sim::resources
