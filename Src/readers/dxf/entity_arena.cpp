// The entity arena: blocks that grow with the drawing, so that a small read
// holds little and a large one makes few requests.
#include "readers/dxf/entity_arena.hpp"

#include "host/memory.hpp"

#include <algorithm>
#include <new>

namespace SimpleDxf {

namespace {
constexpr std::size_t first_block_bytes = 2048;
constexpr std::size_t largest_block_bytes = std::size_t{1} << 20;
} // namespace

struct EntityArena::BlockHeader {
    BlockHeader* older = nullptr;
    std::size_t bytes = 0;   // the block's size, header included
};

void* EntityArena::allocate(std::size_t bytes, std::size_t alignment)
{
    const auto align_up = [alignment](std::uintptr_t at) { return (at + alignment - 1) & ~(alignment - 1); };
    if (next_ != nullptr) {
        const std::uintptr_t at = align_up(reinterpret_cast<std::uintptr_t>(next_));
        if (at <= reinterpret_cast<std::uintptr_t>(end_) && bytes <= reinterpret_cast<std::uintptr_t>(end_) - at) {
            next_ = reinterpret_cast<std::uint8_t*>(at + bytes);
            return reinterpret_cast<void*>(at);
        }
    }
    // A new block, twice the last one up to a limit, and large enough for
    // the request.
    constexpr std::size_t header = (sizeof(BlockHeader) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const std::size_t last = blocks_ != nullptr ? blocks_->bytes : first_block_bytes / 2;
    const std::size_t wanted = std::max(std::min(last * 2, largest_block_bytes), header + bytes + alignment);
    void* const block = QZ::MemoryManager::Allocate(wanted);
    if (block == nullptr) throw std::bad_alloc();
    blocks_ = ::new (block) BlockHeader{blocks_, wanted};
    next_ = static_cast<std::uint8_t*>(block) + header;
    end_ = static_cast<std::uint8_t*>(block) + wanted;
    const std::uintptr_t at = align_up(reinterpret_cast<std::uintptr_t>(next_));
    next_ = reinterpret_cast<std::uint8_t*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

void EntityArena::release() noexcept
{
    while (blocks_ != nullptr) {
        BlockHeader* const older = blocks_->older;
        QZ::MemoryManager::Free(blocks_);
        blocks_ = older;
    }
    next_ = end_ = nullptr;
}

} // namespace SimpleDxf
