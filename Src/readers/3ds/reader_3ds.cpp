// The 3DS model reader: one function per level of the chunk tree, each
// answering true to go on and false when the data broke off.
#include "readers/3ds/reader_3ds.hpp"

#include "readers/3ds/chunk_header_3ds.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "readers/3ds/trace_3ds.hpp"
#include "readers/byte_reader.hpp"
#include "readers/little_endian.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <functional>
#include <iostream>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {


constexpr std::uint32_t header_size = 6;
constexpr std::uint32_t largest_offset = UINT32_MAX;
// Elements traced at the start of every list chunk.
constexpr std::uint32_t traced_per_list = 20;

struct name_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

// Material index by name over the materials read so far; a later material of
// the same name replaces the earlier one, as a group takes the last match.
using material_index = std::unordered_map<QZ::HostString, std::size_t, name_hash, std::equal_to<>,
    QZ::HostAllocator<std::pair<const QZ::HostString, std::size_t>>>;

struct read_context {
    DataReader& source;
    std::uint64_t size;   // bytes the source can reach: the buffer, at most 2^32 - 1
    trace_3ds& trace;
    model_3ds& model;
    material_index materials_by_name;
};

// Offsets are formed in 64 bits; one beyond the u32 range is a refused read.
bool read_u8_at(read_context& ctx, std::uint64_t offset, std::uint8_t& value)
{
    return offset <= largest_offset && ctx.source.readU8At(value, static_cast<std::uint32_t>(offset));
}

bool read_u16_at(read_context& ctx, std::uint64_t offset, std::uint16_t& value)
{
    return offset <= largest_offset && ctx.source.readU16At(value, static_cast<std::uint32_t>(offset));
}

bool read_f32_at(read_context& ctx, std::uint64_t offset, float& value)
{
    return offset <= largest_offset && ctx.source.readFloatAt(value, static_cast<std::uint32_t>(offset));
}

bool read_string_at(read_context& ctx, std::uint64_t offset, QZ::HostString& text)
{
    text.clear();
    return offset <= largest_offset && ctx.source.readString(text, static_cast<std::uint32_t>(offset));
}

// Raises the capacity of `list` so that `count` more elements fit without a
// further allocation; repeated list chunks still grow it geometrically.
template <class T>
void grow_for(QZ::HostVector<T>& list, std::size_t count)
{
    const std::size_t wanted = list.size() + count;
    if (wanted > list.capacity()) list.reserve(std::max(wanted, 2 * list.capacity()));
}

// The records of a list chunk as the file holds them: `count` records of
// `Stride` bytes each, little-endian.
template <std::uint32_t Stride>
struct record_block {
    std::uint8_t* bytes = nullptr;
    std::uint32_t count = 0;

    std::uint8_t* operator[](std::uint32_t i) const noexcept { return bytes + i * Stride; }
};

// No destination of its own for a list's bytes: its blocks are fetched into
// the reader's small buffer.
constexpr auto into_buffer = [](std::uint32_t) -> std::uint8_t* { return nullptr; };

// Reads the u16 count at `offset` and the records of `Stride` bytes that
// follow it, block by block, within `end`, the end of the list's chunk. land(n)
// gives where the bytes of the next n records go (nullptr: a small buffer of
// the reader's). The first records go to trace(bytes); every block then goes
// to take(block), which answers false to break off. When the chunk or the
// buffer cannot hold all the records, only those present in both are fetched
// into the small buffer and traced, and the read breaks off: nothing is
// landed or taken, nothing allocated. Otherwise grow(count) is called once
// before the first block. Bounding the records by their own chunk keeps a
// short list chunk from taking the records of the chunks after it, so the
// records a read keeps never outnumber the bytes of the file.
template <std::uint32_t Stride, class Grow, class Land, class Trace, class Take>
bool read_counted_records(read_context& ctx, std::uint64_t offset, std::uint32_t end, std::uint16_t& count, Grow grow,
    Land land, Trace trace, Take take)
{
    if (!read_u16_at(ctx, offset, count)) return false;
    const std::uint64_t first = offset + 2;
    const std::uint64_t limit = std::min<std::uint64_t>(ctx.size, end);
    const std::uint64_t remaining = first < limit ? limit - first : 0;
    const std::uint32_t present = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, remaining / Stride));
    const bool whole = present == count;
    if (whole) grow(count);
    const std::uint32_t wanted = whole ? present : std::min(present, traced_per_list);
    // readU16At has left the position on the first record; readBytes goes on
    // from there.
    constexpr std::uint32_t per_block = 4096 / Stride;
    std::array<std::uint8_t, per_block * Stride> buffer;
    for (std::uint32_t done = 0; done < wanted;) {
        const std::uint32_t n = std::min(wanted - done, per_block);
        std::uint8_t* const landed = whole ? land(n) : nullptr;
        const record_block<Stride> block{landed != nullptr ? landed : buffer.data(), n};
        if (!ctx.source.readBytes(std::span<std::uint8_t>(block.bytes, n * Stride))) return false;
        for (std::uint32_t i = 0; i < n && done + i < traced_per_list; ++i) trace(block[i]);
        if (whole && !take(block)) return false;
        done += n;
    }
    return whole;
}

// Appends the records of the list chunk `header` to `list`, each built whole
// from its bytes by decode(bytes) and traced while among the first.
template <std::uint32_t Stride, auto decode, class T>
bool read_record_list(read_context& ctx, const chunk_header_3ds& header, QZ::HostVector<T>& list,
    std::uint16_t& count, void (trace_3ds::*trace_line)(const T&))
{
    return read_counted_records<Stride>(ctx, header.data_start, header.end, count,
        [&](std::size_t n) { grow_for(list, n); }, into_buffer,
        [&](const std::uint8_t* bytes) { (ctx.trace.*trace_line)(decode(bytes)); },
        [&](const record_block<Stride>& block) {
            for (std::uint32_t i = 0; i < block.count; ++i) list.push_back(decode(block[i]));
            return true;
        });
}

// The same for records made of f32 fields only (vertices, texture
// coordinates), whose layout in the file is their layout in memory: the
// bytes of each block land straight in the list, grown by the block, so that
// the zeroed block is still in cache when the bytes overwrite it.
template <class T, auto decode>
bool read_f32_record_list(read_context& ctx, const chunk_header_3ds& header, QZ::HostVector<T>& list,
    void (trace_3ds::*trace_line)(const T&))
{
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(float) == 0 && alignof(T) == alignof(float));
    std::uint16_t count = 0;
    return read_counted_records<sizeof(T)>(ctx, header.data_start, header.end, count,
        [&](std::size_t n) { grow_for(list, n); },
        [&](std::uint32_t n) {
            list.resize(list.size() + n);
            return reinterpret_cast<std::uint8_t*>(list.data() + (list.size() - n));
        },
        [&](const std::uint8_t* bytes) { (ctx.trace.*trace_line)(decode(bytes)); },
        [&](const record_block<sizeof(T)>& block) {
            if constexpr (std::endian::native != std::endian::little) {
                T* const records = reinterpret_cast<T*>(block.bytes);
                for (std::uint32_t i = 0; i < block.count; ++i) records[i] = decode(block[i]);
            }
            return true;
        });
}

vertex_3ds vertex_from(const std::uint8_t* bytes) noexcept
{
    return vertex_3ds{load_f32_le(bytes), load_f32_le(bytes + 4), load_f32_le(bytes + 8)};
}

tex_coord_3ds tex_coord_from(const std::uint8_t* bytes) noexcept
{
    return tex_coord_3ds{load_f32_le(bytes), load_f32_le(bytes + 4)};
}

// A face as stored: a, b, c and flags; material 0 until a group names it.
face_3ds face_from(const std::uint8_t* bytes) noexcept
{
    return face_3ds{load_u16_le(bytes), load_u16_le(bytes + 2), load_u16_le(bytes + 4), load_u16_le(bytes + 6), 0};
}

bool read_chunk_header(read_context& ctx, std::uint32_t offset, chunk_header_3ds& header)
{
    header = chunk_header_3ds{};
    if (!ctx.source.readU16At(header.id, offset)) return false;
    // The id fitted, so offset + 2 is still a u32 offset.
    if (!ctx.source.readU32At(header.length, offset + 2)) return false;
    if (header.length < header_size) return false;
    // Such a chunk would end past the largest offset, beyond any buffer.
    if (std::uint64_t{offset} + header.length > largest_offset) return false;
    header.start = offset;
    header.data_start = offset + header_size;
    header.end = offset + header.length;
    header.next = header.end;
    header.valid = true;
    ctx.trace.chunk_header(header);
    return true;
}

// A child that reaches past its parent's end has its own children looked for
// only up to the parent's end, so that no chunk is walked again as part of a
// later sibling's child: every header is visited once.
bool read_child_header(read_context& ctx, std::uint64_t offset, std::uint32_t parent_end, chunk_header_3ds& header)
{
    if (offset + header_size > parent_end) return false;
    if (!read_chunk_header(ctx, static_cast<std::uint32_t>(offset), header)) return false;
    header.end = std::min(header.end, parent_end);
    return true;
}

// Visits the children from `first` on, within `parent_end`. A header that
// cannot be read ends the walk quietly (true); a false from visit(child)
// breaks it off. Each step moves on by at least a header, so a walk ends;
// the walks of siblings cover disjoint bytes and a child's lies within its
// parent's, so a read visits each header once.
template <class Visit>
bool walk_children(read_context& ctx, std::uint64_t first, std::uint32_t parent_end, Visit visit)
{
    std::uint64_t offset = first;
    for (;;) {
        chunk_header_3ds child{};
        if (!read_child_header(ctx, offset, parent_end, child)) return true;
        if (!visit(child)) return false;
        offset = child.next;
    }
}

bool read_chunk_u16(read_context& ctx, const chunk_header_3ds& header, std::uint16_t& value)
{
    return read_u16_at(ctx, header.data_start, value);
}

bool read_chunk_float(read_context& ctx, const chunk_header_3ds& header, float& value)
{
    return read_f32_at(ctx, header.data_start, value);
}

// Each component is written right after its own read.
bool read_color_24(read_context& ctx, const chunk_header_3ds& header, color_3ds& color)
{
    float* const components[] = {&color.red, &color.green, &color.blue};
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint8_t byte = 0;
        if (!read_u8_at(ctx, std::uint64_t{header.data_start} + i, byte)) return false;
        *components[i] = static_cast<float>(byte) / 255.0f;
    }
    return true;
}

bool read_color_float(read_context& ctx, const chunk_header_3ds& header, color_3ds& color)
{
    float* const components[] = {&color.red, &color.green, &color.blue};
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (!read_f32_at(ctx, std::uint64_t{header.data_start} + 4 * i, *components[i])) return false;
    }
    return true;
}

// A linear colour wins over a plain one whichever comes first; among colours
// of one kind the last wins; without a colour child `color` keeps its value.
bool read_color(read_context& ctx, const chunk_header_3ds& header, color_3ds& color)
{
    bool linear = false;
    return walk_children(ctx, header.data_start, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::color_f: return linear || read_color_float(ctx, child, color);
        case chunk_id_3ds::color_24: return linear || read_color_24(ctx, child, color);
        case chunk_id_3ds::lin_color_24: linear = true; return read_color_24(ctx, child, color);
        case chunk_id_3ds::lin_color_f: linear = true; return read_color_float(ctx, child, color);
        default: return true;
        }
    });
}

// An integer percentage is scaled to a fraction, a float one is kept as
// stored; the last percentage child wins.
bool read_percentage(read_context& ctx, const chunk_header_3ds& header, float& value)
{
    return walk_children(ctx, header.data_start, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::int_percentage: {
            std::uint16_t percent = 0;
            if (!read_chunk_u16(ctx, child, percent)) return false;
            value = static_cast<float>(percent) / 100.0f;
            return true;
        }
        case chunk_id_3ds::float_percentage: return read_chunk_float(ctx, child, value);
        default: return true;
        }
    });
}

bool read_mat_name(read_context& ctx, const chunk_header_3ds& header, material_3ds& material)
{
    if (!read_string_at(ctx, header.data_start, material.name)) return false;
    ctx.trace.material_name(material.name);
    return true;
}

// The colour line is traced also when no colour child was found.
bool read_mat_color(read_context& ctx, const chunk_header_3ds& header, color_3ds& color, std::string_view label)
{
    if (!read_color(ctx, header, color)) return false;
    ctx.trace.color(label, color);
    return true;
}

bool read_mat_ambient(read_context& ctx, const chunk_header_3ds& header, material_3ds& material)
{
    return read_mat_color(ctx, header, material.ambient, "Ambient color: ");
}

bool read_mat_diffuse(read_context& ctx, const chunk_header_3ds& header, material_3ds& material)
{
    return read_mat_color(ctx, header, material.diffuse, "Diffuse color: ");
}

bool read_mat_specular(read_context& ctx, const chunk_header_3ds& header, material_3ds& material)
{
    return read_mat_color(ctx, header, material.specular, "Specular color: ");
}

bool read_mat_shininess_strength(read_context& ctx, const chunk_header_3ds& header, material_3ds& material)
{
    return read_percentage(ctx, header, material.shininess_strength);
}

bool read_mat_transparency(read_context& ctx, const chunk_header_3ds& header, material_3ds& material)
{
    return read_percentage(ctx, header, material.transparency);
}

bool read_mat_transparency_falloff(read_context& ctx, const chunk_header_3ds& header, material_3ds& material)
{
    return read_percentage(ctx, header, material.transparency_falloff);
}

// Other children of the texture map, its strength among them, are skipped.
bool read_mat_texmap(read_context& ctx, const chunk_header_3ds& header, texture_map_3ds& map)
{
    return walk_children(ctx, header.data_start, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::mat_mapname: return read_string_at(ctx, child.data_start, map.map_name);
        case chunk_id_3ds::mat_map_uscale: return read_chunk_float(ctx, child, map.u_scale);
        case chunk_id_3ds::mat_map_vscale: return read_chunk_float(ctx, child, map.v_scale);
        case chunk_id_3ds::mat_map_ang: return read_chunk_float(ctx, child, map.angle);
        default: return true;
        }
    });
}

// The material is appended only once all its children are read; a break
// drops it.
bool read_mat_entry(read_context& ctx, const chunk_header_3ds& header)
{
    material_3ds material;
    const bool complete = walk_children(ctx, header.data_start, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::mat_name: return read_mat_name(ctx, child, material);
        case chunk_id_3ds::mat_ambient: return read_mat_ambient(ctx, child, material);
        case chunk_id_3ds::mat_diffuse: return read_mat_diffuse(ctx, child, material);
        case chunk_id_3ds::mat_specular: return read_mat_specular(ctx, child, material);
        case chunk_id_3ds::mat_shin2pct: return read_mat_shininess_strength(ctx, child, material);
        case chunk_id_3ds::mat_transparency: return read_mat_transparency(ctx, child, material);
        case chunk_id_3ds::mat_xpfall: return read_mat_transparency_falloff(ctx, child, material);
        case chunk_id_3ds::mat_self_illum: material.self_illum = true; return true;
        case chunk_id_3ds::mat_texmap: return read_mat_texmap(ctx, child, material.texture_map);
        default: return true;
        }
    });
    if (!complete) return false;
    ctx.model.materials.push_back(std::move(material));
    const std::size_t index = ctx.model.materials.size() - 1;
    ctx.materials_by_name.insert_or_assign(ctx.model.materials.back().name, index);
    return true;
}

bool read_point_array(read_context& ctx, const chunk_header_3ds& header, mesh_3ds& mesh)
{
    return read_f32_record_list<vertex_3ds, vertex_from>(ctx, header, mesh.vertices, &trace_3ds::vertex);
}

bool read_tex_verts(read_context& ctx, const chunk_header_3ds& header, mesh_3ds& mesh)
{
    return read_f32_record_list<tex_coord_3ds, tex_coord_from>(ctx, header, mesh.tex_coords, &trace_3ds::tex_coord);
}

// The group's material is looked up among the materials read so far, so
// materials must come before the objects that name them.
bool read_mesh_material_group(read_context& ctx, const chunk_header_3ds& header, mesh_3ds& mesh)
{
    QZ::HostString name;
    if (!read_string_at(ctx, header.data_start, name)) return false;
    const auto found = ctx.materials_by_name.find(std::string_view(name));
    if (found == ctx.materials_by_name.end()) return false;
    // A face holds a 16-bit material index: a group naming a material beyond
    // it cannot be represented and breaks the read off.
    if (found->second > UINT16_MAX) return false;
    const auto material = static_cast<std::uint16_t>(found->second);
    std::uint16_t count = 0;
    return read_counted_records<2>(ctx, std::uint64_t{header.data_start} + name.size() + 1, header.end, count,
        [](std::size_t) {}, into_buffer, [](const std::uint8_t*) {},
        [&](const record_block<2>& block) {
            face_3ds* const faces = mesh.faces.data();
            const std::size_t face_count = mesh.faces.size();
            for (std::uint32_t i = 0; i < block.count; ++i) {
                const std::uint16_t face = load_u16_le(block[i]);
                if (face >= face_count) return false;
                faces[face].material = material;
            }
            return true;
        });
}

bool read_face_array(read_context& ctx, const chunk_header_3ds& header, mesh_3ds& mesh)
{
    std::uint16_t count = 0;
    const bool faces_read = read_record_list<8, face_from>(ctx, header, mesh.faces, count, &trace_3ds::face);
    if (!faces_read) return false;
    const std::uint64_t groups = std::uint64_t{header.data_start} + 2 + 8 * std::uint64_t{count};
    return walk_children(ctx, groups, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::msh_mat_group: return read_mesh_material_group(ctx, child, mesh);
        default: return true;
        }
    });
}

// The mesh is appended once all its children are read, also when it received
// no list at all; a break drops it.
bool read_tri_object(read_context& ctx, const chunk_header_3ds& header)
{
    mesh_3ds mesh;
    const bool complete = walk_children(ctx, header.data_start, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::point_array: return read_point_array(ctx, child, mesh);
        case chunk_id_3ds::face_array: return read_face_array(ctx, child, mesh);
        case chunk_id_3ds::tex_verts: return read_tex_verts(ctx, child, mesh);
        default: return true;
        }
    });
    if (!complete) return false;
    ctx.model.meshes.push_back(std::move(mesh));
    ctx.trace.mesh(ctx.model.meshes.size() - 1, ctx.model.meshes.back());
    return true;
}

// The object's name is traced, not kept; its children start after the name.
bool read_named_object(read_context& ctx, const chunk_header_3ds& header)
{
    QZ::HostString name;
    if (!read_string_at(ctx, header.data_start, name)) return false;
    ctx.trace.object_name(name);
    const std::uint64_t first = std::uint64_t{header.data_start} + name.size() + 1;
    return walk_children(ctx, first, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::tri_object: return read_tri_object(ctx, child);
        default: return true;
        }
    });
}

bool read_mdata(read_context& ctx, const chunk_header_3ds& header)
{
    return walk_children(ctx, header.data_start, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::named_object: return read_named_object(ctx, child);
        case chunk_id_3ds::mat_entry: return read_mat_entry(ctx, child);
        default: return true;
        }
    });
}

bool read_m3d_magic(read_context& ctx, const chunk_header_3ds& header)
{
    return walk_children(ctx, header.data_start, header.end, [&](const chunk_header_3ds& child) {
        switch (child.id) {
        case chunk_id_3ds::mdata: return read_mdata(ctx, child);
        default: return true;
        }
    });
}

} // namespace

bool read_3ds_model(model_3ds& model, const QZ::HostVector<std::uint8_t>& buffer)
{
    return read_3ds_model(model, buffer, std::cout);
}

bool read_3ds_model(model_3ds& model, const QZ::HostVector<std::uint8_t>& buffer, std::ostream& trace_stream)
{
    trace_3ds trace(trace_stream);
    try {
        const QZ::HostPtr<DataReader> source = make_byte_reader(buffer);
        read_context ctx{*source, std::min<std::uint64_t>(buffer.size(), largest_offset), trace, model, {}};
        // Materials already in the caller's model count as read before.
        for (std::size_t i = 0; i < model.materials.size(); ++i) {
            ctx.materials_by_name.insert_or_assign(model.materials[i].name, i);
        }
        // The header's result is not tested: the id alone decides. A header
        // that could not be read has no room for children.
        chunk_header_3ds header{};
        read_chunk_header(ctx, 0, header);
        switch (header.id) {
        case chunk_id_3ds::m3d_magic: return read_m3d_magic(ctx, header);
        case chunk_id_3ds::mdata: return read_mdata(ctx, header);
        default: return true;
        }
    } catch (const std::bad_alloc& error) {
        // Out of memory says nothing about the file: it goes on to the
        // caller's guard, which names it, instead of a failed read.
        trace.exception(error.what());
        throw;
    } catch (const std::exception& error) {
        trace.exception(error.what());
        return false;
    }
}
