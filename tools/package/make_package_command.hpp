// The command line of quorvik-make-package, and the run of one command.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "package_builder.hpp"

namespace qpkg {

struct MakePackageCommand {
    PackageOptions package{};
    std::filesystem::path output = "."; // the folder that receives <name>.zip or <name>/
    bool unpacked = false;
    bool help = false;
};

struct ParsedCommand {
    std::optional<MakePackageCommand> command{};
    std::string error{}; // why the words were refused, when there is no command
};

// The words after the program's name.
ParsedCommand parse_make_package_command(std::span<const std::string_view> words);

std::string_view make_package_usage();

// Writes the package as <output>/<name>.zip, or unpacked below
// <output>/<name>/ (the evil entries are refused there). Answers the path
// written; throws std::exception types on failure.
std::filesystem::path run_make_package(const MakePackageCommand& command);

} // namespace qpkg
