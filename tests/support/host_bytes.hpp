// The fixture writers keep their bytes in std::vector; the readers take them
// in host memory. One copy into host memory, made where the test hands them over.
#pragma once

#include "host/memory.hpp"

#include <cstdint>
#include <span>

inline QZ::HostVector<std::uint8_t> host_bytes(std::span<const std::uint8_t> bytes)
{
    return QZ::HostVector<std::uint8_t>(bytes.begin(), bytes.end());
}
