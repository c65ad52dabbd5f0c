// The plug-in's spine: the exports, the entry points, the menus and the
// dispatch of menu picks to the commands.
#pragma once

#include "host/export_record.hpp"
#include "host/records.hpp"

// The module's exports, undecorated: the two functions the host looks up and
// nothing else (everything else has hidden visibility).
#ifdef _WIN32
#define QUORVIK_EXPORT __declspec(dllexport)
#else
#define QUORVIK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
QUORVIK_EXPORT void GetExportedFuncAddrs(host_export_record* record) noexcept;
QUORVIK_EXPORT host_error SetImportedFuncAddrs(const void* table) noexcept;
}

std::int32_t plugin_check_environment(host_env_record* environment);
host_error plugin_register_interface();
host_error plugin_initialize();
host_error plugin_free_data();

host_error MenuCommandHandler(const host_menu_params* params) noexcept;
