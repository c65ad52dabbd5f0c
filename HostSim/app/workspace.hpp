// The workspace of a run: the folders the host's special locations map to,
// and the project and host files.
#pragma once

#include <filesystem>
#include <string>

struct workspace_paths {
    std::filesystem::path root;          // absolute
    std::filesystem::path documents;     // special location 9
    std::filesystem::path import;        // special location 13
    std::filesystem::path libraries;
    std::filesystem::path downloads;
    std::filesystem::path project_file;  // project.json
    std::filesystem::path host_file;     // host.json
};

constexpr int special_location_documents = 9;
constexpr int special_location_import = 13;

workspace_paths workspace_layout(const std::filesystem::path& root);
// Makes the folders that are missing and points the special locations at
// them. False with a message when a folder cannot be made.
bool prepare_workspace(const workspace_paths& paths, std::string& error);
