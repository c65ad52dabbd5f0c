/*
 * Reads a byte buffer as nested chunks, each a 16-bit id, a 32-bit length that counts the six
 * header bytes, and data, and gathers names, counts and heights into one model. walk_3ds starts
 * file(), from which chunk() and children() call each other down the tree. A broken rule throws
 * Failure, which ends the walk and becomes the model's error text. The order of chunks matters:
 * list chunks add to the object named last, faces are checked against the vertices counted so far,
 * and a face group may use only a material already met.
 */
#include "chunk_tree_3ds.hpp"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace {

// A type of its own, so that walk_3ds catches only the walk's findings; a std::bad_alloc, for
// example, still reaches the caller.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Walk {
public:
    explicit Walk(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void file()
    {
        if (u16(0) != 0x4D4D) throw Failure("no main chunk first");
        // The parent checks ask for 0xAFFF or 0x4000, so 0xFFFF satisfies neither.
        const std::size_t end = chunk(0, 0xFFFF);
        if (end != bytes_.size()) throw Failure("bytes after the main chunk");
    }

    // Filled as the walk goes, so after a failure it still holds what came before it.
    WalkedModel model;

private:
    std::uint16_t u16(std::size_t at) const
    {
        need(at, 2);
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }
    std::uint32_t u32(std::size_t at) const
    {
        need(at, 4);
        return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }
    float f32(std::size_t at) const { return std::bit_cast<float>(u32(at)); }
    // The search stops at `end`, so a name cannot borrow a zero from the next chunk. The zero is
    // left out of the result, which is why callers step on by size() + 1.
    std::string name(std::size_t at, std::size_t end) const
    {
        const void* zero = std::memchr(bytes_.data() + at, 0, end - at);
        if (zero == nullptr) throw Failure("name without its zero");
        return std::string(reinterpret_cast<const char*>(bytes_.data() + at),
                           static_cast<const std::uint8_t*>(zero) - (bytes_.data() + at));
    }
    void need(std::size_t at, std::size_t size) const
    {
        // Subtracts instead of adding, so that a huge size cannot wrap round; the first test keeps
        // the subtraction from going below zero.
        if (at > bytes_.size() || size > bytes_.size() - at) throw Failure("read past the end");
    }
    void exact(std::size_t at, std::size_t end, const char* what) const
    {
        if (at != end) throw Failure(std::string(what) + " does not fill its chunk");
    }

    // Walks the children from `at` to `end`; they must end exactly at `end`.
    void children(std::size_t at, std::size_t end, std::uint16_t parent)
    {
        while (at < end) at = chunk(at, parent);
        // A child that is too long carries `at` past `end`, which stops the loop and is caught
        // here.
        exact(at, end, "children");
    }

    // Walks one chunk; answers where it ends.
    std::size_t chunk(std::size_t at, std::uint16_t parent)
    {
        const std::uint16_t id = u16(at);
        const std::uint32_t length = u32(at + 2);
        // Also keeps children() moving: a length of 0 would give back the same position for ever.
        if (length < 6) throw Failure("chunk shorter than its header");
        need(at, length);
        const std::size_t data = at + 6;
        const std::size_t end = at + length;
        switch (id) {
        case 0x4D4D: case 0x3D3D: case 0xA010: case 0xA020: case 0xA030:
        case 0xA040: case 0xA041: case 0xA050: case 0xA200: case 0xAFFF:
            children(data, end, id);
            break;
        case 0xA000:
            if (parent != 0xAFFF) throw Failure("material name outside a material");
            model.materials.push_back(name(data, end));
            exact(data + model.materials.back().size() + 1, end, "material name");
            break;
        case 0xA300:
            model.texture_maps.push_back(name(data, end));
            break;
        case 0x4000: {
            WalkedObject object;
            object.name = name(data, end);
            // Stored before going down, because the chunks below write to objects.back().
            model.objects.push_back(object);
            children(data + object.name.size() + 1, end, id);
            break;
        }
        case 0x4100:
            if (parent != 0x4000) throw Failure("triangle object outside a named object");
            children(data, end, id);
            break;
        case 0x4110: {
            const std::size_t count = u16(data);
            // Two count bytes, then 12 for each vertex: 5 vertices need 62 bytes of data. The z
            // lies 8 bytes into its vertex.
            exact(data + 2 + 12 * count, end, "vertex list");
            for (std::size_t i = 0; i < count; ++i) model.heights.push_back(f32(data + 2 + 12 * i + 8));
            model.objects.back().vertices += count;
            break;
        }
        case 0x4140: {
            const std::size_t count = u16(data);
            exact(data + 2 + 8 * count, end, "texture coordinates");
            model.objects.back().tex_coords += count;
            break;
        }
        case 0x4120: {
            const std::size_t count = u16(data);
            WalkedObject& object = model.objects.back();
            // Added before the children are walked, since a face group among them checks its
            // numbers against this total.
            object.faces += count;
            // A face takes 8 bytes, of which the first three 16-bit values are corners: corner 1
            // of face 2 is read at data + 2 + 16 + 2.
            for (std::size_t i = 0; i < count; ++i)
                for (std::size_t corner = 0; corner < 3; ++corner)
                    if (u16(data + 2 + 8 * i + 2 * corner) >= object.vertices)
                        throw Failure("face corner without a vertex");
            children(data + 2 + 8 * count, end, id);
            break;
        }
        case 0x4130: {
            const std::string material = name(data, end);
            bool known = false;
            for (const std::string& m : model.materials) known = known || m == material;
            if (!known) throw Failure("face group of an unknown material " + material);
            const std::size_t at_count = data + material.size() + 1;
            const std::size_t count = u16(at_count);
            exact(at_count + 2 + 2 * count, end, "face group");
            WalkedObject& object = model.objects.back();
            for (std::size_t i = 0; i < count; ++i)
                if (u16(at_count + 2 + 2 * i) >= object.faces) throw Failure("face group names a missing face");
            object.groups.push_back(material);
            object.grouped_faces += count;
            break;
        }
        default:
            break; // a chunk with data only
        }
        return end;
    }

    // A view only; the caller's buffer must outlive the walk.
    std::span<const std::uint8_t> bytes_;
};

} // namespace

WalkedModel walk_3ds(std::span<const std::uint8_t> bytes)
{
    Walk walk(bytes);
    try {
        walk.file();
        walk.model.ok = true;
    } catch (const Failure& failure) {
        walk.model.error = failure.what();
    }
    return walk.model;
}
