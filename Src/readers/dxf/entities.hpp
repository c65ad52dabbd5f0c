// The entities of an in-memory DXF drawing and the block that holds them.
//
// Every record starts empty (texts none, numbers 0, lists empty, references
// none); the reader fills fields from their groups (codes in the comments).
// Entities are made in host memory or in a reader's arena, and owned
// through EntityPtr.
#pragma once

#include "host/memory.hpp"
#include "readers/dxf/entity_arena.hpp"
#include "readers/dxf/text.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace SimpleDxf {

struct Block;
struct Layer;
struct EntityDelete;

// The kind codes of the field `type`.
namespace EntityType {
constexpr std::uint32_t vertex = 0;
constexpr std::uint32_t polyline = 1;   // POLYLINE and LWPOLYLINE
constexpr std::uint32_t insert = 2;
constexpr std::uint32_t line = 3;
constexpr std::uint32_t circle = 4;
constexpr std::uint32_t arc = 5;
constexpr std::uint32_t point = 6;
constexpr std::uint32_t text = 7;
} // namespace EntityType

class Entity {
public:
    virtual ~Entity() = default;
    // Classifies the entity as flat (is2D) or three-dimensional (has3D).
    virtual void update2DFlags() = 0;

    // Ordered so that no field leaves a gap before the next.
    std::uint32_t resolveState = 0;   // 0 not visited, 1 being resolved, 2 resolved
    std::uint32_t type = 0;
    const Layer* layer = nullptr;     // bound by resolution; owned by the tables
    OptionalText layerName;           // 8
    std::int32_t colour = 0;          // 62, vertices only
    bool is2D = false;
    bool has3D = false;

private:
    template <class T>
    friend std::unique_ptr<T, EntityDelete> makeEntity(EntityArena& arena);
    friend struct EntityDelete;
    bool inArena_ = false;            // its memory belongs to an arena, which frees it

protected:
    explicit Entity(std::uint32_t kind) noexcept : type(kind) {}
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    Entity(Entity&&) noexcept = default;
    Entity& operator=(Entity&&) noexcept = default;
};

// Destroys an entity through its base and frees its host block (an
// entity in an arena leaves its memory to the arena).
struct EntityDelete {
    void operator()(Entity* entity) const noexcept;
};
using EntityPtr = std::unique_ptr<Entity, EntityDelete>;
using EntityList = QZ::HostVector<EntityPtr>;

class Vertex final : public Entity {
public:
    Vertex() noexcept : Entity(EntityType::vertex) {}
    void update2DFlags() override;

    double x = 0.0;                            // 10
    double y = 0.0;                            // 20
    double z = 0.0;                            // 30
    std::int32_t flags = 0;                    // 70
    std::optional<std::int32_t> faceVertex1;   // 71
    std::optional<std::int32_t> faceVertex2;   // 72
    std::optional<std::int32_t> faceVertex3;   // 73
};

// The vertices of a polyline: one run of exactly as many vertices as were
// read, in the reader's arena, which must outlive the list. The list
// destroys its vertices and leaves their memory to the arena.
class VertexList {
public:
    VertexList() noexcept = default;
    // Moves the vertices of `from` into room of their exact size in `arena`
    // (`from` keeps its moved-from vertices); throws std::bad_alloc, with
    // nothing moved, when the arena has no memory for them.
    VertexList(EntityArena& arena, std::span<Vertex> from);
    VertexList(VertexList&& other) noexcept
        : first_(std::exchange(other.first_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    VertexList& operator=(VertexList&& other) noexcept
    {
        if (this != &other) {
            destroy();
            first_ = std::exchange(other.first_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~VertexList() { destroy(); }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    Vertex* data() noexcept { return first_; }
    const Vertex* data() const noexcept { return first_; }
    Vertex* begin() noexcept { return first_; }
    Vertex* end() noexcept { return first_ + size_; }
    const Vertex* begin() const noexcept { return first_; }
    const Vertex* end() const noexcept { return first_ + size_; }
    Vertex& operator[](std::size_t i) noexcept { return first_[i]; }
    const Vertex& operator[](std::size_t i) const noexcept { return first_[i]; }
    Vertex& front() noexcept { return *first_; }
    const Vertex& front() const noexcept { return *first_; }

private:
    void destroy() noexcept
    {
        std::destroy_n(first_, size_);
        first_ = nullptr;
        size_ = 0;
    }

    Vertex* first_ = nullptr;
    std::size_t size_ = 0;
};

class Polyline final : public Entity {
public:
    Polyline() noexcept : Entity(EntityType::polyline) {}
    void update2DFlags() override;

    std::int32_t flags = 0;    // 70
    std::uint32_t kind = 0;    // 1 POLYLINE, 2 LWPOLYLINE
    double x = 0.0;            // 10
    double y = 0.0;            // 20
    double z = 0.0;            // 30
    std::int32_t mCount = 0;   // 71
    std::int32_t nCount = 0;   // 72
    VertexList mVertices;      // the first mCount counted records, as many as came
    VertexList nVertices;      // the next nCount counted records, as many as came
    VertexList vertices;       // uncounted VERTEX records, or LWPOLYLINE pairs
    double elevation = 0.0;    // 38, LWPOLYLINE only (a POLYLINE's is its z)
    double extrusionX = 0.0;   // 210, 220, 230: the normal of the plane drawn in
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
};

class Insert final : public Entity {
public:
    Insert() noexcept : Entity(EntityType::insert) {}
    void update2DFlags() override;

    const Block* block = nullptr;   // bound by resolution; owned by the block map
    OptionalText blockName;         // 2
    double x = 0.0;                 // 10
    double y = 0.0;                 // 20
    double z = 0.0;                 // 30
    double scaleX = 0.0;            // 41
    double scaleY = 0.0;            // 42
    double scaleZ = 0.0;            // 43
    double rotation = 0.0;          // 50, degrees counter-clockwise
    std::int32_t columnCount = 0;   // 70, copies of a grid (absent: one)
    std::int32_t rowCount = 0;      // 71
    double columnSpacing = 0.0;     // 44
    double rowSpacing = 0.0;        // 45
    double extrusionX = 0.0;        // 210, 220, 230: the normal of the plane placed in
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
    bool all2D = true;
    bool all3D = true;
};

class Line final : public Entity {
public:
    Line() noexcept : Entity(EntityType::line) {}
    void update2DFlags() override;

    OptionalText name;          // 2
    double x1 = 0.0;            // start, 10, 20, 30
    double y1 = 0.0;
    double z1 = 0.0;
    double x2 = 0.0;            // end, 11, 21, 31
    double y2 = 0.0;
    double z2 = 0.0;
    double extrusionX = 0.0;    // 210, 220, 230
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
};

class Circle final : public Entity {
public:
    Circle() noexcept : Entity(EntityType::circle) {}
    void update2DFlags() override;

    OptionalText name;          // 2
    double x = 0.0;             // centre, 10, 20, 30
    double y = 0.0;
    double z = 0.0;
    double extrusionX = 0.0;    // 210, 220, 230
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
    double radius = 0.0;        // 40
    double thickness = 0.0;     // 39
};

class Arc final : public Entity {
public:
    Arc() noexcept : Entity(EntityType::arc) {}
    void update2DFlags() override;

    OptionalText name;          // 2
    double x = 0.0;             // centre, 10, 20, 30
    double y = 0.0;
    double z = 0.0;
    double extrusionX = 0.0;    // 210, 220, 230
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
    double radius = 0.0;        // 40
    double thickness = 0.0;     // 39
    double startAngle = 0.0;    // 50, degrees
    double endAngle = 0.0;      // 51, degrees
};

class Point final : public Entity {
public:
    Point() noexcept : Entity(EntityType::point) {}
    void update2DFlags() override;

    OptionalText name;          // 2
    double x = 0.0;             // 10, 20, 30
    double y = 0.0;
    double z = 0.0;
    double extrusionX = 0.0;    // 210, 220, 230
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
    double thickness = 0.0;     // 39
};

class Text final : public Entity {
public:
    Text() noexcept : Entity(EntityType::text) {}
    void update2DFlags() override;

    OptionalText name;    // 2
    double x = 0.0;       // insertion point, 10, 20, 30
    double y = 0.0;
    double z = 0.0;
    OptionalText text;    // 1
    double extrusionX = 0.0;   // 210, 220, 230
    double extrusionY = 0.0;
    double extrusionZ = 0.0;
};

// The 2D/3D flags of a block's entities taken together: whether any of them
// is flat or three-dimensional, and whether all of them are.
struct BlockFlags {
    bool any2D = false;
    bool any3D = false;
    bool all2D = true;
    bool all3D = true;
};

// A named block of the BLOCKS section; the reader's block map owns it.
struct Block {
    OptionalText layerName;    // 8
    OptionalText name;         // 2
    std::int32_t flags = 0;    // 70
    double baseX = 0.0;        // 10
    double baseY = 0.0;        // 20
    double baseZ = 0.0;        // 30
    EntityList entities;
    // Set by resolution once every entity of the block is resolved; from then
    // on they never change, and each insert of the block takes them from here.
    std::optional<BlockFlags> resolvedFlags;
};

// The flags of the block's entities as they stand.
BlockFlags blockFlags(const Block& block) noexcept;

// Makes an empty entity of kind T in host memory; throws std::bad_alloc when
// memory runs out.
template <class T>
std::unique_ptr<T, EntityDelete> makeEntity()
{
    QZ::HostPtr<T> made = QZ::make_host<T>();
    if (!made) throw std::bad_alloc();
    return std::unique_ptr<T, EntityDelete>(made.release());
}

// Makes an empty entity of kind T in `arena`, which must outlive it; throws
// std::bad_alloc when memory runs out.
template <class T>
std::unique_ptr<T, EntityDelete> makeEntity(EntityArena& arena)
{
    T* const made = ::new (arena.allocate(sizeof(T), alignof(T))) T();
    made->inArena_ = true;
    return std::unique_ptr<T, EntityDelete>(made);
}

} // namespace SimpleDxf
