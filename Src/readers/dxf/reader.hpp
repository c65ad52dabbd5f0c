// SimpleDxf::Reader: reads a DXF drawing in its text form (code line, value
// line, repeated) from a byte buffer into an in-memory drawing: a header,
// four name tables, the named blocks and the entities of the ENTITIES section.
//
// The input is untrusted. The reader takes one pass over its own copy of the
// bytes with one group of look-ahead and never reads past its end. Whatever
// the outcome, the reader owns the whole drawing and frees it when destroyed;
// after a failure the drawing stays well formed (every list and map exists,
// records hold what was read of them).
#pragma once

#include "host/memory.hpp"
#include "readers/dxf/entities.hpp"
#include "readers/dxf/group.hpp"
#include "readers/dxf/reader_error.hpp"
#include "readers/dxf/tables.hpp"
#include "readers/dxf/text.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace SimpleDxf {

struct Xyz {
    double x = 0.0;   // 10
    double y = 0.0;   // 20
    double z = 0.0;   // 30
};

struct Header {
    OptionalText version;   // the drawing-version variable
    Xyz insertionBase;      // $INSBASE
    Xyz extentsMin;         // $EXTMIN
    Xyz extentsMax;         // $EXTMAX
};

class Reader {
    // The memory of the entities the reader makes. Declared first, so that
    // it goes after every entity in it.
    EntityArena arena_;

public:
    Reader() = default;
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads a whole drawing from `bytes`, which are copied (the caller may
    // free its own afterwards). True when the drawing was read up to its
    // "0"/"EOF" group and its references were resolved; false when parsing
    // failed (cut short, memory exhausted, an impossible vertex count), in
    // which case nothing is resolved and the drawing keeps what was read.
    // A reference error throws ReaderError ("unknown reference" or
    // "Circular references!"); memory exhaustion while resolving throws
    // std::bad_alloc. The drawing then stays as far as it was resolved.
    bool read(std::span<const std::uint8_t> bytes);
    // The same read of bytes handed over instead of copied, so that the
    // input is held once; they are freed as soon as the groups are read.
    bool read(QZ::HostVector<std::uint8_t>&& bytes);

    std::optional<Header> header;    // none until a HEADER section is read
    Tables tables;
    NameMap<Block> blocks;
    EntityList entities;             // the ENTITIES section in file order

    // The entities looked at and finished while resolving the references of
    // the last read: the work of resolution, which stays linear in the
    // drawing's size.
    std::size_t resolveVisits() const noexcept { return resolveVisits_; }

private:
    // Empties the reader for a new read.
    void startRead() noexcept;
    // Parses and resolves the input in `buffer`, which holds its padding
    // already: the answer of read.
    bool readBuffer();

    // Every section, table and entity reader is entered with the current
    // group at the group that opened it, reads its first group itself, and
    // returns with the current group at the first group it did not consume.
    // False means the read failed (the buffer ended, or a count was
    // impossible); nothing is read after it.
    [[nodiscard]] bool readGroup();
    // Reads groups until one that `stop` accepts (at least one group).
    [[nodiscard]] bool readGroupsUntil(bool (*stop)(const Group&));
    [[nodiscard]] bool parse();
    [[nodiscard]] bool readHeader();
    [[nodiscard]] bool readTables();
    [[nodiscard]] bool readBlocks();
    [[nodiscard]] bool readBlock(Block& block);
    [[nodiscard]] bool readEntities();

    // Entities (entities.cpp).
    enum class EntityKind : std::uint8_t { none, polyline, lwPolyline, insert, line, circle, arc, point, text };
    // The kind that a "0" group's value opens; none for kinds not stored.
    static EntityKind entityKind(std::string_view value) noexcept;
    // Makes an entity of `kind`, reads it and appends it to `into`; on
    // failure the entity is freed and not added.
    [[nodiscard]] bool readEntity(EntityKind kind, EntityList& into);
    template <class T>
    [[nodiscard]] bool readInto(EntityList& into, bool (Reader::*reader)(T&));
    template <class T>
    [[nodiscard]] bool readFields(T& entity);
    [[nodiscard]] bool readInsert(Insert& insert);
    [[nodiscard]] bool readLine(Line& line);
    [[nodiscard]] bool readCircle(Circle& circle);
    [[nodiscard]] bool readArc(Arc& arc);
    [[nodiscard]] bool readPoint(Point& point);
    [[nodiscard]] bool readText(Text& text);
    [[nodiscard]] bool readVertex(Vertex& vertex);
    [[nodiscard]] bool readPolyline(Polyline& polyline);
    [[nodiscard]] bool readLwPolyline(Polyline& polyline);
    // The vertices of the polyline being read, until it ends and they move
    // into exact room in the arena (an outgrown list would stay there).
    using VertexScratch = QZ::HostVector<Vertex>;
    [[nodiscard]] bool readVertexCount(std::int32_t& count, VertexScratch& array);
    [[nodiscard]] bool readCountedVertices(std::int32_t count, VertexScratch& array);
    VertexList keepVertices(VertexScratch& scratch);

    // Tables (tables.cpp).
    template <class Record>
    [[nodiscard]] bool readTable(std::string_view name, NameMap<Record>& map, std::int32_t& max);
    [[nodiscard]] bool readLineTypeTable();
    [[nodiscard]] bool readLayerTable();
    [[nodiscard]] bool readStyleTable();
    [[nodiscard]] bool readAppIdTable();

    // References (references.cpp).
    struct ResolveFrame;
    using ResolveStack = QZ::HostVector<ResolveFrame>;
    void resolveReferences();
    void resolveEntity(Entity& entity, ResolveStack& stack);
    [[nodiscard]] bool enterEntity(Entity& entity, ResolveStack& stack);
    void finishEntity(Entity& entity);

    bool isGroup(int code, std::string_view value) const noexcept
    {
        return group.number == code && group.value == value;
    }

    // The fewest bytes of a counted vertex record: a "0" code and two line ends.
    static constexpr std::size_t min_record_bytes = 3;

    // Zero bytes after the input in the reader's copy, so that a line's end
    // can be looked for a word at a time without a bound check per byte.
    static constexpr std::size_t buffer_padding = 32;

    std::uint32_t position = 0;           // offset of the next byte to take
    std::size_t counted_vertices_left_ = 0; // counted vertices the rest of the read may make
    std::size_t resolveVisits_ = 0;
    // The layer name finishEntity looked up last and its record (none when
    // the LAYER table lacks it): neighbouring entities mostly share a layer.
    std::optional<std::pair<std::string_view, const Layer*>> lastLayer_;
    std::size_t input_size_ = 0;           // bytes of the input; the buffer holds the padding after them
    // The bytes the groups are read from and the padding after them: the
    // bytes handed over, or the reader's copy of the input in a host block
    // of its own (a vector would zero-fill the room before the copy writes
    // every byte of it); freed once the groups are read.
    struct FreeBlock {
        void operator()(std::uint8_t* block) const noexcept { QZ::MemoryManager::Free(block); }
    };
    struct InputBytes {
        QZ::HostVector<std::uint8_t> bytes;                  // handed over
        std::unique_ptr<std::uint8_t, FreeBlock> copy;       // or copied
        const std::uint8_t* get() const noexcept { return copy ? copy.get() : bytes.data(); }
    };
    InputBytes buffer;
    Group group;                          // the current group; views into buffer
    // The polyline's counted arrays and its other vertices while it is read.
    VertexScratch mVertices_;
    VertexScratch nVertices_;
    VertexScratch vertices_;
    // Frees what only the parse needs: the copy of the input (every record
    // holds copies of its texts) and the vertex lists' room.
    void releaseParseState() noexcept;
};

} // namespace SimpleDxf
