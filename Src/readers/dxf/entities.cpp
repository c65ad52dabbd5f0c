// The entity readers and the 2D/3D classification of the entities.
#include "readers/dxf/reader.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

namespace SimpleDxf {

void EntityDelete::operator()(Entity* entity) const noexcept
{
    if (entity == nullptr) return;
    void* const block = dynamic_cast<void*>(entity);   // the most derived object
    const bool in_arena = entity->inArena_;
    entity->~Entity();
    if (!in_arena) QZ::MemoryManager::Free(block);
}

VertexList::VertexList(EntityArena& arena, std::span<Vertex> from)
{
    if (from.empty()) return;
    auto* const room = static_cast<Vertex*>(arena.allocate(from.size_bytes(), alignof(Vertex)));
    static_assert(std::is_nothrow_move_constructible_v<Vertex>);
    std::uninitialized_move(from.begin(), from.end(), room);
    first_ = room;
    size_ = from.size();
}

namespace {

// The fields of each kind by group code; other codes are passed over.
// Group 8 (the layer) is common to all and set by the caller.
void setField(Insert& e, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(e.blockName, v); break;
    case 10: e.x = toReal(v); break;
    case 20: e.y = toReal(v); break;
    case 30: e.z = toReal(v); break;
    case 41: e.scaleX = toReal(v); break;
    case 42: e.scaleY = toReal(v); break;
    case 43: e.scaleZ = toReal(v); break;
    case 50: e.rotation = toReal(v); break;
    case 70: e.columnCount = toInt(v); break;
    case 71: e.rowCount = toInt(v); break;
    case 44: e.columnSpacing = toReal(v); break;
    case 45: e.rowSpacing = toReal(v); break;
    case 210: e.extrusionX = toReal(v); break;
    case 220: e.extrusionY = toReal(v); break;
    case 230: e.extrusionZ = toReal(v); break;
    default: break;
    }
}

void setField(Line& e, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(e.name, v); break;
    case 10: e.x1 = toReal(v); break;
    case 20: e.y1 = toReal(v); break;
    case 30: e.z1 = toReal(v); break;
    case 11: e.x2 = toReal(v); break;
    case 21: e.y2 = toReal(v); break;
    case 31: e.z2 = toReal(v); break;
    case 210: e.extrusionX = toReal(v); break;
    case 220: e.extrusionY = toReal(v); break;
    case 230: e.extrusionZ = toReal(v); break;
    default: break;
    }
}

// Circles and arcs share their first fields.
template <class Round>
bool setRoundField(Round& e, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(e.name, v); return true;
    case 10: e.x = toReal(v); return true;
    case 20: e.y = toReal(v); return true;
    case 30: e.z = toReal(v); return true;
    case 210: e.extrusionX = toReal(v); return true;
    case 220: e.extrusionY = toReal(v); return true;
    case 230: e.extrusionZ = toReal(v); return true;
    case 40: e.radius = toReal(v); return true;
    case 39: e.thickness = toReal(v); return true;
    default: return false;
    }
}

void setField(Circle& e, int code, std::string_view v) { setRoundField(e, code, v); }

void setField(Arc& e, int code, std::string_view v)
{
    if (setRoundField(e, code, v)) return;
    switch (code) {
    case 50: e.startAngle = toReal(v); break;
    case 51: e.endAngle = toReal(v); break;
    default: break;
    }
}

void setField(Point& e, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(e.name, v); break;
    case 10: e.x = toReal(v); break;
    case 20: e.y = toReal(v); break;
    case 30: e.z = toReal(v); break;
    case 210: e.extrusionX = toReal(v); break;
    case 220: e.extrusionY = toReal(v); break;
    case 230: e.extrusionZ = toReal(v); break;
    case 39: e.thickness = toReal(v); break;
    default: break;
    }
}

void setField(Text& e, int code, std::string_view v)
{
    switch (code) {
    case 2: setText(e.name, v); break;
    case 10: e.x = toReal(v); break;
    case 20: e.y = toReal(v); break;
    case 30: e.z = toReal(v); break;
    case 1: setText(e.text, v); break;
    case 210: e.extrusionX = toReal(v); break;
    case 220: e.extrusionY = toReal(v); break;
    case 230: e.extrusionZ = toReal(v); break;
    default: break;
    }
}

void setField(Vertex& e, int code, std::string_view v)
{
    switch (code) {
    case 10: e.x = toReal(v); break;
    case 20: e.y = toReal(v); break;
    case 30: e.z = toReal(v); break;
    case 70: e.flags = toInt(v); break;
    case 62: e.colour = toInt(v); break;
    case 71: e.faceVertex1 = toInt(v); break;
    case 72: e.faceVertex2 = toInt(v); break;
    case 73: e.faceVertex3 = toInt(v); break;
    default: break;
    }
}

} // namespace

Reader::EntityKind Reader::entityKind(std::string_view value) noexcept
{
    static constexpr NamedHandling<EntityKind> kinds[] = {
        {"POLYLINE", EntityKind::polyline}, {"LWPOLYLINE", EntityKind::lwPolyline},
        {"INSERT", EntityKind::insert},     {"LINE", EntityKind::line},
        {"CIRCLE", EntityKind::circle},     {"ARC", EntityKind::arc},
        {"POINT", EntityKind::point},       {"TEXT", EntityKind::text},
    };
    return findByName(kinds, value, EntityKind::none);
}

template <class T>
bool Reader::readInto(EntityList& into, bool (Reader::*reader)(T&))
{
    std::unique_ptr<T, EntityDelete> entity = makeEntity<T>(arena_);
    if (!(this->*reader)(*entity)) return false;   // freed, not added
    into.push_back(std::move(entity));
    return true;
}

bool Reader::readEntity(EntityKind kind, EntityList& into)
{
    switch (kind) {
    case EntityKind::polyline: return readInto(into, &Reader::readPolyline);
    case EntityKind::lwPolyline: return readInto(into, &Reader::readLwPolyline);
    case EntityKind::insert: return readInto(into, &Reader::readInsert);
    case EntityKind::line: return readInto(into, &Reader::readLine);
    case EntityKind::circle: return readInto(into, &Reader::readCircle);
    case EntityKind::arc: return readInto(into, &Reader::readArc);
    case EntityKind::point: return readInto(into, &Reader::readPoint);
    case EntityKind::text: return readInto(into, &Reader::readText);
    case EntityKind::none: break;
    }
    return true;
}

template <class T>
bool Reader::readFields(T& entity)
{
    if (!readGroup()) return false;
    while (group.number != 0) {
        const int code = group.number;
        if (code == 8)
            setText(entity.layerName, group.value);
        else
            setField(entity, code, group.value);
        if (!readGroup()) return false;
    }
    return true;
}

bool Reader::readInsert(Insert& insert) { return readFields(insert); }
bool Reader::readLine(Line& line) { return readFields(line); }
bool Reader::readCircle(Circle& circle) { return readFields(circle); }
bool Reader::readArc(Arc& arc) { return readFields(arc); }
bool Reader::readPoint(Point& point) { return readFields(point); }
bool Reader::readText(Text& text) { return readFields(text); }
bool Reader::readVertex(Vertex& vertex) { return readFields(vertex); }

bool Reader::readVertexCount(std::int32_t& count, VertexScratch& array)
{
    const std::int32_t read = toInt(group.value);
    // Each counted vertex record ends at a "0" group of at least three bytes
    // (the code and two line ends), and no record serves two arrays, so the
    // counts of the whole drawing can never be filled beyond that: each
    // count takes its share of one budget for the read (one record more per
    // count), and a count past what is left is refused.
    const std::size_t remaining = input_size_ - position;
    const std::size_t allowed = counted_vertices_left_ + 1;
    if (read < 0 || static_cast<std::size_t>(read) > std::min(remaining / min_record_bytes + 1, allowed))
        return false;
    // An earlier array goes. The new one grows as its records arrive, so a
    // count that no records follow costs nothing.
    array.clear();
    counted_vertices_left_ = allowed - static_cast<std::size_t>(read);
    count = read;
    return true;
}

bool Reader::readCountedVertices(std::int32_t count, VertexScratch& array)
{
    // One record per element, whatever the values of their "0" groups; a
    // later run of records reads into the same elements again.
    const auto size = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < size; ++i) {
        if (i == array.size()) array.emplace_back();
        if (!readVertex(array[i])) return false;
    }
    return true;
}

VertexList Reader::keepVertices(VertexScratch& scratch)
{
    VertexList kept(arena_, scratch);
    scratch.clear();
    return kept;
}

bool Reader::readPolyline(Polyline& polyline)
{
    // The vertices are read into the reader's lists, reused from polyline to
    // polyline, and move into the polyline when it ends; should the read
    // fail, they go with it.
    mVertices_.clear();
    nVertices_.clear();
    vertices_.clear();
    if (!readGroup()) return false;
    polyline.kind = 1;
    for (;;) {
        // Step A: the current group.
        if (group.number == 0 && group.value != "VERTEX") {
            polyline.mVertices = keepVertices(mVertices_);
            polyline.nVertices = keepVertices(nVertices_);
            polyline.vertices = keepVertices(vertices_);
            return true;
        }
        if (group.number == 0) {
            if (polyline.mCount != 0 || polyline.nCount != 0) {
                // Counted records: one per array element, whatever the values
                // of their "0" groups.
                if (!readCountedVertices(polyline.mCount, mVertices_)) return false;
                if (!readCountedVertices(polyline.nCount, nVertices_)) return false;
            } else {
                while (group.value != "SEQEND") {
                    if (!readVertex(vertices_.emplace_back())) return false;
                }
            }
        } else {
            switch (group.number) {
            case 8: setText(polyline.layerName, group.value); break;
            case 70: polyline.flags = toInt(group.value); break;
            case 10: polyline.x = toReal(group.value); break;
            case 20: polyline.y = toReal(group.value); break;
            case 30: polyline.z = toReal(group.value); break;
            case 210: polyline.extrusionX = toReal(group.value); break;
            case 220: polyline.extrusionY = toReal(group.value); break;
            case 230: polyline.extrusionZ = toReal(group.value); break;
            case 71:
                if (!readVertexCount(polyline.mCount, mVertices_)) return false;
                break;
            case 72:
                if (!readVertexCount(polyline.nCount, nVertices_)) return false;
                break;
            default: break;
            }
        }
        // Step B: a "0" group other than SEQEND is looked at again; the
        // groups after SEQEND up to the next "0" group are the polyline's own.
        if (group.number == 0 && group.value != "SEQEND") continue;
        if (!readGroup()) return false;
    }
}

bool Reader::readLwPolyline(Polyline& polyline)
{
    vertices_.clear();
    if (!readGroup()) return false;
    polyline.kind = 2;
    std::int64_t count = 0;     // group 90, held only while this entity is read
    Vertex* vertex = nullptr;   // the vertex that a group 20 completes
    for (;;) {
        if (group.number == 0) {
            polyline.vertices = keepVertices(vertices_);
            return true;
        }
        switch (group.number) {
        case 8: setText(polyline.layerName, group.value); break;
        case 90: count = toInt(group.value); break;
        case 70: polyline.flags = toInt(group.value); break;
        case 38: polyline.elevation = toReal(group.value); break;
        case 210: polyline.extrusionX = toReal(group.value); break;
        case 220: polyline.extrusionY = toReal(group.value); break;
        case 230: polyline.extrusionZ = toReal(group.value); break;
        case 10:
            // Each group 10 opens a vertex, up to the count; the groups 40, 41,
            // 42 and 91 that follow it (widths, bulge, id) are its own and are
            // passed over with the other codes. The list grows geometrically,
            // so no count can make it allocate more than the vertices read.
            vertex = nullptr;
            if (static_cast<std::int64_t>(vertices_.size()) >= count) break;
            vertex = &vertices_.emplace_back();
            vertex->x = toReal(group.value);
            break;
        case 20:
            if (vertex != nullptr) vertex->y = toReal(group.value);
            break;
        default: break;
        }
        if (!readGroup()) return false;
    }
}

namespace {

constexpr bool isZero(double value) noexcept { return value <= 1e-5 && value >= -1e-5; }

bool hasExtrusion(double x, double y, double z) noexcept
{
    return !isZero(x) || !isZero(y) || !isZero(z);
}

void setFlat(Entity& e, bool has3D) noexcept
{
    e.has3D = has3D;
    e.is2D = !has3D;
}

} // namespace

void Vertex::update2DFlags() { setFlat(*this, (flags & 0x60) != 0); }

void Line::update2DFlags()
{
    setFlat(*this, hasExtrusion(extrusionX, extrusionY, extrusionZ) || !isZero(z1 - z2));
}

void Circle::update2DFlags() { setFlat(*this, hasExtrusion(extrusionX, extrusionY, extrusionZ)); }
void Arc::update2DFlags() { setFlat(*this, hasExtrusion(extrusionX, extrusionY, extrusionZ)); }
void Point::update2DFlags() { setFlat(*this, hasExtrusion(extrusionX, extrusionY, extrusionZ)); }

void Polyline::update2DFlags()
{
    if (mCount > 0) {
        for (Vertex& vertex : mVertices) vertex.update2DFlags();
        for (Vertex& vertex : nVertices) vertex.update2DFlags();
        // An element whose record never came would have been an empty,
        // flat vertex.
        setFlat(*this, !mVertices.empty() && mVertices.front().has3D);
        return;
    }
    for (Vertex& vertex : vertices) vertex.update2DFlags();
    if (vertices.empty()) {
        is2D = false;
        has3D = false;
        return;
    }
    setFlat(*this, vertices.front().has3D);
}

BlockFlags blockFlags(const Block& block) noexcept
{
    BlockFlags flags;
    for (const EntityPtr& entity : block.entities) {
        flags.any2D = flags.any2D || entity->is2D;
        flags.any3D = flags.any3D || entity->has3D;
        flags.all2D = flags.all2D && entity->is2D;
        flags.all3D = flags.all3D && entity->has3D;
    }
    return flags;
}

void Insert::update2DFlags()
{
    if (block == nullptr) return;
    const BlockFlags flags = block->resolvedFlags ? *block->resolvedFlags : blockFlags(*block);
    is2D = is2D || flags.any2D;
    has3D = has3D || flags.any3D;
    all2D = all2D && flags.all2D;
    all3D = all3D && flags.all3D;
}

void Text::update2DFlags() {}

} // namespace SimpleDxf
