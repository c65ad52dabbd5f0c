// The stand-in runtime's pseudo-random generator: the linear congruential
// sequence of the C standard's sample implementation, one state for the
// process. The calendar clock can be held still by a test.
#include "host/random.hpp"

#include "sim/control.hpp"

#include <ctime>
#include <optional>

namespace {

struct RandomState {
    std::uint32_t next = 1;
    std::optional<std::int64_t> fixed_time;
};

RandomState& state() noexcept
{
    static RandomState s;
    return s;
}

} // namespace

namespace crt {

void srand(unsigned int seed) noexcept { state().next = seed; }

int rand() noexcept
{
    RandomState& s = state();
    s.next = s.next * 1103515245u + 12345u;
    return static_cast<int>((s.next / 65536u) % 32768u);
}

std::int64_t time_seconds() noexcept
{
    if (state().fixed_time) return *state().fixed_time;
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace crt

namespace sim::clock {

void set_time(std::int64_t seconds) noexcept { state().fixed_time = seconds; }
void use_system_time() noexcept { state().fixed_time.reset(); }

} // namespace sim::clock
