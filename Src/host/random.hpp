// The C runtime's pseudo-random generator and its calendar clock, as the host
// process shares them: one generator state for the whole process, whoever
// seeds it or draws from it.
// Part of the runtime libraries that the plug-in links directly.
#pragma once

#include <cstdint>

namespace crt {

// Largest number that rand answers.
constexpr int rand_max = 32767;

// Starts the sequence anew from `seed`.
void srand(unsigned int seed) noexcept;
// The next number of the sequence, 0 to rand_max.
int rand() noexcept;
// The current calendar time in whole seconds since 1970-01-01 UTC.
std::int64_t time_seconds() noexcept;

} // namespace crt
