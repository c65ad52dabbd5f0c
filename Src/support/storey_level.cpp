#include "support/storey_level.hpp"

#include "support/errors.hpp"
#include "support/host_calls.hpp"
#include "host/library_records.hpp"
#include "host/memory_handles.hpp"

#include <cstddef>
#include <cstdint>

double current_storey_level()
{
    host_storey_list list{};
    double level = 0.0;
    bool found = false;
    const host_error read = host_env_get_storeys(&list, 0);
    if (read == NoError && list.storeys != nullptr) {
        // The current storey's record lies at current - first; the handle
        // says how many records it really holds.
        const std::int64_t position = std::int64_t(list.current) - list.first;
        const auto held = static_cast<std::size_t>(QWGetHandleSize(list.storeys)) / sizeof(host_storey_record);
        if (position >= 0 && static_cast<std::size_t>(position) < held) {
            level = reinterpret_cast<const host_storey_record*>(*list.storeys)[position].level;
            found = true;
        }
    }
    if (list.storeys != nullptr) QWKillHandle(list.storeys);
    // Placed at level 0, the elements stand off by the storey's height.
    if (!found) {
        report_text("The current storey could not be read (%s): the elements are placed from level 0",
                    read != NoError ? api_error_name(read) : "not in the storey list");
    }
    return level;
}
