// The project's layer of a DXF layer name, made when the project has none.
#pragma once

#include "host/attribute_records.hpp"

#include <string_view>

// The attribute index of the layer called `name` (cut to 254 bytes), which is
// created when the search finds none. 0 when neither the search nor the
// creation gives an index, which is reported. Creating needs an undoable
// command, like the elements.
host_attribute_index get_or_create_layer(std::string_view name);
