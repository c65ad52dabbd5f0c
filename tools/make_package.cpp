// quorvik-make-package: writes a sample map package (see --help).
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "package/make_package_command.hpp"
#include "package/utf8_text.hpp"

int main(int argc, char** argv)
{
    try {
        // UTF-8 on every system: on Windows from the wide command line.
        const std::vector<std::string> arguments = qpkg::utf8_arguments(argc, argv);
        // The views borrow the characters of `arguments`, so that vector must stay alive and
        // unchanged for as long as `words` is read.
        const std::vector<std::string_view> words(arguments.begin(), arguments.end());
        const qpkg::ParsedCommand parsed = qpkg::parse_make_package_command(words);
        // Exit codes tell the outcomes apart: 2 for a command line that does not parse, 1 for an
        // exception from any step, 0 for help or a written package. Usage goes to stderr here but
        // to stdout when asked for.
        if (!parsed.command) {
            std::fprintf(stderr, "quorvik-make-package: %s\n%s", parsed.error.c_str(), qpkg::make_package_usage().data());
            return 2;
        }
        if (parsed.command->help) {
            std::fputs(qpkg::make_package_usage().data(), stdout);
            return 0;
        }
        const auto written = qpkg::run_make_package(*parsed.command);
        std::printf("%s\n", qpkg::utf8_of_path(written).c_str());
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "quorvik-make-package: %s\n", failure.what());
        return 1;
    }
}
