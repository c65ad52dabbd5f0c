// The project's attributes as the stand-in host keeps them: pens with their
// colours, layers, fills and materials (surfaces) with their textures. Each
// kind has its own index space from 1, and lookups by index and by name
// (letter case counts) go through maps, not scans.
#pragma once

#include "host/error_codes.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class attribute_kind : std::int16_t { pen = 1, layer = 2, fill = 3, material = 6 };

// The kind of that host number, if it is one.
std::optional<attribute_kind> attribute_kind_of(std::int32_t number);

struct stored_texture {
    std::string name;
    std::string file;                   // as project.json writes paths
    std::uint16_t flags = 0;
    double x_size = 0.0;
    double y_size = 0.0;
    double rotation = 0.0;
    std::uint8_t status = 0;
};

struct stored_attribute {
    attribute_kind kind = attribute_kind::pen;
    std::int32_t index = 0;
    std::string name;
    std::array<double, 3> colour{};     // pens and materials
    double width = 0.0;                 // pens
    bool hidden = false;                // layers
    bool locked = false;
    std::array<std::uint8_t, 8> pattern{};   // fills
    // materials
    std::int32_t mode = 0;
    std::int16_t ambient = 0;
    std::int16_t diffuse = 0;
    std::int32_t fill = 0;
    std::int16_t shine = 0;
    std::optional<stored_texture> texture;
};

class AttributeStore {
public:
    // A project without attributes: eight pens, a solid fill, one layer and
    // one material, each from index 1.
    void seed_defaults();

    const stored_attribute* get(attribute_kind kind, std::int32_t index) const;
    const stored_attribute* search(attribute_kind kind, std::string_view name) const;
    // A new attribute with the next index of its kind; APIERR_ATTREXIST when
    // the name is taken, APIERR_BADNAME when it is empty.
    host_error create(stored_attribute attribute, std::int32_t& index);

    // The "attributes" list of project.json; false with a message when an
    // entry has the wrong shape (nothing is taken then).
    bool load(const nlohmann::json& list, std::string& error);
    nlohmann::json to_json() const;
    bool empty() const noexcept { return by_index_.empty(); }

private:
    using key = std::pair<attribute_kind, std::int32_t>;
    std::map<key, stored_attribute> by_index_;
    std::unordered_map<std::string, std::int32_t> by_name_[7];     // per kind number
    std::int32_t next_index(attribute_kind kind) const;
    host_error enter(stored_attribute attribute);
};
