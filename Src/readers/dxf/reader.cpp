// Reader::read: copies the input, parses it and resolves its references.
#include "readers/dxf/reader.hpp"

#include <cstring>
#include <limits>
#include <new>

namespace SimpleDxf {

bool Reader::read(std::span<const std::uint8_t> bytes)
{
    // A reader serves one read; should it be asked again, the earlier drawing
    // goes first, so that no reference can outlive what it points at.
    entities.clear();
    blocks.clear();
    tables = Tables{};
    header.reset();
    group = Group{};
    position = 0;
    resolveVisits_ = 0;
    input_size_ = 0;
    buffer.clear();
    arena_.release();   // after the entities in it
    // Positions are 32-bit offsets; a larger buffer is beyond the reader.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    try {
        // Sized first and then copied as a whole: a range assign through the
        // host allocator would copy byte by byte.
        buffer.resize(bytes.size() + buffer_padding);
        if (!bytes.empty()) std::memcpy(buffer.data(), bytes.data(), bytes.size());
        input_size_ = bytes.size();
        counted_vertices_left_ = input_size_ / min_record_bytes;
        if (!parse()) return false;
    } catch (const std::bad_alloc&) {
        return false;   // what was read before stays; nothing is resolved
    }
    resolveReferences();
    return true;
}

} // namespace SimpleDxf
