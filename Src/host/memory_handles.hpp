// Memory handles: relocatable blocks that carry the data of host records.
// A handle of size 0 is valid and not null. The plug-in kills every handle it
// made once the host call that used it has returned.
// Part of the base library (QZRoot).
#pragma once

#include "host/error_codes.hpp"

#include <cstddef>
#include <cstdint>

using QWHandle = char**;

// Flag 2 clears the new block.
constexpr std::int32_t QW_ClearHandle = 2;

QWHandle QWAllocateHandle(std::int64_t size, std::int32_t flags, std::int32_t reserved);
std::int64_t QWGetHandleSize(QWHandle handle);
// A new handle holding a copy of the source's content.
host_error QWHandleToHandle(QWHandle source, QWHandle* copy);
// Changes a handle's size, keeping its content up to the smaller size.
host_error QWReallocHandle(QWHandle handle, std::int64_t size);
void QWKillHandle(QWHandle handle);
// The error of the last handle call: 0, or APIERR_MEMFULL.
host_error QWError();

void QYFillMemory(void* block, std::size_t bytes, unsigned char value);
