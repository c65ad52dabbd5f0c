// A plug-in build as the host loads it: the one shared library of its folder,
// its two exports, its export record and its resource module.
#pragma once

#include "host/export_record.hpp"
#include "host/resources.hpp"

#include <filesystem>
#include <string>

// The host's major version in an export record's version word.
constexpr int export_major_version(std::uint32_t version_word) { return static_cast<int>(version_word >> 16); }

class PluginModule {
public:
    PluginModule() = default;
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;
    ~PluginModule();

    // Loads the one shared library (*.so, *.dll on Windows) of the folder, reads its export record and checks it
    // against the host's major version. False with a message when the folder
    // holds no single library, the exports are missing, or the build is for
    // another host; nothing stays loaded then.
    bool open(const std::filesystem::path& folder, int host_major, std::string& error);
    // Removes the resource module and unloads the library. Answers whether the
    // library is really gone from the process afterwards.
    bool close();

    const host_export_record& exports() const noexcept { return exports_; }
    SetImportedFuncAddrs_fn set_imported() const noexcept { return set_imported_; }
    QH::Module resource_module() const noexcept { return resource_module_; }
    const std::filesystem::path& file() const noexcept { return file_; }

private:
    void* handle_ = nullptr;
    std::filesystem::path file_;
    host_export_record exports_{};
    SetImportedFuncAddrs_fn set_imported_ = nullptr;
    QH::Module resource_module_ = QH::NoModule;
};
