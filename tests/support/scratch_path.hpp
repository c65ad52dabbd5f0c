// A new empty folder below the system's temporary folder, named from a prefix
// and a random part; the same on every platform.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

// Paths from and to UTF-8 text (on Windows a std::string path would be read
// in the ANSI code page, where Norwegian letters do not survive).
inline std::filesystem::path utf8_path(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string utf8_text(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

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
