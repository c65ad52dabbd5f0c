// An owner of an element's memo: whatever handles the host's defaults or the
// plug-in put into it are released (host_element_memo_dispose) on every path.
#pragma once

#include "support/host_calls.hpp"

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

// Puts the parameter list of the saved or shipped part `libpart_index` into the
// memo (its default size A and B is not wanted) and its count into *count.
// Answers the host's error; the memo owns whatever handle it got.
inline host_error memo_params_get(host_element_memo& memo, std::int32_t libpart_index, std::int32_t* count)
{
    double a = 0.0;
    double b = 0.0;
    QWHandle params = nullptr;
    const host_error listed = host_libpart_params_get(libpart_index, &a, &b, count, &params);
    memo_handle_set(memo.params, params);
    return listed;
}
