#include "generation/layer_lookup.hpp"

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
    // The creation's answer is not looked at: a failure leaves the index 0.
    if (host_attribute_search(&layer) != NoError) host_attribute_create(&layer, nullptr);
    return layer.header.index;
}
