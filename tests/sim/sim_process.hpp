// Runs strucora-sim as the user does, in a workspace of a scratch folder, and
// collects what it left: exit code, standard output and error, project.json.
#pragma once

#include "scratch_folder.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct SimRun {
    int exit_code = -1;       // -1: not started, or ended by a signal
    std::string out;
    std::string err;
    nlohmann::json project;   // null when no project.json was written
};

// The workspace is scratch/ws; the output goes to files of the scratch folder.
SimRun run_sim(const ScratchFolder& scratch, std::vector<std::string> args);
