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
    buffer.reset();
    arena_.release();   // after the entities in it
    // Positions are 32-bit offsets; a larger buffer is beyond the reader.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    bool parsed = false;
    try {
        buffer.reset(static_cast<std::uint8_t*>(QZ::MemoryManager::Allocate(bytes.size() + buffer_padding)));
        if (!buffer) return false;
        if (!bytes.empty()) std::memcpy(buffer.get(), bytes.data(), bytes.size());
        std::memset(buffer.get() + bytes.size(), 0, buffer_padding);
        input_size_ = bytes.size();
        counted_vertices_left_ = input_size_ / min_record_bytes;
        parsed = parse();
    } catch (const std::bad_alloc&) {
        parsed = false;   // what was read before stays; nothing is resolved
    }
    releaseParseState();
    if (!parsed) return false;
    resolveReferences();
    return true;
}

void Reader::releaseParseState() noexcept
{
    group = Group{};
    buffer.reset();
    mVertices_ = VertexScratch();
    nVertices_ = VertexScratch();
    vertices_ = VertexScratch();
}

} // namespace SimpleDxf
