// Small map packages for the import tests: a 3DS model of given vertices, an
// origin file and an area outline of known values, and the entries of a
// whole package made of them by the package generator.
#pragma once

#include "package/chunk_writer_3ds.hpp"
#include "package/package_builder.hpp"
#include "package/package_layout.hpp"
#include "package/zip_writer.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace map_package {

struct vertex {
    float x, y, z;
};

// A 3DS file with one mesh holding the given vertices; the vertex list ends
// the file.
inline std::string model_3ds_bytes(std::initializer_list<vertex> vertices)
{
    using namespace chunk_id_3ds;
    qpkg::ChunkWriter3ds w;
    w.begin(m3d_magic).begin(mdata).begin(named_object).name("mesh").begin(tri_object);
    w.begin(point_array).u16(static_cast<std::uint16_t>(vertices.size()));
    for (const vertex& v : vertices) w.f32(v.x).f32(v.y).f32(v.z);
    w.end().end().end().end().end();
    return std::string(w.bytes().begin(), w.bytes().end());
}

inline const std::string origin_text =
    "Lokalt nullpunkt\n"
    "EUREF89 UTM32\n"
    "Nord: 6649000\n"
    "Ost: 262000\n"
    "Global lat: 59.91\n"
    "Global lon: 10.75\n"
    "Globalt nullpunkt øst: 262000\n"
    "Globalt nullpunkt nord: 6649000\n"
    "Koordinatsystem: EUREF89 UTM32\n"
    "Høydesystem: NN2000\n"
    "Kartprojeksjon: UTM\n"
    "Sone: 32\n";

inline const std::string area_text =
    R"({"type": "Polygon", "coordinates": [[[100, 20], [350.5, 20], [350.5, 80], [100, 20]]]})";

// A package with the given model files (names as in "3D-modell/3ds"): the
// package folder's own entry, an orthophoto of four bytes, the models of two
// vertices each (heights 12.25, 13.25, ... and 45.75), the base map (empty
// unless given) and both side files.
inline std::vector<qpkg::PackageEntry> entries(std::initializer_list<std::string_view> models,
                                               std::string_view base_map_dxf = "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n")
{
    qpkg::PackageOptions options;
    options.models.fill(false);
    options.orthophoto = false;
    options.chosen = {qpkg::folder_entry(std::string(qpkg::package_folder) + "/"),
                      qpkg::file_entry(std::string(qpkg::orthophoto_folder) + "/ortofoto_scale_1000_x2000mm_y3000mm.jpg", "jpeg")};
    float height = 12.25f;
    for (const std::string_view model : models) {
        const auto category = std::find(qpkg::model_file_names.begin(), qpkg::model_file_names.end(), model);
        options.models.at(static_cast<std::size_t>(category - qpkg::model_file_names.begin())) = true;
        options.chosen.push_back(qpkg::file_entry(std::string(qpkg::models_folder) + "/" + std::string(model),
                                                  model_3ds_bytes({{0, 0, height}, {1, 1, 45.75f}})));
        height += 1.0f;
    }
    const std::string base_map = std::string(qpkg::base_map_folder) + "/" + std::string(qpkg::base_map_file_name);
    options.chosen.push_back(qpkg::file_entry(base_map, std::string(base_map_dxf)));
    options.chosen.push_back(qpkg::file_entry(std::string(qpkg::area_path), area_text));
    options.chosen.push_back(qpkg::file_entry(std::string(qpkg::origin_path), origin_text));
    return qpkg::build_package(options);
}

} // namespace map_package
