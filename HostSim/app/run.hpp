// One run of the stand-in host: workspace, plug-in, picks, project.json.
#pragma once

#include "command_line.hpp"

// Exit codes of strucora-sim.
constexpr int exit_ran = 0;
constexpr int exit_usage = 2;   // usage, loading or answers error

int run_host(const sim_options& options);
