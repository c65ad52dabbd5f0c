#include "generation/layer_lookup.hpp"

#include "support/errors.hpp"
#include "support/host_calls.hpp"

#include <algorithm>
#include <cstring>

host_attribute_index get_or_create_layer(std::string_view name)
{
    constexpr std::size_t longest_name = 254;
    host_attribute_record layer{};
    layer.header.kind = host_attribute_kind::Layer;
    const std::size_t length = std::min(name.size(), longest_name);
    std::memcpy(layer.header.name, name.data(), length);
    layer.header.name[length] = '\0';
    // A layer that can be neither found nor made leaves the index 0, and the
    // user is told, since the elements then land on another layer.
    if (host_attribute_search(&layer) == NoError) return layer.header.index;
    if (const host_error created = host_attribute_create(&layer, nullptr); created != NoError)
        report_text("The layer %s could not be made: %s", layer.header.name, api_error_name(created));
    return layer.header.index;
}
