// Pieces of small map packages for the import tests: a 3DS model of given
// vertices, an origin file and an area outline, and the archive entries of a
// whole package (paths relative to the project folder).
#pragma once

#include "chunk_writer_3ds.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "zip_writer.hpp"

#include <initializer_list>
#include <string>
#include <vector>

namespace map_package {

struct vertex {
    float x, y, z;
};

// A 3DS file with one mesh holding the given vertices.
inline std::string model_3ds_bytes(std::initializer_list<vertex> vertices)
{
    using namespace chunk_id_3ds;
    chunk_writer_3ds w;
    w.begin(m3d_magic).begin(mdata).begin(named_object).name("mesh").begin(tri_object);
    w.begin(point_array).u16(static_cast<std::uint16_t>(vertices.size()));
    for (const vertex& v : vertices) w.f32(v.x).f32(v.y).f32(v.z);
    w.end().end().end().end().end();
    return std::string(w.bytes.begin(), w.bytes.end());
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

// A package with the given model files (names as in "3D-modell/3ds"), the
// base map, both side files and an orthophoto.
inline std::vector<ZipEntry> entries(std::initializer_list<const char*> models)
{
    std::vector<ZipEntry> list{{"3D-modell/", "", "", true}};
    float height = 12.25f;
    for (const char* model : models) {
        list.push_back({std::string("3D-modell/3ds/") + model, model_3ds_bytes({{0, 0, height}, {1, 1, 45.75f}}), "", false});
        height += 1.0f;
    }
    list.push_back({"3D-modell/Basiskart/Alle data.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", "", false});
    list.push_back({"3D-modell/Area.json", area_text, "", false});
    list.push_back({"3D-modell/Lokalt nullpunkt.txt", origin_text, "", false});
    list.push_back({"3D-modell/Ortofoto/ortofoto_scale_1000_x2000mm_y3000mm.jpg", "jpeg", "", false});
    return list;
}

} // namespace map_package
