// The host records of the version being compiled (QUORVIK_HOST_VERSION), in
// the namespace of that version: the three layouts share their names, and
// one program holds all three, so each needs a namespace of its own.
// Included only by the files compiled once per version (host_functions.cpp
// and the slot files of versioned_slots.hpp), before any other header that
// could include a record header at global scope.
#pragma once

// Everything the record headers include comes first, at global scope, so that
// only the records themselves land inside the namespace.
#include "host/error_codes.hpp"
#include "host/file_system.hpp"
#include "host/host_version.hpp"
#include "host/memory_handles.hpp"
#include "host/uni_string.hpp"

#include <cstddef>
#include <cstdint>

#if QUORVIK_HOST_VERSION == 24
#define QUORVIK_SIM_VERSION_NS v24
#elif QUORVIK_HOST_VERSION == 25
#define QUORVIK_SIM_VERSION_NS v25
#else
#define QUORVIK_SIM_VERSION_NS v26
#endif

namespace QUORVIK_SIM_VERSION_NS {
#include "host/records.hpp"
#include "host/geometry_records.hpp"
#include "host/attribute_records.hpp"
#include "host/element_records.hpp"
#include "host/libpart_records.hpp"
#include "host/library_records.hpp"
}
