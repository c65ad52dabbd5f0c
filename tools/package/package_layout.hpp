// Where the files of a map package stand inside it. Paths are those of the
// archive: the archive is unpacked into a project folder named after it, so
// every path begins with the package folder "3D-modell".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qpkg {

inline constexpr std::string_view package_folder = "3D-modell";
inline constexpr std::string_view models_folder = "3D-modell/3ds";
inline constexpr std::string_view base_map_folder = "3D-modell/Basiskart";
inline constexpr std::string_view orthophoto_folder = "3D-modell/Ortofoto";
inline constexpr std::string_view area_path = "3D-modell/Area.json";
inline constexpr std::string_view origin_path = "3D-modell/Lokalt nullpunkt.txt";

// The model files by category number 0 to 6: terrain, buildings, roads,
// fences, custom objects, water, vegetation.
inline constexpr std::array<std::string_view, 7> model_file_names = {
    "Terreng.3ds", "Bygning.3ds", "Veg.3ds", "Gjerder.3ds", "Objekter.3ds", "Vann.3ds", "Vegetasjon.3ds",
};
inline constexpr std::uint32_t base_map_category = 100;
inline constexpr std::string_view base_map_file_name = "Alle data.dxf";

} // namespace qpkg
