// strucora-sim: loads one plug-in build the way the host does and runs the
// menu picks it is given. Its own messages go to standard error; standard
// output belongs to the plug-in.
#include "command_line.hpp"
#include "run.hpp"
#include "sim/control.hpp"

#include "package/utf8_text.hpp"

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>


int main(int argc, char** argv)
{
    try {
        // UTF-8; on Windows from the wide command line, as argv holds the
        // arguments in the ANSI code page.
        const std::vector<std::string> arguments = qpkg::utf8_arguments(argc, argv);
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
