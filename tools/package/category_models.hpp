// The seven category models of a package, built from its scene.
#pragma once

#include <cstdint>

#include "model_3ds.hpp"
#include "package_scene.hpp"

namespace qpkg {

// The model of category 0 to 6; throws std::invalid_argument for another number.
// The terrain's material is textured with `texture_file_name`.
ModelDescription category_model(const Scene& scene, std::uint32_t category, std::string_view texture_file_name);

} // namespace qpkg
