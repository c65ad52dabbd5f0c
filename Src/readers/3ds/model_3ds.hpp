// The records that the 3DS model reader fills: materials and triangle meshes.
//
// Every record owns its lists and texts (host memory); copying a record copies
// them. Texts are the file's bytes as they are. Fields keep their zero or
// empty default when the file has no chunk for them.
#pragma once

#include "host/memory.hpp"

#include <cstdint>

struct color_3ds {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

struct texture_map_3ds {
    QZ::HostString map_name;    // 0xA300: the texture file name as stored
    float u_scale = 0.0f;       // 0xA354
    float v_scale = 0.0f;       // 0xA356
    float angle = 0.0f;         // 0xA35C, as stored
};

struct material_3ds {
    QZ::HostString name;                 // 0xA000
    color_3ds ambient;                   // 0xA010
    color_3ds diffuse;                   // 0xA020
    color_3ds specular;                  // 0xA030
    float shininess_strength = 0.0f;     // 0xA041
    float transparency = 0.0f;           // 0xA050
    bool self_illum = false;             // 0xA080, by its presence
    float transparency_falloff = 0.0f;   // 0xA052
    texture_map_3ds texture_map;         // 0xA200
};

struct vertex_3ds {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct tex_coord_3ds {
    float u = 0.0f;
    float v = 0.0f;
};

// Corner indices are kept as read: nothing guarantees that they name an
// existing vertex of the mesh.
struct face_3ds {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    std::uint16_t flags = 0;      // as stored
    std::uint16_t material = 0;   // index into model_3ds::materials; 0 until a group names the face
};

struct mesh_3ds {
    QZ::HostVector<vertex_3ds> vertices;      // 0x4110
    QZ::HostVector<face_3ds> faces;           // 0x4120
    QZ::HostVector<tex_coord_3ds> tex_coords; // 0x4140
};

struct model_3ds {
    QZ::HostVector<material_3ds> materials;   // file order; the position is the material index
    QZ::HostVector<mesh_3ds> meshes;          // one per triangle object, file order
};

// Exact equality of x, y and z, without tolerance.
bool points_equal(const vertex_3ds& p, const vertex_3ds& q) noexcept;
