// The project the stand-in host keeps across runs: libraries, library parts,
// attributes, elements, registered files and the project's location. It is
// read from project.json at the start of a run and written back at its end.
#pragma once

#include "host_settings.hpp"

#include <nlohmann/json.hpp>

#include <string>

class ProjectModel {
public:
    // A project without a project.json: what host.json gives, else empty.
    void seed(const host_settings& settings);
    // The project state of an earlier run's project.json; false with a message
    // when a key of the project has the wrong shape (nothing is taken then).
    bool load(const nlohmann::json& project, std::string& error);
    // Writes the project keys; the location under the key of the host version
    // ("geolocation" for 25 and 26, "project_location" for 24).
    void write(nlohmann::json& project, int hostVersion) const;

    const nlohmann::json& libraries() const noexcept { return libraries_; }
    const nlohmann::json& elements() const noexcept { return elements_; }
    // The project's location: the geolocation of hosts 25 and 26, the
    // project location of host 24 (null until set).
    nlohmann::json& geolocation() noexcept { return geolocation_; }
    nlohmann::json& project_location() noexcept { return project_location_; }

private:
    nlohmann::json libraries_ = nlohmann::json::array();
    nlohmann::json library_parts_ = nlohmann::json::array();
    nlohmann::json attributes_ = nlohmann::json::array();
    nlohmann::json elements_ = nlohmann::json::array();
    nlohmann::json registered_files_ = nlohmann::json::array();
    nlohmann::json storeys_ = nlohmann::json::array();
    nlohmann::json geolocation_;        // null until set
    nlohmann::json project_location_;   // null until set
};
