// The host version a build is made for: 24, 25 or 26, given by the build.
#pragma once

#ifndef QUORVIK_HOST_VERSION
#error "QUORVIK_HOST_VERSION must be defined (24, 25 or 26)"
#endif

#if QUORVIK_HOST_VERSION != 24 && QUORVIK_HOST_VERSION != 25 && QUORVIK_HOST_VERSION != 26
#error "QUORVIK_HOST_VERSION must be 24, 25 or 26"
#endif

#include <cstddef>
#include <cstdint>

namespace host_build {

constexpr int major_version = QUORVIK_HOST_VERSION;

// Version word of the export record (the major version in the high 16 bits),
// host version number, and entries of the host function table.
#if QUORVIK_HOST_VERSION == 26
constexpr std::uint32_t version_word = 0x001A0001;
constexpr std::uint32_t host_version_number = 26000;
constexpr std::size_t function_table_entries = 625;
#elif QUORVIK_HOST_VERSION == 25
constexpr std::uint32_t version_word = 0x00190001;
constexpr std::uint32_t host_version_number = 25000;
constexpr std::size_t function_table_entries = 616;
#else
constexpr std::uint32_t version_word = 0x00180002;
constexpr std::uint32_t host_version_number = 24000;
constexpr std::size_t function_table_entries = 577;
#endif

} // namespace host_build
