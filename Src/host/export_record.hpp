// The export record that GetExportedFuncAddrs fills: read by the host at fixed
// places, so its layout is the same in every build.
#pragma once

#include "host/error_codes.hpp"

#include <cstddef>
#include <cstdint>

// Carries a module's four entry points and its version fields to the host through one export,
// while the other takes a table in; the assertions stop a build whose layout has shifted.
struct host_env_record;

using entry_check_environment_fn = std::int32_t (*)(host_env_record* environment);
using entry_register_interface_fn = host_error (*)();
using entry_initialize_fn = host_error (*)(void* token);
using entry_free_data_fn = host_error (*)();

struct host_export_record {
    std::uint32_t version_word;
    // Fills bytes 4 to 7, so the 8-byte aligned pointers start at 8 without hidden padding.
    std::uint8_t reserved0[4];
    entry_check_environment_fn check_environment;
    entry_register_interface_fn register_interface;
    entry_initialize_fn initialize;
    entry_free_data_fn free_data;
    // For host 26 this is 26000, whereas version_word holds 26 in its high half (0x001A0001).
    std::uint32_t host_version_number;
    // 44 + 76 = 120, a multiple of 8, so no tail padding follows.
    std::uint8_t reserved1[76];
};

// With 4-byte pointers register_interface would land at 12, not 16.
static_assert(sizeof(void*) == 8, "the plug-in is built for 64-bit hosts");
static_assert(sizeof(host_export_record) == 120);
static_assert(offsetof(host_export_record, version_word) == 0);
static_assert(offsetof(host_export_record, check_environment) == 8);
static_assert(offsetof(host_export_record, register_interface) == 16);
static_assert(offsetof(host_export_record, initialize) == 24);
static_assert(offsetof(host_export_record, free_data) == 32);
static_assert(offsetof(host_export_record, host_version_number) == 40);

// The two exports of a plug-in module.
extern "C" {
using GetExportedFuncAddrs_fn = void (*)(host_export_record* record);
using SetImportedFuncAddrs_fn = host_error (*)(const void* table);
}
inline constexpr const char* GetExportedFuncAddrs_name = "GetExportedFuncAddrs";
inline constexpr const char* SetImportedFuncAddrs_name = "SetImportedFuncAddrs";
