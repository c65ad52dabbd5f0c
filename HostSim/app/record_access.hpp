// Reading and writing the plain fields of the plug-in's records: bounded 8-bit
// and UTF-16 text fields, and the memory handles that carry arrays. The
// records come from the plug-in, so nothing here trusts a field to be
// terminated or a handle to be live or of a whole number of entries.
#pragma once

#include "host/file_system.hpp"
#include "host/memory_handles.hpp"

#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// The text of a zero-terminated field; none when there is no zero within it.
std::optional<std::string> field_text(const char* field, std::size_t size);
std::optional<std::string> field_text(const char16_t* field, std::size_t units);
// Writes the text with its terminating zero, cut to the field (UTF-16 by units).
void set_field_text(char* field, std::size_t size, std::string_view utf8);
void set_field_text(char16_t* field, std::size_t units, std::string_view utf8);
std::string utf8_of_units(std::u16string_view units);

// The path of a location, made from its UTF-8 text (wide on Windows, never
// through the system's code page); none for a null or empty location.
std::optional<std::filesystem::path> location_path(const QF::Location* location);

enum class handle_state { absent, bad, ok };

template <class T>
struct handle_view {
    handle_state state = handle_state::absent;
    std::span<T> entries;
};

// The entries of a handle: absent for null, bad for a handle that is not live
// or whose size is not a whole number of entries.
handle_state handle_bytes(QWHandle handle, std::size_t entry_size, std::size_t& count);

template <class T>
handle_view<T> view_handle(QWHandle handle)
{
    std::size_t count = 0;
    const handle_state state = handle_bytes(handle, sizeof(T), count);
    if (state != handle_state::ok) return {state, {}};
    return {state, std::span<T>(reinterpret_cast<T*>(*handle), count)};
}

// A cleared handle of `count` entries of T, or null when memory runs out.
template <class T>
QWHandle new_handle_of(std::size_t count)
{
    return QWAllocateHandle(static_cast<std::int64_t>(count * sizeof(T)), QW_ClearHandle, 0);
}

// Kills the handle and sets it to null.
void kill_handle(QWHandle& handle);

// A handle made for the plug-in, killed unless handed over with release():
// filling it may throw or fail, and a handle left behind would count live
// against the plug-in.
class handle_in_making {
public:
    explicit handle_in_making(QWHandle handle) noexcept : handle_(handle) {}
    handle_in_making(const handle_in_making&) = delete;
    handle_in_making& operator=(const handle_in_making&) = delete;
    ~handle_in_making() { kill_handle(handle_); }
    QWHandle get() const noexcept { return handle_; }
    QWHandle release() noexcept { return std::exchange(handle_, nullptr); }

private:
    QWHandle handle_;
};
