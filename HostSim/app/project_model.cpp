/*
 * Holds the project's state between reading and writing project.json. Either seed or load fills
 * it, and both end in complete, which supplies defaults for what is still empty; set_workspace has
 * to come first, since complete uses the library folder it sets. Elements go in through
 * add_element as compact text with the command title taken out, and append_element_text puts the
 * title back. write leaves the elements to its caller.
 */
#include "project_model.hpp"

#include "pretty_json.hpp"

#include <algorithm>
#include <utility>

void ProjectModel::set_workspace(const std::filesystem::path& root, const std::filesystem::path& libraries)
{
    libraries_.set_workspace(root);
    default_library_ = libraries / "Project Library";
}

// Builds the list aside and swaps it in at the end, so a bad entry leaves the earlier storeys and
// current position as they were. Without a "current" flag the first storey is current; with
// several, the last one flagged wins.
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
        // Indices must rise by exactly one, from any start: -1, 0, 1 passes, 0, 2 does not.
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

// Runs after the given values are in, because attributes and storeys get defaults only when they
// are still empty.
void ProjectModel::complete()
{
    libraries_.ensure_library(default_library_);
    libraries_.scan_libraries();
    if (attributes_.empty()) attributes_.seed_defaults();
    // At least one storey must exist: the storeys request reads the front entry and the current
    // one without checking for an empty list.
    if (storeys_.empty()) {
        storeys_.push_back({0, 0.0, 3.0, "Ground Floor"});
        current_storey_ = 0;
    }
}

bool ProjectModel::seed(const host_settings& settings, std::string& error)
{
    // A setting that is not an array is passed over here, and complete fills the gap where it has
    // a default.
    if (settings.libraries.is_array() && !libraries_.load_libraries(settings.libraries, error)) return false;
    if (settings.attributes.is_array() && !attributes_.load(settings.attributes, error)) return false;
    if (settings.storeys.is_array() && !load_storeys(settings.storeys, error)) return false;
    // The host version is not known here, so both members get the location; write picks the one
    // its version uses.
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
    // The shapes are checked before any store is touched. A missing key is fine and leaves its
    // part to complete.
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

namespace {
constexpr std::string_view command_key = "command";
} // namespace

// Takes its own copy, since the command member is erased from it. A "command" that is not a string
// stays in the text and is written back with it.
void ProjectModel::add_element(nlohmann::json element)
{
    constexpr std::size_t block_size = std::size_t{1} << 20;
    element_place place;
    // The "command" member comes out; its place in the compact text is right
    // after the members whose keys sort before it (the object's keys are in
    // order): the opening brace, those members and the commas between them.
    if (const auto found = element.find(command_key); found != element.end() && found->is_string()) {
        // Kept with its quotes and escapes, so it can be pasted back into JSON text unchanged.
        const std::string title = compact_json(*found);
        // Counts the characters before the cut: 1 for the brace, then key, colon and value for
        // each earlier member. For {"a":1,"command":"X","z":2} that is 1 + 3 + 1 + 1 = 6, and the
        // stored text {"a":1,"z":2} splits into {"a":1 and ,"z":2}.
        std::size_t cut = 1;
        std::size_t before = 0;
        for (auto member = element.begin(); member != found; ++member, ++before)
            cut += compact_json(nlohmann::json(member.key())).size() + 1 + compact_json(member.value()).size();
        // Only commas between the earlier members count; the one after the last of them belongs to
        // the tail.
        if (before > 1) cut += before - 1;
        // A new title gets the list's present size as its number, which is its position once
        // pushed below.
        const auto [known, added] =
            command_numbers_.try_emplace(title, static_cast<std::uint32_t>(command_titles_.size()));
        if (added) command_titles_.push_back(title);
        place.command = known->second;
        place.cut = static_cast<std::uint32_t>(cut);
        element.erase(found);
    }
    const std::string text = compact_json(element);
    // A new block starts when the text would not fit the reserved capacity, so appending does not
    // reallocate. A text longer than block_size gets a block reserved to its own length.
    if (element_blocks_.empty() || element_blocks_.back().size() + text.size() > element_blocks_.back().capacity()) {
        element_blocks_.emplace_back().reserve(std::max(block_size, text.size()));
    }
    std::string& block = element_blocks_.back();
    place.block = static_cast<std::uint32_t>(element_blocks_.size() - 1);
    // Must be read before the text is appended, or it would point at the text's end.
    place.begin = static_cast<std::uint32_t>(block.size());
    element_places_.push_back(place);
    block += text;
}

// k must be below element_count(); it is not checked.
void ProjectModel::append_element_text(std::size_t k, std::string& out) const
{
    const element_place& place = element_places_[k];
    const std::string& block = element_blocks_[place.block];
    const bool next_in_block = k + 1 < element_places_.size() && element_places_[k + 1].block == place.block;
    const std::size_t end = next_in_block ? element_places_[k + 1].begin : block.size();
    const std::string_view text = std::string_view(block).substr(place.begin, end - place.begin);
    if (place.command == no_command) {
        out += text;
        return;
    }
    // "{" + members before + "," + the command + "," + members after + "}",
    // the commas only where members stand on both sides.
    const std::string_view head = text.substr(0, place.cut);
    const std::string_view tail = text.substr(place.cut);
    out += head;
    // A head longer than the brace has members and needs a comma after it. The tail brings its own
    // comma then, if members follow.
    if (head.size() > 1) out += ',';
    out += '"';
    out += command_key;
    out += "\":";
    out += command_titles_[place.command];
    // With nothing before the command the tail starts without a comma: { and "z":2} need one
    // added, { and } do not.
    if (head.size() == 1 && tail.size() > 1) out += ',';
    out += tail;
}

nlohmann::json ProjectModel::elements() const
{
    nlohmann::json list = nlohmann::json::array();
    std::string text;
    for (std::size_t k = 0; k < element_count(); ++k) {
        text.clear();
        append_element_text(k, text);
        list.push_back(nlohmann::json::parse(text));
    }
    return list;
}

void ProjectModel::write(nlohmann::json& project, int host_version) const
{
    libraries_.write(project);
    project["attributes"] = attributes_.to_json();
    nlohmann::json storeys = nlohmann::json::array();
    for (std::size_t k = 0; k < storeys_.size(); ++k) {
        const storey_entry& storey = storeys_[k];
        // The current storey is saved as a flag on its entry, which load_storeys turns back into a
        // position.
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
