// Printed names of 3DS chunk ids, for the reader's trace.
//
// The table is built once when the plug-in is loaded and freed when it is
// unloaded (the load and unload hooks call the two functions below); in
// between it is only read. Without a built table every id is unknown.
#pragma once

#include "host/memory.hpp"
#include "readers/3ds/chunk_header_3ds.hpp"

#include <cstdint>
#include <span>
#include <string_view>

struct chunk_name_entry {
    std::uint16_t id = 0;
    std::string_view name;
};

// Fills the table from the constant list of names (591 entries, ascending ids).
// Throws std::bad_alloc when memory runs out, leaving the table empty.
void init_chunk_name_table();
// Frees the table; harmless when it was never built.
void free_chunk_name_table() noexcept;

// The entries of the built table, in table order (empty when not built).
std::span<const chunk_name_entry> chunk_name_table() noexcept;

// The name of `id`: the table entry with that id, or "***UNKNOWN***", as a
// view of constant text (no allocation).
std::string_view chunk_name_view(std::uint16_t id) noexcept;

// The name of the header's id as a new text: the first table entry with that
// id, or "***UNKNOWN***".
QZ::HostString chunk_name(const chunk_header_3ds& header);
