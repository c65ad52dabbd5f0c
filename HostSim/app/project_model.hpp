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
#include <string_view>
#include <unordered_map>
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
    // Writes the project keys but the elements (those are written one by one,
    // element_text); the location under the key of the host version
    // ("geolocation" for 25 and 26, "project_location" for 24).
    void write(nlohmann::json& project, int host_version) const;

    // The elements in the order they were made, each kept as its compact JSON
    // text: a few bytes a number rather than a tree of values. The title of
    // the command that made an element is kept once for all its elements.
    void add_element(nlohmann::json element);
    std::size_t element_count() const noexcept { return element_places_.size(); }
    // Appends element k's compact JSON text to `out`.
    void append_element_text(std::size_t k, std::string& out) const;
    // Every element read back as JSON (a copy, for the demo's summary and tests).
    nlohmann::json elements() const;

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
    // The elements' texts one after another in blocks of about a megabyte,
    // which never move once written (a growing single string would copy
    // itself and hold both copies at once). An element's text ends where the
    // next one's begins, or at the end of its block; it begins within the
    // block's first megabyte. A text is kept without its "command" member,
    // whose title is one of command_titles_ and goes back in at `cut`.
    static constexpr std::uint32_t no_command = 0xFFFFFFFF;
    struct element_place {
        std::uint32_t block = 0;
        std::uint32_t begin = 0;
        std::uint32_t cut = 0;               // where the member goes, from the text's start
        std::uint32_t command = no_command;  // its title in command_titles_, or none
    };
    std::vector<std::string> command_titles_;   // compact JSON strings
    std::unordered_map<std::string, std::uint32_t> command_numbers_;   // each title's place in command_titles_
    std::vector<std::string> element_blocks_;
    std::vector<element_place> element_places_;
    std::vector<storey_entry> storeys_;
    std::size_t current_storey_ = 0;
    nlohmann::json geolocation_;        // null until set
    nlohmann::json project_location_;   // null until set
};
