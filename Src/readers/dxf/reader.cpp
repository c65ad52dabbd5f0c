// Reader::read: takes the input, parses it and resolves its references.
#include "readers/dxf/reader.hpp"

#include <cstring>
#include <limits>
#include <new>

namespace SimpleDxf {

void Reader::startRead() noexcept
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
    buffer = InputBytes{};
    arena_.release();   // after the entities in it
}

namespace {
// Positions are 32-bit offsets; a larger buffer is beyond the reader.
bool beyondTheReader(std::size_t bytes) noexcept
{
    return bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
}
} // namespace

bool Reader::read(std::span<const std::uint8_t> bytes)
{
    startRead();
    if (beyondTheReader(bytes.size())) return false;
    // One block for the input and its padding, written once: the bytes are
    // copied as one block and only the padding is zeroed.
    buffer.copy.reset(static_cast<std::uint8_t*>(QZ::MemoryManager::Allocate(bytes.size() + buffer_padding)));
    if (!buffer.copy) return false;
    if (!bytes.empty()) std::memcpy(buffer.copy.get(), bytes.data(), bytes.size());
    std::memset(buffer.copy.get() + bytes.size(), 0, buffer_padding);
    input_size_ = bytes.size();
    return readBuffer();
}

bool Reader::read(QZ::HostVector<std::uint8_t>&& bytes)
{
    startRead();
    if (beyondTheReader(bytes.size())) return false;
    buffer.bytes = std::move(bytes);
    const std::size_t size = buffer.bytes.size();
    try {
        buffer.bytes.resize(size + buffer_padding);   // zeros after the input
    } catch (const std::bad_alloc&) {
        releaseParseState();
        return false;
    }
    input_size_ = size;
    return readBuffer();
}

bool Reader::readBuffer()
{
    bool parsed = false;
    try {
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
    buffer = InputBytes{};
    mVertices_ = VertexScratch();
    nVertices_ = VertexScratch();
    vertices_ = VertexScratch();
}

} // namespace SimpleDxf
