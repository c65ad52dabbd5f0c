// The project the stand-in host keeps across runs: libraries, library parts,
// attributes, elements, registered files, storeys and the project's location.
// It is read from project.json at the start of a run and written back at its
// end.
#pragma once

#include "attribute_store.hpp"
#include "host_settings.hpp"
#include "library_store.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct storey_entry {
    std::int16_t index = 0;
    double level = 0.0;
    double height = 3.0;
    std::string name;
};

class ProjectModel {
public:
    // Where relative paths of host.json and project.json start, and where the
    // library of a project without libraries lies.
    void set_workspace(const std::filesystem::path& root, const std::filesystem::path& libraries);
    // A project without a project.json: what host.json gives, else the
    // defaults (one library, one storey, the default attributes). False with
    // a message when a key of host.json has the wrong shape.
    bool seed(const host_settings& settings, std::string& error);
    // The project state of an earlier run's project.json; false with a message
    // when a key of the project has the wrong shape (nothing is taken then).
    bool load(const nlohmann::json& project, std::string& error);
    // Writes the project keys; the location under the key of the host version
    // ("geolocation" for 25 and 26, "project_location" for 24).
    void write(nlohmann::json& project, int host_version) const;

    const nlohmann::json& elements() const noexcept { return elements_; }
    void add_element(nlohmann::json element) { elements_.push_back(std::move(element)); }

    LibraryStore& libraries() noexcept { return libraries_; }
    const LibraryStore& libraries() const noexcept { return libraries_; }
    AttributeStore& attributes() noexcept { return attributes_; }
    const AttributeStore& attributes() const noexcept { return attributes_; }
    const std::vector<storey_entry>& storeys() const noexcept { return storeys_; }
    // Position in storeys() of the current storey.
    std::size_t current_storey() const noexcept { return current_storey_; }
    // The project's location: the geolocation of hosts 25 and 26, the
    // project location of host 24 (null until set).
    nlohmann::json& geolocation() noexcept { return geolocation_; }
    nlohmann::json& project_location() noexcept { return project_location_; }

private:
    bool load_storeys(const nlohmann::json& list, std::string& error);
    // Fills in what neither host.json nor project.json gave.
    void complete();

    std::filesystem::path default_library_;
    LibraryStore libraries_;
    AttributeStore attributes_;
    nlohmann::json elements_ = nlohmann::json::array();
    std::vector<storey_entry> storeys_;
    std::size_t current_storey_ = 0;
    nlohmann::json geolocation_;        // null until set
    nlohmann::json project_location_;   // null until set
};
