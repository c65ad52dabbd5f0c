// The project's libraries and library parts as the stand-in host keeps them:
// the library list with the index of the library the plug-in writes into,
// every part known by name (saved by the plug-in, or found in a library
// folder), the files registered as parts, the part being written, and the
// overwrite switch. Parts are found by name through an index.
#pragma once

#include "host/error_codes.hpp"
#include "libpart_file.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The extension of library-part files.
constexpr std::string_view libpart_file_extension = ".qlp";

struct library_entry {
    std::filesystem::path folder;       // absolute
    std::int32_t kind = 4;
    std::string name;
};

struct part_entry {
    std::int32_t index = 0;             // from 1
    std::uint32_t kind = 4;
    std::string name;
    std::filesystem::path file;         // absolute
    stored_part content;                // header and parameters as saved (the sections are in the file)
};

class LibraryStore {
public:
    // Relative paths of host.json and project.json are relative to the workspace.
    void set_workspace(const std::filesystem::path& root) { root_ = root; }

    const std::vector<library_entry>& libraries() const noexcept { return libraries_; }
    // Position in libraries() of the library the plug-in writes into, or -1.
    std::int32_t plugin_library() const noexcept { return plugin_library_; }
    // 'SLIB': every folder must exist; the plug-in's library stays the same
    // folder when it is still listed, else the first of kind 4. Only folders
    // new to the list are read for parts.
    host_error set_libraries(std::vector<library_entry> libraries);
    // 'ALIB': an existing folder; one already listed is not added twice.
    host_error add_library(const std::filesystem::path& folder);
    // A project without libraries gets one of kind 4 in this folder.
    void ensure_library(const std::filesystem::path& folder);

    void set_overwrite(bool on) noexcept { overwrite_ = on; }
    bool overwrite() const noexcept { return overwrite_; }

    const part_entry* find_part(std::string_view name) const;
    const part_entry* part_at(std::int32_t index) const;

    // The part being written, from create to save.
    host_error create_part(stored_part header, const std::filesystem::path& folder);
    bool part_open() const noexcept { return open_.has_value(); }
    stored_part* open_part() noexcept { return open_ ? &open_->content : nullptr; }
    host_error open_section(std::uint32_t code);
    host_error write_section(std::string_view bytes);
    host_error end_section();
    // Saves the open part of that name as its file; its index into `index`.
    host_error save_part(std::string_view name, std::int32_t& index);
    // A file known as a part of that kind; its index into `index`.
    host_error register_file(const std::filesystem::path& file, std::uint32_t kind, std::int32_t& index);

    // Reads the parts in every library folder (parts already known by file
    // keep their index).
    void scan_libraries();

    // project.json keys "libraries", "library_index", "library_parts",
    // "registered_files". False with a message when one has the wrong shape.
    bool load(const nlohmann::json& project, std::string& error);
    bool load_libraries(const nlohmann::json& list, std::string& error);
    void write(nlohmann::json& project) const;

    // A path as project.json writes it: relative to the workspace when inside.
    std::string path_text(const std::filesystem::path& path) const;

private:
    struct open_part_state {
        stored_part content;
        std::filesystem::path folder;
        std::optional<stored_section> section;
    };

    std::filesystem::path absolute(const std::filesystem::path& path) const;
    bool inside_a_library(const std::filesystem::path& folder) const;
    part_entry& enter_part(std::string name, std::uint32_t kind, const std::filesystem::path& file);
    void scan_folder(const std::filesystem::path& folder);

    std::filesystem::path root_;
    std::vector<library_entry> libraries_;
    std::int32_t plugin_library_ = -1;
    std::vector<part_entry> parts_;                          // index k is parts_[k - 1]
    std::unordered_map<std::string, std::size_t> by_name_;  // name to position in parts_
    std::optional<open_part_state> open_;
    bool overwrite_ = false;
};
