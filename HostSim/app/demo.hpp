// The embedded default run: a fresh workspace, the sample map package in
// Downloads/, the import with default answers, and a summary of what was made.
#pragma once

#include "session.hpp"
#include "workspace.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct demo_plan {
    std::vector<std::uint16_t> picks;
    std::string answers;   // JSON list of answer steps
};

// Empties the workspace's folders, writes the sample package and answers the
// picks of the host language (English or Norwegian ids). False with a message
// when the package cannot be written.
bool demo_run(const workspace_paths& paths, bool norwegian, demo_plan& plan, std::string& error);
// What the run made, for the user, on standard error.
void print_demo_summary(const HostSession& session);
