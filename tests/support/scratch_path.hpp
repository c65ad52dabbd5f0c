// A new empty folder below the system's temporary folder, named from a prefix
// and a random part; the same on every platform.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

inline std::filesystem::path make_scratch_folder(std::string_view prefix)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(random() % 1000000000));
        if (std::filesystem::create_directory(folder)) return folder;
    }
}
