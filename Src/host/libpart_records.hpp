// Library-part records as each host version lays them out: the part itself,
// the header of a section of it, a parameter, and the parameter details.
#pragma once

#include "host/file_system.hpp"
#include "host/host_version.hpp"
#include "host/memory_handles.hpp"

#include <cstdint>

namespace host_libpart_kind {
constexpr std::uint32_t Object = 4;
constexpr std::uint32_t RegisteredImage = 11;
} // namespace host_libpart_kind

constexpr std::size_t host_libpart_name_units = 256;   // UTF-16 units, terminating zero included
constexpr std::size_t host_libpart_unique_id_size = 128;

// A library part. `location` is owned by whoever set it (the plug-in for the
// folder of a part it creates); the host reads it during the call only, and
// host_libpart_search writes the found part's file location into it when it
// is set.
struct host_libpart_record {
#if QUORVIK_HOST_VERSION >= 25
    std::uint32_t record_size;                      // added in 25; 0 is taken as this layout's size
#endif
    std::int32_t index;                             // library-part index, from 1; filled by the host
    std::uint32_t kind;
#if QUORVIK_HOST_VERSION == 26
    char unique_id[host_libpart_unique_id_size];    // moved before the name in 26
    char16_t name[host_libpart_name_units];
#else
    char16_t name[host_libpart_name_units];
    char unique_id[host_libpart_unique_id_size];
#endif
    std::uint16_t setting;                          // a 16-bit setting of the host
    QF::Location* location;
};

namespace host_section_code {
constexpr std::uint32_t MasterScript = 0x31445343;   // '1DSC'
constexpr std::uint32_t Script2D = 0x32445343;       // '2DSC'
constexpr std::uint32_t Script3D = 0x33445343;       // '3DSC'
constexpr std::uint32_t ParameterScript = 0x564C5343; // 'VLSC'
constexpr std::uint32_t Parameters = 0x50415244;     // 'PARD'
} // namespace host_section_code

// 12 bytes in every version.
struct host_libpart_section_header {
    std::uint32_t code;
    std::int32_t sub_code;
    std::int32_t size;                              // filled by the host
};
static_assert(sizeof(host_libpart_section_header) == 12);

namespace host_parameter_type {
constexpr std::uint32_t Integer = 1;
constexpr std::uint32_t Length = 2;
constexpr std::uint32_t Angle = 3;
constexpr std::uint32_t RealNumber = 4;
constexpr std::uint32_t Material = 9;
constexpr std::uint32_t Fill = 10;
constexpr std::uint32_t Pen = 11;
constexpr std::uint32_t Text = 12;
constexpr std::uint32_t Switch = 13;
constexpr std::uint32_t Heading = 15;
} // namespace host_parameter_type

namespace host_parameter_array {
constexpr std::uint16_t Single = 0;
constexpr std::uint16_t Array = 2;
} // namespace host_parameter_array

constexpr std::size_t host_parameter_name_size = 32;
constexpr std::size_t host_parameter_text_units = 256;

// The value of a parameter, by its type and array marker: a number, a text
// (type 12) or, for an array, a handle of its elements (doubles, or UTF-16
// texts each ended by a zero unit). The host owns the handles of the records
// it hands out; the plug-in kills those of records it made.
union host_parameter_value {
    double number;
    char16_t text[host_parameter_text_units];
    QWHandle array;
};

struct host_parameter_record {
    std::uint32_t type;
    std::uint16_t array_marker;
    char name[host_parameter_name_size];            // 8-bit, zero-terminated
    char16_t description[host_parameter_text_units];
#if QUORVIK_HOST_VERSION == 24
    std::int32_t first_dimension;
    std::int32_t second_dimension;
    std::uint16_t flags;                            // moved before the dimensions in 25
#else
    std::uint16_t flags;
    std::int32_t first_dimension;
    std::int32_t second_dimension;
#endif
    host_parameter_value value;
};

// Details applied to a part's parameter data (host_libpart_details_set).
struct host_libpart_details_record {
    std::uint8_t settings[3];                       // three settings of the host
#if QUORVIK_HOST_VERSION >= 26
    std::uint8_t reserved;                          // added in 26
#endif
    std::int32_t version;
};
