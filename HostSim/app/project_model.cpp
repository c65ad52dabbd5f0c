#include "project_model.hpp"

#include <array>
#include <utility>

void ProjectModel::seed(const host_settings& settings)
{
    if (settings.libraries.is_array()) libraries_ = settings.libraries;
    if (settings.attributes.is_array()) attributes_ = settings.attributes;
    if (settings.storeys.is_array()) storeys_ = settings.storeys;
    if (!settings.location.is_null()) {
        geolocation_ = settings.location;
        project_location_ = settings.location;
    }
}

bool ProjectModel::load(const nlohmann::json& project, std::string& error)
{
    if (!project.is_object()) {
        error = "project.json is not a JSON object";
        return false;
    }
    const std::array<std::pair<const char*, nlohmann::json*>, 6> lists{{
        {"libraries", &libraries_},
        {"library_parts", &library_parts_},
        {"attributes", &attributes_},
        {"elements", &elements_},
        {"registered_files", &registered_files_},
        {"storeys", &storeys_},
    }};
    for (const auto& [key, member] : lists) {
        const auto found = project.find(key);
        if (found != project.end() && !found->is_array()) {
            error = std::string("project.json: \"") + key + "\" is not a list";
            return false;
        }
    }
    for (const auto& [key, member] : lists) {
        const auto found = project.find(key);
        if (found != project.end()) *member = *found;
    }
    if (const auto found = project.find("geolocation"); found != project.end()) geolocation_ = *found;
    if (const auto found = project.find("project_location"); found != project.end()) project_location_ = *found;
    return true;
}

void ProjectModel::write(nlohmann::json& project, int hostVersion) const
{
    project["libraries"] = libraries_;
    project["library_parts"] = library_parts_;
    project["attributes"] = attributes_;
    project["elements"] = elements_;
    project["registered_files"] = registered_files_;
    project["storeys"] = storeys_;
    if (hostVersion == 24)
        project["project_location"] = project_location_;
    else
        project["geolocation"] = geolocation_;
}
