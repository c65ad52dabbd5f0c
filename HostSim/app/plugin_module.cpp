/*
 * Finds the single shared library of a folder, loads it through thin wrappers over the platform's
 * loader and takes from it two functions and a filled export record. Opening first closes what was
 * loaded before, then checks the folder, the library count, the exports, the version and the entry
 * points in that order. A failure after the load goes through close, which gives up the resource
 * module, then the library. The handle decides whether there is anything to close, so closing
 * twice does no harm.
 */
#include "plugin_module.hpp"
#include "sim/control.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <vector>

namespace {

#ifdef _WIN32

constexpr const char* library_extension = ".dll";

void* load_library(const std::filesystem::path& file, std::string& why)
{
    HMODULE module = LoadLibraryW(file.c_str());
    if (module == nullptr) why = "system error " + std::to_string(GetLastError());
    return module;
}

void* library_function(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void unload_library(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

bool still_loaded(const std::filesystem::path& file) { return GetModuleHandleW(file.c_str()) != nullptr; }

#else

constexpr const char* library_extension = ".so";

void* load_library(const std::filesystem::path& file, std::string& why)
{
    // RTLD_NOW resolves the library's undefined functions here, so a missing one is a load error
    // with a message and not a crash at its first call. RTLD_LOCAL keeps its symbols out of the
    // lookup of libraries loaded later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may answer null, which must not be assigned to a std::string.
        const char* error = dlerror();
        why = error != nullptr ? error : "unknown reason";
    }
    return handle;
}

void* library_function(void* handle, const char* name) { return dlsym(handle, name); }

void unload_library(void* handle) { dlclose(handle); }

// A library that keeps itself loaded (unique symbols, RTLD_NODELETE)
// answers a no-load open; its unload hooks have not run then.
bool still_loaded(const std::filesystem::path& file)
{
    // RTLD_NOLOAD loads nothing, but a successful answer adds a reference to the library; the
    // dlclose below gives it back.
    void* still = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still == nullptr) return false;
    dlclose(still);
    return true;
}

#endif

// The shared libraries directly in the folder, in name order.
std::vector<std::filesystem::path> libraries_in(const std::filesystem::path& folder, std::error_code& ec)
{
    std::vector<std::filesystem::path> found;
    // A folder that cannot be opened yields the end iterator, and a failing step sets ec and ends
    // the loop. The caller must look at ec before it trusts the list.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == library_extension && it->is_regular_file(ec)) found.push_back(it->path());
    }
    // Directory iteration has no defined order.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

PluginModule::~PluginModule() { close(); }

bool PluginModule::open(const std::filesystem::path& folder, int host_major, std::string& error)
{
    close();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "plug-in folder " + sim::paths::utf8(folder) + " is not a folder";
        return false;
    }
    const std::vector<std::filesystem::path> libraries = libraries_in(folder, ec);
    if (ec) {
        error = "plug-in folder " + sim::paths::utf8(folder) + " cannot be read: " + ec.message();
        return false;
    }
    if (libraries.size() != 1) {
        error = "plug-in folder " + sim::paths::utf8(folder) + " holds " + std::to_string(libraries.size()) +
                " shared libraries; the host loads exactly one";
        return false;
    }
    file_ = libraries.front();
    std::string why;
    handle_ = load_library(file_, why);
    // With no handle there is nothing to undo, so this failure returns without close.
    if (handle_ == nullptr) {
        error = "plug-in " + sim::paths::utf8(file_) + " cannot be loaded: " + why;
        return false;
    }
    auto get_exports = reinterpret_cast<GetExportedFuncAddrs_fn>(library_function(handle_, GetExportedFuncAddrs_name));
    set_imported_ = reinterpret_cast<SetImportedFuncAddrs_fn>(library_function(handle_, SetImportedFuncAddrs_name));
    if (get_exports == nullptr || set_imported_ == nullptr) {
        error = "plug-in " + sim::paths::utf8(file_) + " lacks the exports " + GetExportedFuncAddrs_name + " and " +
                SetImportedFuncAddrs_name;
        close();
        return false;
    }
    // Cleared first, so that a field the plug-in does not set cannot show a value from an earlier
    // load.
    exports_ = host_export_record{};
    get_exports(&exports_);
    // The major version is the upper half of the word: 0x001A0000 gives 26.
    const int major = export_major_version(exports_.version_word);
    if (major != host_major) {
        error = "plug-in " + sim::paths::utf8(file_) + " is built for host " + std::to_string(major) + ", this host is " +
                std::to_string(host_major);
        close();
        return false;
    }
    if (exports_.check_environment == nullptr || exports_.register_interface == nullptr ||
        exports_.initialize == nullptr || exports_.free_data == nullptr) {
        error = "plug-in " + sim::paths::utf8(file_) + " leaves an entry point of its export record empty";
        close();
        return false;
    }
    resource_module_ = QHInitModuleImageCache(handle_);
    return true;
}

bool PluginModule::close()
{
    if (handle_ == nullptr) return true;
    // The resource module was made from this handle, so it is removed while the library is still
    // loaded.
    if (resource_module_ != QH::NoModule) QHRemoveModuleImageCache(resource_module_);
    resource_module_ = QH::NoModule;
    unload_library(handle_);
    handle_ = nullptr;
    set_imported_ = nullptr;
    // file_ is kept past the unload because this question is asked by path, not by handle.
    return !still_loaded(file_);
}
