// The 3DS reader's view of one chunk header: u16 id and u32 length, the six
// header bytes included.
#pragma once

#include <cstdint>

struct chunk_header_3ds {
    bool valid = false;            // read completely, length at least 6
    std::uint16_t id = 0;
    std::uint32_t length = 0;
    std::uint32_t start = 0;       // offset of the header in the buffer
    std::uint32_t data_start = 0;  // start + 6
    std::uint32_t end = 0;         // start + length, at most the parent's end: children and list records lie before it
    std::uint32_t next = 0;        // start + length: the next sibling's header
};
