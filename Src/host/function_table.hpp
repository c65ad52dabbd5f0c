// The host function table: one slot per host operation, at a fixed index
// shared by the plug-in and the stand-in host. The table has 577, 616 or 625
// entries (host 24, 25, 26); every slot lies below 577.
#pragma once

#include "error_codes.hpp"

#include <cstddef>
#include <cstdint>

namespace QZ { class UniString; }
struct host_menu_params;

enum class host_slot : std::uint16_t {
    menu_register = 12,
    menu_handler_install = 13,
    report_write = 20,
    env_request = 30,
    call_undoable_command = 40,
    element_defaults_get = 60,
    element_create = 61,
    element_memo_dispose = 62,
    libpart_create = 80,
    libpart_section_new = 81,
    libpart_section_write = 82,
    libpart_section_end = 83,
    libpart_section_add = 84,
    libpart_params_build = 85,
    libpart_params_get = 86,
    libpart_details_set = 87,
    libpart_save = 88,
    libpart_search = 89,
    libpart_register = 90,
    attribute_get = 110,
    attribute_search = 111,
    attribute_create = 112,
    attribute_defs_dispose = 113,
};

constexpr std::size_t max_host_slot = 576;

using host_function_table = void* [];

using MenuCommandHandler_fn = host_error (*)(const host_menu_params* params);
using host_undoable_body_fn = host_error (*)(void* context);

// Signature of each slot.
template <host_slot S>
struct host_slot_signature;

template <> struct host_slot_signature<host_slot::menu_register> {
    // menu id, prompt id, value, flags
    using type = host_error (*)(std::int16_t, std::int16_t, std::int32_t, std::int32_t);
};
template <> struct host_slot_signature<host_slot::menu_handler_install> {
    using type = host_error (*)(void* token, std::int16_t menuId, MenuCommandHandler_fn handler);
};
template <> struct host_slot_signature<host_slot::report_write> {
    // token, flag, format, printf-style arguments (UTF-8 for %s)
    using type = host_error (*)(void* token, std::int32_t flag, const QZ::UniString* format, ...);
};
template <> struct host_slot_signature<host_slot::env_request> {
    // token, four-letter request code, two request-specific pointers
    using type = host_error (*)(void* token, std::uint32_t code, void* first, void* second);
};
template <> struct host_slot_signature<host_slot::call_undoable_command> {
    using type = host_error (*)(void* token, const QZ::UniString* title, host_undoable_body_fn body, void* context);
};

// Four-letter request code, the first letter in the top byte ('GLIB' = 0x474C4942).
constexpr std::uint32_t request_code(const char (&four)[5])
{
    return (std::uint32_t(std::uint8_t(four[0])) << 24) | (std::uint32_t(std::uint8_t(four[1])) << 16) |
           (std::uint32_t(std::uint8_t(four[2])) << 8) | std::uint32_t(std::uint8_t(four[3]));
}
static_assert(request_code("GLIB") == 0x474C4942);

namespace host_request {
constexpr std::uint32_t GetLibraries = request_code("GLIB");
constexpr std::uint32_t SetLibraries = request_code("SLIB");
constexpr std::uint32_t AddLibrary = request_code("ALIB");
constexpr std::uint32_t ApplicationInfo = request_code("APPL");
constexpr std::uint32_t SpecialFolder = 0x47535046;
constexpr std::uint32_t LibPartOverwrite = request_code("OWLP");
constexpr std::uint32_t Storeys = 0x4753544F;
constexpr std::uint32_t CopyFiles = request_code("CFIL");
constexpr std::uint32_t GetGeoLocation = request_code("GGEO");
constexpr std::uint32_t SetGeoLocation = request_code("SGEO");
constexpr std::uint32_t GetProjectLocation = request_code("GPLA");
constexpr std::uint32_t SetProjectLocation = request_code("CPLA");
constexpr std::uint32_t SetupAttributeControl = request_code("SUCC");
constexpr std::uint32_t RegularizePolygon = request_code("REPO");
constexpr std::uint32_t DisposeRegularizedPolygon = request_code("DRPL");
} // namespace host_request
