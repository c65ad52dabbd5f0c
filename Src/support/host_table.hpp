// The plug-in's copy of the host function table and the one typed way to call
// through it. An empty slot (or a table not yet set) answers
// APIERR_NOTSUPPORTED and does nothing.
#pragma once

#include "host/function_table.hpp"
#include "host/host_version.hpp"

#include <utility>

namespace host_table {

// Copies the host's table (the build's number of entries) and sets the
// table-set flag, which is never cleared.
void set(const void* table);
bool is_set();
void* slot(host_slot which);

} // namespace host_table

template <host_slot S, class... Args>
host_error host_call(Args&&... args)
{
    using fn = typename host_slot_signature<S>::type;
    void* entry = host_table::slot(S);
    if (entry == nullptr) return APIERR_NOTSUPPORTED;
    return reinterpret_cast<fn>(entry)(std::forward<Args>(args)...);
}
