#include "support/storey_level.hpp"

#include "support/host_calls.hpp"
#include "host/library_records.hpp"
#include "host/memory_handles.hpp"

#include <cstddef>
#include <cstdint>

double current_storey_level()
{
    host_storey_list list{};
    double level = 0.0;
    if (host_env_get_storeys(&list, 0) == NoError && list.storeys != nullptr) {
        // The current storey's record lies at current - first; the handle
        // says how many records it really holds.
        const std::int64_t position = std::int64_t(list.current) - list.first;
        const auto held = static_cast<std::size_t>(QWGetHandleSize(list.storeys)) / sizeof(host_storey_record);
        if (position >= 0 && static_cast<std::size_t>(position) < held)
            level = reinterpret_cast<const host_storey_record*>(*list.storeys)[position].level;
    }
    if (list.storeys != nullptr) QWKillHandle(list.storeys);
    return level;
}
