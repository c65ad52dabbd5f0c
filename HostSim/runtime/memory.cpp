// Counting memory manager of the stand-in runtime.
#include "host/memory.hpp"

#include "sim/control.hpp"

#include <cstdlib>
#include <cstring>

namespace {

// Every block carries a header with its size, so that Free can count bytes.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
    std::uint64_t magic;
};
constexpr std::uint64_t live_magic = 0x51554f52564b4d4dULL;

struct State {
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::size_t requests = 0;
    std::size_t fail_at = 0;   // request number that fails, 0 = none
};

State& state() noexcept
{
    static State s;
    return s;
}

} // namespace

namespace QZ {

void* MemoryManager::Allocate(std::size_t bytes) noexcept
{
    State& s = state();
    ++s.requests;
    if (s.fail_at != 0 && s.requests == s.fail_at) {
        s.fail_at = 0;
        return nullptr;
    }
    if (bytes > static_cast<std::size_t>(-1) - sizeof(BlockHeader)) return nullptr;
    void* raw = std::malloc(sizeof(BlockHeader) + bytes);
    if (raw == nullptr) return nullptr;
    auto* header = static_cast<BlockHeader*>(raw);
    header->size = bytes;
    header->magic = live_magic;
    ++s.live_blocks;
    s.live_bytes += bytes;
    return header + 1;
}

void MemoryManager::Free(void* block) noexcept
{
    if (block == nullptr) return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    if (header->magic != live_magic) std::abort();   // double free or foreign block
    header->magic = 0;
    State& s = state();
    --s.live_blocks;
    s.live_bytes -= header->size;
    std::free(header);
}

} // namespace QZ

namespace sim::memory {

std::size_t live_handles_count() noexcept;      // handles.cpp
std::size_t handle_requests_count() noexcept;   // handles.cpp

Counts counts() noexcept
{
    const State& s = state();
    return Counts{s.live_blocks, s.live_bytes, live_handles_count(), s.requests, handle_requests_count()};
}

void fail_nth_request(std::size_t n) noexcept
{
    State& s = state();
    s.fail_at = n == 0 ? 0 : s.requests + n;
}

} // namespace sim::memory
