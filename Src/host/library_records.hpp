// The project's libraries ('GLIB', 'SLIB', 'ALIB') and its storeys
// (request 0x4753544F), as each host version lays them out.
#pragma once

#include "host/file_system.hpp"
#include "host/host_version.hpp"
#include "host/memory_handles.hpp"
#include "host/uni_string.hpp"

#include <cstdint>

namespace host_library_kind {
constexpr std::int32_t BuiltIn = 1;     // read-only, shipped with the host
constexpr std::int32_t Server = 2;
constexpr std::int32_t Local = 4;       // a writable folder of the project
} // namespace host_library_kind

// One library of the project's list, handed over in a QZ::Array.
struct API_LibraryInfo {
#if QUORVIK_HOST_VERSION == 26
    std::int32_t kind;                   // moved before the location in 26
    QF::Location location;
#else
    QF::Location location;
    std::int32_t kind;
#endif
#if QUORVIK_HOST_VERSION >= 25
    QZ::UniString name;                  // added in 25: the folder's own name
#endif
};

// One storey of the project.
struct host_storey_record {
    std::int16_t index;
    double level;
#if QUORVIK_HOST_VERSION >= 25
    double height;                       // added in 25
#endif
    char16_t name[64];
};

// The project's storeys: the numbers of its first and of its current storey
// and a handle of host_storey_record, the first storey in entry 0. The caller
// kills the handle.
struct host_storey_list {
    std::int16_t first;
    std::int16_t current;
    QWHandle storeys;
};
