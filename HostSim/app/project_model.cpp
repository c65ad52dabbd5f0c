#include "project_model.hpp"

#include "pretty_json.hpp"

#include <algorithm>
#include <utility>

void ProjectModel::set_workspace(const std::filesystem::path& root, const std::filesystem::path& libraries)
{
    libraries_.set_workspace(root);
    default_library_ = libraries / "Project Library";
}

bool ProjectModel::load_storeys(const nlohmann::json& list, std::string& error)
{
    std::vector<storey_entry> storeys;
    std::size_t current = 0;
    for (const nlohmann::json& item : list) {
        if (!item.is_object() || !item.contains("index") || !item["index"].is_number_integer() ||
            !item.contains("level") || !item["level"].is_number()) {
            error = "storeys: an entry is not an object with an \"index\" and a \"level\"";
            return false;
        }
        storey_entry storey;
        storey.index = item["index"].get<std::int16_t>();
        storey.level = item["level"].get<double>();
        storey.height = item.value("height", 3.0);
        storey.name = item.value("name", std::string());
        if (!storeys.empty() && storey.index != storeys.back().index + 1) {
            error = "storeys: the indices do not follow one another";
            return false;
        }
        if (item.value("current", false)) current = storeys.size();
        storeys.push_back(std::move(storey));
    }
    storeys_ = std::move(storeys);
    current_storey_ = current;
    return true;
}

void ProjectModel::complete()
{
    libraries_.ensure_library(default_library_);
    libraries_.scan_libraries();
    if (attributes_.empty()) attributes_.seed_defaults();
    if (storeys_.empty()) {
        storeys_.push_back({0, 0.0, 3.0, "Ground Floor"});
        current_storey_ = 0;
    }
}

bool ProjectModel::seed(const host_settings& settings, std::string& error)
{
    if (settings.libraries.is_array() && !libraries_.load_libraries(settings.libraries, error)) return false;
    if (settings.attributes.is_array() && !attributes_.load(settings.attributes, error)) return false;
    if (settings.storeys.is_array() && !load_storeys(settings.storeys, error)) return false;
    if (!settings.location.is_null()) {
        geolocation_ = settings.location;
        project_location_ = settings.location;
    }
    complete();
    return true;
}

bool ProjectModel::load(const nlohmann::json& project, std::string& error)
{
    if (!project.is_object()) {
        error = "project.json is not a JSON object";
        return false;
    }
    for (const char* key : {"libraries", "library_parts", "attributes", "elements", "registered_files", "storeys"}) {
        const auto found = project.find(key);
        if (found != project.end() && !found->is_array()) {
            error = std::string("project.json: \"") + key + "\" is not a list";
            return false;
        }
    }
    if (!libraries_.load(project, error)) return false;
    if (const auto found = project.find("attributes"); found != project.end() && !attributes_.load(*found, error))
        return false;
    if (const auto found = project.find("storeys"); found != project.end() && !load_storeys(*found, error))
        return false;
    if (const auto found = project.find("elements"); found != project.end())
        for (const nlohmann::json& element : *found) add_element(element);
    if (const auto found = project.find("geolocation"); found != project.end()) geolocation_ = *found;
    if (const auto found = project.find("project_location"); found != project.end()) project_location_ = *found;
    complete();
    return true;
}

void ProjectModel::add_element(const nlohmann::json& element)
{
    constexpr std::size_t block_size = std::size_t{1} << 20;
    const std::string text = compact_json(element);
    if (element_blocks_.empty() || element_blocks_.back().size() + text.size() > element_blocks_.back().capacity()) {
        element_blocks_.emplace_back().reserve(std::max(block_size, text.size()));
    }
    std::string& block = element_blocks_.back();
    element_places_.push_back(
        {static_cast<std::uint32_t>(element_blocks_.size() - 1), static_cast<std::uint32_t>(block.size())});
    block += text;
}

std::string_view ProjectModel::element_text(std::size_t k) const
{
    const element_place& place = element_places_[k];
    const std::string& block = element_blocks_[place.block];
    const bool next_in_block = k + 1 < element_places_.size() && element_places_[k + 1].block == place.block;
    const std::size_t end = next_in_block ? element_places_[k + 1].begin : block.size();
    return std::string_view(block).substr(place.begin, end - place.begin);
}

nlohmann::json ProjectModel::elements() const
{
    nlohmann::json list = nlohmann::json::array();
    for (std::size_t k = 0; k < element_count(); ++k) list.push_back(nlohmann::json::parse(element_text(k)));
    return list;
}

void ProjectModel::write(nlohmann::json& project, int host_version) const
{
    libraries_.write(project);
    project["attributes"] = attributes_.to_json();
    nlohmann::json storeys = nlohmann::json::array();
    for (std::size_t k = 0; k < storeys_.size(); ++k) {
        const storey_entry& storey = storeys_[k];
        storeys.push_back({{"index", storey.index},
                           {"level", storey.level},
                           {"height", storey.height},
                           {"name", storey.name},
                           {"current", k == current_storey_}});
    }
    project["storeys"] = std::move(storeys);
    if (host_version == 24)
        project["project_location"] = project_location_;
    else
        project["geolocation"] = geolocation_;
}
