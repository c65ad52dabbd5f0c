// project.json as a run leaves it: the project, and what the user saw in the
// run (menus, reports, debug prints, beeps, opened links, dialogs).
#pragma once

#include "session.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

struct live_memory {
    std::int64_t blocks = 0;
    std::int64_t bytes = 0;
    std::int64_t handles = 0;
};

struct memory_after_run {
    // What the entry points and menu picks left live after free_data: the
    // counts then, less those right after loading (load-time tables excluded).
    live_memory left_by_run;
    // Everything live once the plug-in is unloaded; meaningful when it really
    // was (a library with unique symbols stays loaded, its unload hooks unrun).
    live_memory after_unload;
    bool plugin_unloaded = true;
};

// The keys of project.json but "elements": the project and what the user saw.
nlohmann::json project_json(const HostSession& session, const memory_after_run& memory);
// Writes project.json: the keys of project_json in their order, with the
// model's elements streamed in their place one by one, nothing of them copied.
// Through a temporary file beside it, so that a failed write leaves the
// earlier project in place.
bool write_project_file(const std::filesystem::path& file, const HostSession& session, const memory_after_run& memory,
                        std::string& error);
