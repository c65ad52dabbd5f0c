// Memory handles of the stand-in runtime (placeholder until the handle table lands).
#include <cstddef>
namespace sim::memory {
std::size_t live_handles_count() noexcept { return 0; }
}
