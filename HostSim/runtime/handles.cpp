// Memory handles of the stand-in runtime. A handle points at the master
// pointer of a record kept in a table of live handles, so that the runtime can
// count them and refuse a handle it never made (killing one twice aborts).
#include "host/memory_handles.hpp"

#include "sim/control.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

struct HandleRecord {
    char* data = nullptr;   // the master pointer: a QWHandle points here
    std::int64_t size = 0;
};

struct HandleState {
    std::unordered_set<HandleRecord*> live;
    std::size_t requests = 0;
    std::size_t fail_at = 0;   // request number that fails, 0 = none
    host_error last_error = NoError;
};

HandleState& state() noexcept
{
    static HandleState s;
    return s;
}

HandleRecord* record_of(QWHandle handle) noexcept
{
    if (handle == nullptr) return nullptr;
    auto* record = reinterpret_cast<HandleRecord*>(handle);
    return state().live.count(record) != 0 ? record : nullptr;
}

[[noreturn]] void foreign_handle(const char* call) noexcept
{
    std::fprintf(stderr, "strucora runtime: %s on a handle that is not live\n", call);
    std::abort();
}

// A new handle of `size` bytes (contents undefined), or nullptr with
// APIERR_MEMFULL when the size is unusable, memory runs out or the request is
// the one chosen to fail.
QWHandle new_handle(std::int64_t size) noexcept
{
    HandleState& s = state();
    ++s.requests;
    s.last_error = APIERR_MEMFULL;
    if (s.fail_at != 0 && s.requests == s.fail_at) {
        s.fail_at = 0;
        return nullptr;
    }
    if (size < 0) return nullptr;
    auto* record = static_cast<HandleRecord*>(std::malloc(sizeof(HandleRecord)));
    if (record == nullptr) return nullptr;
    // One byte more so that a block of size 0 is still a real block.
    char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(size) + 1));
    if (data == nullptr) {
        std::free(record);
        return nullptr;
    }
    try {
        s.live.insert(record);
    } catch (...) {
        std::free(data);
        std::free(record);
        return nullptr;
    }
    record->data = data;
    record->size = size;
    s.last_error = NoError;
    return &record->data;
}

} // namespace

QWHandle QWAllocateHandle(std::int64_t size, std::int32_t flags, std::int32_t /*reserved*/)
{
    QWHandle handle = new_handle(size);
    if (handle != nullptr && (flags & QW_ClearHandle) != 0) std::memset(*handle, 0, static_cast<std::size_t>(size));
    return handle;
}

std::int64_t QWGetHandleSize(QWHandle handle)
{
    if (handle == nullptr) return 0;
    const HandleRecord* record = record_of(handle);
    if (record == nullptr) foreign_handle("QWGetHandleSize");
    state().last_error = NoError;
    return record->size;
}

host_error QWHandleToHandle(QWHandle source, QWHandle* copy)
{
    if (copy == nullptr) return APIERR_BADPARS;
    *copy = nullptr;
    if (source == nullptr) return APIERR_BADPARS;
    const HandleRecord* record = record_of(source);
    if (record == nullptr) foreign_handle("QWHandleToHandle");
    QWHandle made = new_handle(record->size);
    if (made == nullptr) return APIERR_MEMFULL;
    std::memcpy(*made, record->data, static_cast<std::size_t>(record->size));
    *copy = made;
    return NoError;
}

host_error QWReallocHandle(QWHandle handle, std::int64_t size)
{
    if (handle == nullptr || size < 0) return APIERR_BADPARS;
    HandleRecord* record = record_of(handle);
    if (record == nullptr) foreign_handle("QWReallocHandle");
    char* data = static_cast<char*>(std::realloc(record->data, static_cast<std::size_t>(size) + 1));
    if (data == nullptr) {
        state().last_error = APIERR_MEMFULL;
        return APIERR_MEMFULL;
    }
    record->data = data;
    record->size = size;
    state().last_error = NoError;
    return NoError;
}

void QWKillHandle(QWHandle handle)
{
    if (handle == nullptr) return;
    HandleRecord* record = record_of(handle);
    if (record == nullptr) foreign_handle("QWKillHandle");
    state().live.erase(record);
    std::free(record->data);
    std::free(record);
    state().last_error = NoError;
}

host_error QWError() { return state().last_error; }

void QYFillMemory(void* block, std::size_t bytes, unsigned char value)
{
    if (block != nullptr && bytes != 0) std::memset(block, value, bytes);
}

namespace sim::memory {

std::size_t live_handles_count() noexcept { return state().live.size(); }
std::size_t handle_requests_count() noexcept { return state().requests; }

bool handle_is_live(char** handle) noexcept { return record_of(handle) != nullptr; }

void fail_nth_handle(std::size_t n) noexcept
{
    HandleState& s = state();
    s.fail_at = n == 0 ? 0 : s.requests + n;
}

} // namespace sim::memory
