#include "plugin_module.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace {

// The shared libraries directly in the folder, in name order.
std::vector<std::filesystem::path> libraries_in(const std::filesystem::path& folder, std::error_code& ec)
{
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".so" && it->is_regular_file(ec)) found.push_back(it->path());
    }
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
        error = "plug-in folder " + folder.string() + " is not a folder";
        return false;
    }
    const std::vector<std::filesystem::path> libraries = libraries_in(folder, ec);
    if (ec) {
        error = "plug-in folder " + folder.string() + " cannot be read: " + ec.message();
        return false;
    }
    if (libraries.size() != 1) {
        error = "plug-in folder " + folder.string() + " holds " + std::to_string(libraries.size()) +
                " shared libraries; the host loads exactly one";
        return false;
    }
    file_ = libraries.front();
    handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error = "plug-in " + file_.string() + " cannot be loaded: " + (why != nullptr ? why : "unknown reason");
        return false;
    }
    auto get_exports = reinterpret_cast<GetExportedFuncAddrs_fn>(dlsym(handle_, GetExportedFuncAddrs_name));
    set_imported_ = reinterpret_cast<SetImportedFuncAddrs_fn>(dlsym(handle_, SetImportedFuncAddrs_name));
    if (get_exports == nullptr || set_imported_ == nullptr) {
        error = "plug-in " + file_.string() + " lacks the exports " + GetExportedFuncAddrs_name + " and " +
                SetImportedFuncAddrs_name;
        close();
        return false;
    }
    exports_ = host_export_record{};
    get_exports(&exports_);
    const int major = export_major_version(exports_.version_word);
    if (major != host_major) {
        error = "plug-in " + file_.string() + " is built for host " + std::to_string(major) + ", this host is " +
                std::to_string(host_major);
        close();
        return false;
    }
    if (exports_.check_environment == nullptr || exports_.register_interface == nullptr ||
        exports_.initialize == nullptr || exports_.free_data == nullptr) {
        error = "plug-in " + file_.string() + " leaves an entry point of its export record empty";
        close();
        return false;
    }
    resource_module_ = QHInitModuleImageCache(handle_);
    return true;
}

bool PluginModule::close()
{
    if (handle_ == nullptr) return true;
    if (resource_module_ != QH::NoModule) QHRemoveModuleImageCache(resource_module_);
    resource_module_ = QH::NoModule;
    dlclose(handle_);
    handle_ = nullptr;
    set_imported_ = nullptr;
    // A library that keeps itself loaded (unique symbols, RTLD_NODELETE)
    // answers a no-load open; its unload hooks have not run then.
    void* still = dlopen(file_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still == nullptr) return true;
    dlclose(still);
    return false;
}
