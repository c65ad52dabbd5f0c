// Test and driver controls of the stand-in runtime: counters of live memory,
// failure injection, and the recorded side effects of the runtime calls.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim::memory {

struct Counts {
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::size_t live_handles = 0;
    std::size_t requests = 0;   // memory-manager requests since the last reset
};

Counts counts() noexcept;
// Makes the n-th memory-manager request from now answer nullptr (1 = the next
// one); 0 switches the failure off. Handle requests count separately.
void fail_nth_request(std::size_t n) noexcept;
void fail_nth_handle(std::size_t n) noexcept;

} // namespace sim::memory
