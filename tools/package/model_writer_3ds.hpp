// Writes a model description as a 3DS file: main chunk, version, editor chunk
// with mesh version and master scale, the materials and then the objects (a
// material group can only name a material written before it).
#pragma once

#include <cstdint>
#include <vector>

#include "model_3ds.hpp"

namespace qpkg {

// Throws std::invalid_argument when an object has more than 65535 vertices or
// faces, a face names a missing vertex or material, or the texture
// coordinates are neither absent nor one per vertex.
std::vector<std::uint8_t> write_model_3ds(const ModelDescription& model);

} // namespace qpkg
