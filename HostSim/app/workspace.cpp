/*
 * Derives the paths of a workspace from its root and makes its folders. workspace_layout creates
 * nothing on disk; prepare_workspace takes its result, creates the folders and then tells the
 * simulated file system where Documents and Import are.
 */
#include "workspace.hpp"

#include "sim/control.hpp"

#include <array>

workspace_paths workspace_layout(const std::filesystem::path& root)
{
    workspace_paths paths;
    paths.root = std::filesystem::absolute(root).lexically_normal();
    paths.documents = paths.root / "Documents";
    paths.import = paths.root / "Import";
    paths.libraries = paths.root / "Libraries";
    paths.downloads = paths.root / "Downloads";
    paths.project_file = paths.root / "project.json";
    paths.host_file = paths.root / "host.json";
    return paths;
}

bool prepare_workspace(const workspace_paths& paths, std::string& error)
{
    const std::array folders{&paths.root, &paths.documents, &paths.import, &paths.libraries, &paths.downloads};
    for (const std::filesystem::path* folder : folders) {
        std::error_code ec;
        std::filesystem::create_directories(*folder, ec);
        // The return value of create_directories is no use here, since it is also false for a
        // folder that already exists; ec and a look at the folder decide.
        if (ec || !std::filesystem::is_directory(*folder, ec)) {
            error = "cannot make the workspace folder " + folder->string();
            return false;
        }
    }
    sim::fs::set_special_location(special_location_documents, sim::paths::utf8(paths.documents));
    sim::fs::set_special_location(special_location_import, sim::paths::utf8(paths.import));
    return true;
}
