// The one guard at the plug-in's edge: every place where the host calls in
// (the exports, the menu handler, the dialog callbacks, the bodies of
// undoable commands, the library-part creator and the terrain builder) runs
// its work through `guarded`, so that nothing thrown reaches the host and no
// failure ends without a report the user sees.
#pragma once

#include "host/error_codes.hpp"

#include <cstdint>
#include <exception>
#include <new>
#include <string_view>
#include <type_traits>

// The plug-in's own failure: a host error with a constant text that says
// what failed (the text must outlive the exception).
class plugin_failure : public std::exception {
public:
    plugin_failure(host_error code, const char* text) noexcept : code_(code), text_(text) {}
    host_error code() const noexcept { return code_; }
    const char* what() const noexcept override { return text_; }

private:
    host_error code_;
    const char* text_;
};

// What a caught failure was: the host error it maps to and its reason in
// words ("out of memory" for std::bad_alloc).
struct caught_failure {
    host_error code = NoError;
    const char* reason = "";
};

namespace edge_guard_detail {

template <class Body>
host_error run_body(Body& body)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
        body();
        return NoError;
    } else {
        return static_cast<host_error>(body());
    }
}

} // namespace edge_guard_detail

// Runs the body and maps what it throws: the plug-in's own failure to its
// host error, std::bad_alloc to APIERR_MEMFULL, anything else to
// APIERR_GENERAL. Reports nothing; `failure` tells what was caught (its code
// stays NoError when nothing was thrown). Answers the body's answer (0 for a
// body without one) or the mapped code.
template <class Body>
host_error run_caught(Body&& body, caught_failure& failure) noexcept
{
    try {
        return edge_guard_detail::run_body(body);
    } catch (const plugin_failure& own) {
        failure = {own.code(), own.what()};
    } catch (const std::bad_alloc&) {
        failure = {APIERR_MEMFULL, "out of memory"};
    } catch (const std::exception& other) {
        failure = {APIERR_GENERAL, other.what()};
    } catch (...) {
        failure = {APIERR_GENERAL, "unknown failure"};
    }
    return failure.code;
}

// A host answer of APIERR_MEMFULL thrown as std::bad_alloc, so that the guard
// says "out of memory" where the answer would otherwise read as "nothing
// there" (an empty folder, no library list); any other answer is given back.
inline host_error throw_out_of_memory(host_error answer)
{
    if (answer == APIERR_MEMFULL) throw std::bad_alloc();
    return answer;
}

// Reports a caught failure: "Error point: QUORVIK / <where> / <reason>"
// through the host's report call, and the debug line "<where>: <reason>:
// <code name>" with a beep. Allocates nothing.
void report_caught_failure(std::string_view where, const caught_failure& failure) noexcept;

// Runs the body at an edge named `where` (for example
// "MenuTerrainSettingsOpen()"); a throw is reported as above and answered
// with its mapped code.
template <class Body>
host_error guarded(std::string_view where, Body&& body) noexcept
{
    caught_failure failure;
    const host_error result = run_caught(body, failure);
    if (failure.code != NoError) report_caught_failure(where, failure);
    return result;
}

// A dialog callback's body at the edge (the body answers the callback's
// answer): a throw is reported as above, and the callback answers 0.
template <class Body>
std::int16_t guarded_callback(std::string_view where, Body&& body) noexcept
{
    std::int16_t answer = 0;
    guarded(where, [&] { answer = body(); });
    return answer;
}
