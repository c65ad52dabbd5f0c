#include "utf8_text.hpp"

#include <memory>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace qpkg {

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
    for (int i = 1; i < count; ++i) arguments.push_back(utf8_of_path(std::filesystem::path(wide.get()[i])));
    return arguments;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

} // namespace qpkg
