// An owner of an element's memo: whatever handles the host's defaults or the
// plug-in put into it are released (host_element_memo_dispose) on every path.
#pragma once

#include "host_calls.hpp"

class element_memo_owner {
public:
    element_memo_owner() = default;
    ~element_memo_owner() { host_element_memo_dispose(&memo); }
    element_memo_owner(const element_memo_owner&) = delete;
    element_memo_owner& operator=(const element_memo_owner&) = delete;

    host_element_memo memo{};
};

// Puts a handle into a memo field; a handle the defaults left there is killed
// first, since the memo owns only what its fields hold at disposal.
inline void memo_handle_set(QWHandle& field, QWHandle handle)
{
    if (field != nullptr && field != handle) QWKillHandle(field);
    field = handle;
}
