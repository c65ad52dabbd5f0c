// The host records of the version being compiled (QUORVIK_HOST_VERSION), in
// the namespace of that version: the three layouts share their names, and
// one program holds all three, so each needs a namespace of its own.
// Included only by host_functions.cpp.
#pragma once

// Everything records.hpp includes comes first, at global scope, so that only
// the records themselves land inside the namespace.
#include "host_version.hpp"
#include "memory_handles.hpp"
#include "uni_string.hpp"

#include <cstdint>

#if QUORVIK_HOST_VERSION == 24
#define QUORVIK_SIM_VERSION_NS v24
#elif QUORVIK_HOST_VERSION == 25
#define QUORVIK_SIM_VERSION_NS v25
#else
#define QUORVIK_SIM_VERSION_NS v26
#endif

namespace QUORVIK_SIM_VERSION_NS {
#include "records.hpp"
}
