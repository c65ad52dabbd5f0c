// Attribute records (pens, layers, fills, materials) as each host version
// lays them out, and the attribute index by which elements refer to them.
// A record is zero-filled and then given its kind and, for a lookup, its
// index or name; the host fills the part of the kind.
#pragma once

#include "host/file_system.hpp"
#include "host/host_version.hpp"
#include "host/memory_handles.hpp"

#include <cstdint>

// The host's reference to an attribute of a kind; made from and turned back
// into a plain number by host_attribute_index_make / host_attribute_index_value.
using host_attribute_index = std::uint32_t;

namespace host_attribute_kind {
constexpr std::int16_t Pen = 1;
constexpr std::int16_t Layer = 2;
constexpr std::int16_t Fill = 3;
constexpr std::int16_t Material = 6;
} // namespace host_attribute_kind

constexpr std::size_t host_attribute_name_size = 256;

struct host_attribute_header {
    std::int16_t kind;
#if QUORVIK_HOST_VERSION == 24
    host_attribute_index index;
    char name[host_attribute_name_size];       // 8-bit text; moved behind the flags in 25
    std::uint32_t flags;
#else
    host_attribute_index index;
    std::uint32_t flags;
    char name[host_attribute_name_size];
#endif
};

struct host_colour {
    double red;                                // 0.0 to 1.0
    double green;
    double blue;
};

struct host_pen_attribute {
    host_colour colour;
    double width;                              // millimetres
};

struct host_layer_attribute {
    std::uint8_t hidden;
    std::uint8_t locked;
};

struct host_fill_attribute {
    std::uint8_t pattern[8];                   // one byte per row of an 8 by 8 pattern
};

// Texture of a material. `image` points at the plug-in's location of the
// image file for the duration of the create call; the host keeps its own copy.
struct host_texture {
    std::uint16_t flags;
    double x_size;                             // metres
    double y_size;
    double rotation;                           // radians
    char16_t name[256];                        // UTF-16 with its terminating zero
    QF::Location* image;
    std::uint8_t status;
};

struct host_material_attribute {
    std::int32_t mode;
    std::int16_t ambient;                      // per cent
    std::int16_t diffuse;
    host_colour surface_colour;
#if QUORVIK_HOST_VERSION >= 26
    host_colour emission_colour;               // added in 26
#endif
    host_attribute_index fill;
    std::int16_t shine;
    host_texture texture;
};

struct host_attribute_record {
    host_attribute_header header;
    host_pen_attribute pen;
    host_layer_attribute layer;
    host_fill_attribute fill;
    host_material_attribute material;
};

// Extra definitions that go with an attribute record into host_attribute_create;
// released with host_attribute_defs_dispose, which kills the handles it holds.
struct host_attribute_defs_record {
    QWHandle fill_lines;
    QWHandle material_parameters;
#if QUORVIK_HOST_VERSION >= 25
    QWHandle custom_data;                      // added in 25
#endif
};
