// The embedded default run: what `demo` picks and answers, and its summary.
#pragma once

#include "session.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

struct demo_plan {
    std::vector<std::uint16_t> picks;
    std::string_view answers;   // JSON list of answer steps
};

// The picks of the host language (English or Norwegian ids).
demo_plan demo_run(bool norwegian);
// What the run made, for the user, on standard error.
void print_demo_summary(const HostSession& session);
