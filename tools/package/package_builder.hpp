// Builds the files of a whole map package from a few options. The same
// options always give the same entries, byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package_entry.hpp"

namespace qpkg {

struct PackageOptions {
    std::string name = "Kartpakke";          // the project: shown in the base map
    std::array<bool, 7> models{true, true, true, true, true, true, true}; // by category 0 to 6
    bool base_map = true;                    // "Alle data.dxf"
    std::uint64_t seed = 1;
    int size = 16;                           // terrain cells from west to east
    // Two entries that must never be unpacked: "../evil.txt" and
    // `evil_absolute_path` (absolute).
    bool evil = false;
    std::string evil_absolute_path = "/tmp/quorvik-evil-absolute.txt";
    bool orthophoto = true;                  // the orthophoto of the scene
    // Entries of the caller's choice, for fixtures with chosen bytes: one with
    // the path of a generated file stands in its place (and that file is not
    // made); the others come first, in their order.
    std::vector<PackageEntry> chosen{};
};

inline constexpr std::string_view evil_relative_path = "../evil.txt";

// The entries in archive order: the chosen entries of paths of their own, the
// models asked for in category order, the base map, "Area.json", "Lokalt
// nullpunkt.txt", the orthophoto, then the two evil entries when asked for. Throws std::invalid_argument for a size out of
// range or an evil path that is not absolute.
// A path from the root, or absolute in the system's own form (a drive on
// Windows): what the evil entry's path must be.
bool is_absolute_path(std::string_view path);

std::vector<PackageEntry> build_package(const PackageOptions& options);

// The orthophoto's path inside the package for a scene of that size.
std::string orthophoto_path(int size);

} // namespace qpkg
