// The programs' text as UTF-8 on every system: paths from UTF-8 and back, and
// the command line. On Windows paths are wide and the arguments come from the
// wide command line, never through the ANSI code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qpkg {

inline std::filesystem::path path_from_utf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The arguments after the program's name.
std::vector<std::string> utf8_arguments(int argc, char** argv);

} // namespace qpkg
