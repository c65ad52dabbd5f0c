// An owner of one memory handle: whatever handle it holds is killed when the
// owner goes, on every path.
#pragma once

#include "host/memory_handles.hpp"

class handle_owner {
public:
    explicit handle_owner(QWHandle handle = nullptr) noexcept : handle_(handle) {}
    ~handle_owner() { reset(); }
    handle_owner(const handle_owner&) = delete;
    handle_owner& operator=(const handle_owner&) = delete;

    QWHandle get() const noexcept { return handle_; }
    // The slot for a host call that hands out a new handle.
    QWHandle* out() noexcept { return &handle_; }
    void reset() noexcept
    {
        if (handle_ != nullptr) QWKillHandle(handle_);
        handle_ = nullptr;
    }

private:
    QWHandle handle_;
};
