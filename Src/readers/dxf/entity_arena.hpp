// Memory for the entities of one read: host blocks handed out piece by
// piece, and freed all together when the arena is released or destroyed.
// The objects in it are destroyed by their owners (EntityDelete), which
// leave their memory to the arena; so the arena must outlive them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace SimpleDxf {

class EntityArena {
public:
    EntityArena() = default;
    EntityArena(const EntityArena&) = delete;
    EntityArena& operator=(const EntityArena&) = delete;
    ~EntityArena() { release(); }

    // `bytes` bytes aligned to `alignment` (at most that of any scalar);
    // throws std::bad_alloc when the host has no memory for a new block.
    void* allocate(std::size_t bytes, std::size_t alignment);
    // Frees every block.
    void release() noexcept;

private:
    struct BlockHeader;
    BlockHeader* blocks_ = nullptr;   // the newest block, which links to the older ones
    std::uint8_t* next_ = nullptr;    // the first free byte of the newest block
    std::uint8_t* end_ = nullptr;     // the end of the newest block
};

} // namespace SimpleDxf
