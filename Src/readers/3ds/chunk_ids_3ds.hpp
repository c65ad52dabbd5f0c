// The ids of the 3DS chunks that the model reader interprets.
#pragma once

#include <cstdint>

namespace chunk_id_3ds {
// These ids are matched against the u16 at the start of each chunk, one switch per level of the
// tree. An id a level does not list is skipped by the chunk's length, so a wrong value here drops
// data without an error.
constexpr std::uint16_t color_f = 0x0010;
constexpr std::uint16_t color_24 = 0x0011;
constexpr std::uint16_t lin_color_24 = 0x0012;
constexpr std::uint16_t lin_color_f = 0x0013;
constexpr std::uint16_t int_percentage = 0x0030;
constexpr std::uint16_t float_percentage = 0x0031;
// Taken inside m3d_magic and also as the first chunk of a file.
constexpr std::uint16_t mdata = 0x3D3D;
constexpr std::uint16_t named_object = 0x4000;
constexpr std::uint16_t tri_object = 0x4100;
constexpr std::uint16_t point_array = 0x4110;
constexpr std::uint16_t face_array = 0x4120;
// Looked for inside face_array, behind its face records, not beside it.
constexpr std::uint16_t msh_mat_group = 0x4130;
constexpr std::uint16_t tex_verts = 0x4140;
constexpr std::uint16_t m3d_magic = 0x4D4D;
constexpr std::uint16_t mat_name = 0xA000;
constexpr std::uint16_t mat_ambient = 0xA010;
constexpr std::uint16_t mat_diffuse = 0xA020;
constexpr std::uint16_t mat_specular = 0xA030;
constexpr std::uint16_t mat_shin2pct = 0xA041;
constexpr std::uint16_t mat_transparency = 0xA050;
constexpr std::uint16_t mat_xpfall = 0xA052;
constexpr std::uint16_t mat_self_illum = 0xA080;
constexpr std::uint16_t mat_texmap = 0xA200;
constexpr std::uint16_t mat_mapname = 0xA300;
constexpr std::uint16_t mat_map_uscale = 0xA354;
constexpr std::uint16_t mat_map_vscale = 0xA356;
constexpr std::uint16_t mat_map_ang = 0xA35C;
constexpr std::uint16_t mat_entry = 0xAFFF;
} // namespace chunk_id_3ds
