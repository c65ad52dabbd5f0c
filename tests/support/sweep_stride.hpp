// How densely a memory sweep fails requests: every one in the normal build;
// under the address sanitizer, which makes each run many times slower, every
// `sanitized`-th one, so that a sweep stays within the time of a test run.
#pragma once

#include <cstddef>

constexpr std::size_t sweep_stride([[maybe_unused]] std::size_t sanitized) noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    return sanitized;
#else
    return 1;
#endif
}
