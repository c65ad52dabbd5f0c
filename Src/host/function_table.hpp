// The host function table: one slot per host operation, at a fixed index
// shared by the plug-in and the stand-in host. The table has 577, 616 or 625
// entries (host 24, 25, 26); every slot lies below 577.
#pragma once

#include "host/error_codes.hpp"

#include <cstddef>
#include <cstdint>

namespace QZ { class UniString; }
struct host_menu_params;
// Records of the host version's layout (element_records.hpp and the others);
// the table only passes their addresses.
struct host_element_record;
struct host_element_memo;
struct host_libpart_record;
struct host_libpart_section_header;
struct host_libpart_details_record;
struct host_attribute_record;
struct host_attribute_defs_record;
using host_attribute_index = std::uint32_t;
using QWHandle = char**;

enum class host_slot : std::uint16_t {
    menu_register = 12,
    menu_handler_install = 13,
    report_write = 20,
    env_request = 30,
    call_undoable_command = 40,
    element_defaults_get = 60,
    element_create = 61,
    element_memo_dispose = 62,
    element_type_set = 63,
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
    attribute_index_make = 114,
    attribute_index_value = 115,
    geometry_request = 130,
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
    using type = host_error (*)(void* token, std::int16_t menu_id, MenuCommandHandler_fn handler);
};
template <> struct host_slot_signature<host_slot::report_write> {
    // token, flag, format, printf-style arguments (UTF-8 for %s)
    using type = host_error (*)(void* token, std::int32_t flag, const QZ::UniString* format, ...);
};
template <> struct host_slot_signature<host_slot::env_request> {
    // token, four-letter request code, three request-specific pointers
    using type = host_error (*)(void* token, std::uint32_t code, void* first, void* second, void* third);
};
template <> struct host_slot_signature<host_slot::call_undoable_command> {
    using type = host_error (*)(void* token, const QZ::UniString* title, host_undoable_body_fn body, void* context);
};

// Elements. The memo's handles belong to the memo once the host has filled
// it; element_memo_dispose kills them.
template <> struct host_slot_signature<host_slot::element_type_set> {
    using type = host_error (*)(void* token, host_element_record* element, std::int32_t type_id);
};
template <> struct host_slot_signature<host_slot::element_defaults_get> {
    using type = host_error (*)(void* token, host_element_record* element, host_element_memo* memo);
};
template <> struct host_slot_signature<host_slot::element_create> {
    using type = host_error (*)(void* token, host_element_record* element, const host_element_memo* memo);
};
template <> struct host_slot_signature<host_slot::element_memo_dispose> {
    using type = host_error (*)(host_element_memo* memo);
};

// Library parts: one part is open from libpart_create to libpart_save, and
// at most one section of it between section_new and section_end.
template <> struct host_slot_signature<host_slot::libpart_create> {
    using type = host_error (*)(void* token, host_libpart_record* part);
};
template <> struct host_slot_signature<host_slot::libpart_section_new> {
    using type = host_error (*)(const host_libpart_section_header* header);
};
template <> struct host_slot_signature<host_slot::libpart_section_write> {
    // length in bytes (no terminating zero), 8-bit text
    using type = host_error (*)(std::int32_t length, const char* text);
};
template <> struct host_slot_signature<host_slot::libpart_section_end> {
    using type = host_error (*)(void* token);
};
template <> struct host_slot_signature<host_slot::libpart_section_add> {
    // header, the whole content, an optional text
    using type = host_error (*)(void* token, const host_libpart_section_header* header, QWHandle content,
                                const QZ::UniString* text);
};
template <> struct host_slot_signature<host_slot::libpart_params_build> {
    // part, parameter records, A, B, (none), out parameter data, (none)
    using type = host_error (*)(void* token, const host_libpart_record* part, QWHandle params, double* a, double* b,
                                void* reserved1, QWHandle* data, void* reserved2);
};
template <> struct host_slot_signature<host_slot::libpart_params_get> {
    // library-part index, out A, out B, out count, out handle of parameter records
    using type = host_error (*)(void* token, std::int32_t libpart_index, double* a, double* b, std::int32_t* count,
                                QWHandle* params);
};
template <> struct host_slot_signature<host_slot::libpart_details_set> {
    using type = host_error (*)(void* token, const host_libpart_record* part, QWHandle data,
                                const host_libpart_details_record* details);
};
template <> struct host_slot_signature<host_slot::libpart_save> {
    using type = host_error (*)(void* token, host_libpart_record* part);
};
template <> struct host_slot_signature<host_slot::libpart_search> {
    using type = host_error (*)(void* token, host_libpart_record* part);
};
template <> struct host_slot_signature<host_slot::libpart_register> {
    using type = host_error (*)(void* token, host_libpart_record* part);
};

// Attributes.
template <> struct host_slot_signature<host_slot::attribute_get> {
    using type = host_error (*)(void* token, host_attribute_record* attribute);
};
template <> struct host_slot_signature<host_slot::attribute_search> {
    using type = host_error (*)(void* token, host_attribute_record* attribute);
};
template <> struct host_slot_signature<host_slot::attribute_create> {
    // the definitions may be null
    using type = host_error (*)(void* token, host_attribute_record* attribute, host_attribute_defs_record* defs);
};
template <> struct host_slot_signature<host_slot::attribute_defs_dispose> {
    using type = host_error (*)(host_attribute_defs_record* defs);
};
template <> struct host_slot_signature<host_slot::attribute_index_make> {
    using type = host_error (*)(void* token, std::int32_t number, host_attribute_index* index);
};
template <> struct host_slot_signature<host_slot::attribute_index_value> {
    using type = host_error (*)(void* token, host_attribute_index index, std::int32_t* number);
};

// Geometry requests ('REPO', 'DRPL'): token, request code, three
// request-specific pointers.
template <> struct host_slot_signature<host_slot::geometry_request> {
    using type = host_error (*)(void* token, std::uint32_t code, void* first, void* second, void* third);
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
