/*
 * Attributes are held in an ordered map by kind and index, and a second set of maps, one for each
 * kind, leads from a name to its index. New entries pass through enter, which checks them and
 * writes both maps together; create numbers an attribute first, and load fills a separate store
 * that replaces this one at the end. Lookups by name go through the index to the one stored copy.
 * Attribute names are kept in the host's code page and converted to and from UTF-8 at the JSON
 * border.
 */
#include "attribute_store.hpp"

#include "code_page_text.hpp"

#include <cmath>
#include <utility>

namespace {

struct kind_name {
    attribute_kind kind;
    const char* name;
};

// The conversions between kinds, their numbers and their JSON names all read this table. A kind
// without a row here has its number refused by attribute_kind_of and gets an empty name in the
// JSON.
constexpr kind_name kind_names[] = {
    {attribute_kind::pen, "pen"},
    {attribute_kind::layer, "layer"},
    {attribute_kind::fill, "fill"},
    {attribute_kind::material, "material"},
};

const char* name_of(attribute_kind kind)
{
    for (const kind_name& entry : kind_names)
        if (entry.kind == kind) return entry.name;
    return "";
}

// The match is exact, so "Pen" is not a kind.
std::optional<attribute_kind> kind_named(std::string_view name)
{
    for (const kind_name& entry : kind_names)
        if (name == entry.name) return entry.kind;
    return std::nullopt;
}

// The kind's own number is the subscript into by_name_. The highest is 6 and the array has seven
// entries, so a kind with a higher number needs a longer array.
std::size_t slot_of(attribute_kind kind) { return static_cast<std::size_t>(kind); }

struct default_pen {
    const char* name;
    std::array<double, 3> colour;
};

constexpr default_pen default_pens[] = {
    {"Black", {0.0, 0.0, 0.0}},  {"Red", {1.0, 0.0, 0.0}},     {"Green", {0.0, 0.6, 0.0}},
    {"Blue", {0.0, 0.0, 1.0}},   {"Yellow", {1.0, 0.85, 0.0}}, {"Grey", {0.5, 0.5, 0.5}},
    {"Brown", {0.55, 0.35, 0.15}}, {"White", {1.0, 1.0, 1.0}},
};

// Takes an array of exactly three numbers. Components are stored as they are checked, so after
// false the colour may be partly overwritten; load drops the whole attribute then.
bool colour_from_json(const nlohmann::json& json, std::array<double, 3>& colour)
{
    if (!json.is_array() || json.size() != 3) return false;
    for (std::size_t k = 0; k < 3; ++k) {
        if (!json[k].is_number()) return false;
        colour[k] = json[k].get<double>();
    }
    return true;
}

} // namespace

// Searches the table instead of casting, because the numbers have gaps: 6 gives the material kind,
// while 4 and 5 give none.
std::optional<attribute_kind> attribute_kind_of(std::int32_t number)
{
    for (const kind_name& entry : kind_names)
        if (static_cast<std::int32_t>(entry.kind) == number) return entry.kind;
    return std::nullopt;
}

// Meant for an empty store, where the pens get indexes 1 to 8 and the fill, the layer and the
// material each get 1. A default whose name is already taken in its kind is skipped, since create
// refuses it.
void AttributeStore::seed_defaults()
{
    // Create needs somewhere to put the new index; the value is not used here.
    std::int32_t index = 0;
    for (const default_pen& pen : default_pens) {
        stored_attribute attribute;
        attribute.kind = attribute_kind::pen;
        attribute.name = pen.name;
        attribute.colour = pen.colour;
        attribute.width = 0.18;
        create(std::move(attribute), index);
    }
    stored_attribute solid;
    solid.kind = attribute_kind::fill;
    solid.name = "Solid";
    solid.pattern.fill(0xFF);
    create(std::move(solid), index);
    stored_attribute layer;
    layer.kind = attribute_kind::layer;
    layer.name = "Strucora Layer";
    create(std::move(layer), index);
    stored_attribute material;
    material.kind = attribute_kind::material;
    material.name = "General Surface";
    material.colour = {0.8, 0.8, 0.8};
    material.ambient = 50;
    material.diffuse = 50;
    create(std::move(material), index);
}

// The pointer leads into the map. It stays good while other attributes are added, because map
// entries do not move, but not after load has replaced the contents.
const stored_attribute* AttributeStore::get(attribute_kind kind, std::int32_t index) const
{
    const auto found = by_index_.find({kind, index});
    return found == by_index_.end() ? nullptr : &found->second;
}

const stored_attribute* AttributeStore::search(attribute_kind kind, std::string_view name) const
{
    const auto& names = by_name_[slot_of(kind)];
    // The maps are keyed by std::string, so the view is copied into one for the lookup.
    const auto found = names.find(std::string(name));
    return found == names.end() ? nullptr : get(kind, found->second);
}

std::int32_t AttributeStore::next_index(attribute_kind kind) const
{
    // The last entry of the kind in the ordered map holds its highest index.
    const auto after = by_index_.lower_bound({static_cast<attribute_kind>(static_cast<std::int16_t>(kind) + 1), 0});
    // Nothing of this kind or an earlier one exists, and stepping back from the first entry would
    // be undefined.
    if (after == by_index_.begin()) return 1;
    const auto last = std::prev(after);
    // The step back may land on an earlier kind, and then this is the first of its kind. Gaps are
    // not filled: indexes 1 and 5 lead to 6.
    return last->first.first == kind ? last->first.second + 1 : 1;
}

// Every check comes before the first write, so a refused attribute leaves both maps as they were
// and in step with each other.
host_error AttributeStore::enter(stored_attribute attribute)
{
    if (attribute.name.empty()) return APIERR_BADNAME;
    auto& names = by_name_[slot_of(attribute.kind)];
    // Name and index must each be new within the kind; a pen and a layer may share either.
    if (names.count(attribute.name) != 0 || by_index_.count({attribute.kind, attribute.index}) != 0)
        return APIERR_ATTREXIST;
    // JSON has no form for NaN or infinity. The library would write null, which colour_from_json
    // refuses on the next load.
    for (const double value : attribute.colour)
        if (!std::isfinite(value)) return APIERR_BADPARS;
    // The name is copied here and the key is built next, both before the attribute is moved away.
    names.emplace(attribute.name, attribute.index);
    const key where{attribute.kind, attribute.index};
    by_index_.emplace(where, std::move(attribute));
    return NoError;
}

host_error AttributeStore::create(stored_attribute attribute, std::int32_t& index)
{
    // An index set by the caller is overwritten. It is kept in a variable of its own because the
    // attribute is moved into enter, and the caller sees it on success alone.
    attribute.index = next_index(attribute.kind);
    const std::int32_t made = attribute.index;
    const host_error answer = enter(std::move(attribute));
    if (answer == NoError) index = made;
    return answer;
}

bool AttributeStore::load(const nlohmann::json& list, std::string& error)
{
    // Entries are gathered in a separate store, so a bad entry halfway through leaves the present
    // attributes untouched.
    AttributeStore loaded;
    for (const nlohmann::json& item : list) {
        const auto fail = [&](const std::string& message) {
            error = "attributes: " + message;
            return false;
        };
        if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string() || !item.contains("name") ||
            !item["name"].is_string())
            return fail("an entry is not an object with a \"kind\" and a \"name\"");
        const std::optional<attribute_kind> kind = kind_named(item["kind"].get<std::string>());
        if (!kind) return fail("unknown kind \"" + item["kind"].get<std::string>() + "\"");
        const std::optional<std::string> name = code_page_from_utf8(item["name"].get<std::string>());
        if (!name) return fail("\"" + item["name"].get<std::string>() + "\" is not a name of the host's code page");
        stored_attribute attribute;
        attribute.kind = *kind;
        attribute.name = *name;
        // An entry without an index follows the highest one loaded so far in its kind, so the
        // order of the list counts: after a pen with index 4, the next pen without one gets 5.
        attribute.index = item.value("index", loaded.next_index(*kind));
        if (attribute.index < 1) return fail("\"" + attribute.name + "\" has an index below 1");
        if (item.contains("colour") && !colour_from_json(item["colour"], attribute.colour))
            return fail("the colour of \"" + attribute.name + "\" is not three numbers");
        attribute.width = item.value("width", 0.0);
        attribute.hidden = item.value("hidden", false);
        attribute.locked = item.value("locked", false);
        attribute.mode = item.value("mode", 0);
        attribute.ambient = item.value("ambient", std::int16_t{0});
        attribute.diffuse = item.value("diffuse", std::int16_t{0});
        attribute.fill = item.value("fill", 0);
        attribute.shine = item.value("shine", std::int16_t{0});
        // A texture that is missing or is not an object leaves the attribute without one.
        if (const auto texture = item.find("texture"); texture != item.end() && texture->is_object()) {
            stored_texture t;
            t.name = texture->value("name", std::string());
            t.file = texture->value("file", std::string());
            t.flags = texture->value("flags", std::uint16_t{0});
            t.x_size = texture->value("x_size", 0.0);
            t.y_size = texture->value("y_size", 0.0);
            t.rotation = texture->value("rotation", 0.0);
            t.status = texture->value("status", std::uint8_t{0});
            attribute.texture = std::move(t);
        }
        if (loaded.enter(std::move(attribute)) != NoError)
            return fail("\"" + item["name"].get<std::string>() + "\" is given twice");
    }
    *this = std::move(loaded);
    return true;
}

// The map's order makes the list stable: pens, layers, fills, then materials, each by rising
// index. Load reads the indexes back, so the numbering survives the round trip.
nlohmann::json AttributeStore::to_json() const
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [where, attribute] : by_index_) {
        nlohmann::json item = {{"kind", name_of(attribute.kind)}, {"index", attribute.index},
                               {"name", utf8_from_code_page(attribute.name)}};
        switch (attribute.kind) {
        case attribute_kind::pen:
            item["colour"] = attribute.colour;
            item["width"] = attribute.width;
            break;
        case attribute_kind::layer:
            item["hidden"] = attribute.hidden;
            item["locked"] = attribute.locked;
            break;
        case attribute_kind::fill:
            break;
        case attribute_kind::material:
            item["colour"] = attribute.colour;
            item["mode"] = attribute.mode;
            item["ambient"] = attribute.ambient;
            item["diffuse"] = attribute.diffuse;
            item["fill"] = attribute.fill;
            item["shine"] = attribute.shine;
            if (attribute.texture) {
                const stored_texture& t = *attribute.texture;
                item["texture"] = {{"name", t.name},       {"file", t.file},         {"flags", t.flags},
                                   {"x_size", t.x_size},   {"y_size", t.y_size},     {"rotation", t.rotation},
                                   {"status", t.status}};
            }
            break;
        }
        list.push_back(std::move(item));
    }
    return list;
}
