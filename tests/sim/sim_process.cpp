/*
 * Puts the executable and its workspace before the caller's arguments, runs it, then gathers its
 * output files; a project.json that does not parse becomes a discarded JSON value instead of an
 * exception.
 */
#include "sim_process.hpp"

#include "child_process.hpp"

#include <filesystem>

SimRun run_sim(const ScratchFolder& scratch, std::vector<std::string> args)
{
    args.insert(args.begin(), {SIM_EXECUTABLE, "--workspace", scratch / "ws"});
    SimRun run;
    run.exit_code = run_program(args, scratch.path() / "out.txt", scratch.path() / "err.txt");
    run.out = scratch.read("out.txt");
    run.err = scratch.read("err.txt");
    if (std::filesystem::exists(scratch.path() / "ws" / "project.json"))
        run.project = nlohmann::json::parse(scratch.read("ws/project.json"), nullptr, false);
    return run;
}
