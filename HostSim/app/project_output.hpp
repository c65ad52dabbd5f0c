// project.json as a run leaves it: the project, and what the user saw in the
// run (menus, reports, debug prints, beeps, opened links, dialogs).
#pragma once

#include "session.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

struct memory_after_run {
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;
    std::size_t live_handles = 0;
    bool plugin_unloaded = true;   // false: the plug-in's unload hooks did not run
};

nlohmann::json project_json(const HostSession& session, const memory_after_run& memory);
// Writes through a temporary file beside it, so that a failed write leaves the
// earlier project in place.
bool write_project_file(const std::filesystem::path& file, const nlohmann::json& project, std::string& error);
