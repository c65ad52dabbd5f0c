// Folder links for the tests that check links are never followed. Not every
// system makes them: wine cannot, so there those tests skip.
#pragma once

#include <filesystem>
#include <system_error>

// Makes `link` a link to the folder `target`; false when the system cannot.
inline bool make_folder_link(const std::filesystem::path& target, const std::filesystem::path& link)
{
    std::error_code error;
    std::filesystem::create_directory_symlink(target, link, error);
    return !error;
}

inline constexpr const char* no_folder_links = "this system cannot make folder links (wine cannot), so the link is not tested";
