// The categories of a map package: seven 3DS models and the 2D base map, with
// their numbers (what an import_entry carries), their place in a project's
// present and include flags, their files and the icons the dialogs show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace import_category {
constexpr std::uint32_t terrain = 0;
constexpr std::uint32_t buildings = 1;
constexpr std::uint32_t roads = 2;
constexpr std::uint32_t fences = 3;
constexpr std::uint32_t custom_objects = 4;
constexpr std::uint32_t water = 5;
constexpr std::uint32_t vegetation = 6;
constexpr std::uint32_t base_map_2d = 100;
} // namespace import_category

// The 3DS categories 0 to 6; the base map's flags come after them.
constexpr std::size_t model_category_count = 7;
constexpr std::size_t base_map_flag_index = 7;
constexpr std::size_t category_flag_count = 8;

// The seven 3DS file names, index = category number.
inline constexpr std::array<std::string_view, model_category_count> category_file_names{
    "Terreng.3ds", "Bygning.3ds", "Veg.3ds", "Gjerder.3ds", "Objekter.3ds", "Vann.3ds", "Vegetasjon.3ds",
};
inline constexpr std::string_view base_map_file_name = "Alle data.dxf";

// The project folder layout: <import folder>/<project>/"3D-modell" holds the
// side files, "3ds" below it the models, "Basiskart" the base map.
inline constexpr std::string_view package_folder_name = "3D-modell";
inline constexpr std::string_view models_folder_name = "3ds";
inline constexpr std::string_view base_map_folder_name = "Basiskart";

// Icon resource id per flag index (the seven models, then the base map).
inline constexpr std::array<std::int32_t, category_flag_count> category_icons{
    32717, 32718, 32719, 32720, 32721, 32722, 32736, 32735,
};
