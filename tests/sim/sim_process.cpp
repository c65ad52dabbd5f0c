#include "sim_process.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

extern char** environ;

SimRun run_sim(const ScratchFolder& scratch, std::vector<std::string> args)
{
    args.insert(args.begin(), {SIM_EXECUTABLE, "--workspace", scratch / "ws"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string out_file = scratch / "out.txt";
    const std::string err_file = scratch / "err.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    SimRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = scratch.read("out.txt");
    run.err = scratch.read("err.txt");
    if (std::filesystem::exists(scratch.path() / "ws" / "project.json"))
        run.project = nlohmann::json::parse(scratch.read("ws/project.json"), nullptr, false);
    return run;
}
