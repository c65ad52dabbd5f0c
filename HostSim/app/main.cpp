// strucora-sim: loads one plug-in build the way the host does and runs the
// menu picks it is given. Its own messages go to standard error; standard
// output belongs to the plug-in.
#include "command_line.hpp"
#include "run.hpp"
#include "sim/control.hpp"

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

// The arguments after the program's name, in UTF-8. On Windows they come
// from the wide command line: argv holds them in the ANSI code page.
std::vector<std::string> utf8_arguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
#ifdef _WIN32
    struct LocalFreer {
        void operator()(LPWSTR* block) const noexcept { LocalFree(block); }
    };
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreer> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    if (!wide) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(sim::paths::utf8(std::filesystem::path(wide.get()[i])));
    return arguments;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> arguments = utf8_arguments(argc, argv);
        const std::vector<std::string_view> args(arguments.begin(), arguments.end());
        sim_options options;
        std::string error;
        if (!parse_command_line(args, options, error)) {
            std::cerr << "strucora-sim: " << error << '\n' << sim_usage;
            return exit_usage;
        }
        if (options.help) {
            std::cout << sim_usage;
            return 0;
        }
        return run_host(options);
    } catch (const std::exception& failure) {
        // A failure of the stand-in itself, not of the plug-in or the run's input.
        std::cerr << "strucora-sim: " << failure.what() << '\n';
        return 1;
    }
}
