// Writes every record the DXF reader makes of a drawing, field by field
// (numbers in hexadecimal floating point, so that equal text means equal
// bits), to check by hand that a change to the reader keeps its records:
// dump before and after, then compare.
//
//   dump_dxf_records [--damaged N] [--generated] FILE...
//   dump_dxf_records --write-generated FILE | --count FILE
//
// --generated adds the benchmarks' large drawing; --write-generated writes
// it to a file; --count only reads a file and prints its entity count (a
// whole process beside other readers on the same file); --damaged N adds, for
// each file, N copies with a few bytes replaced by bytes that matter to the
// reader (line ends, digits, signs, points, exponents, blanks, zero bytes).
#include "readers/dxf/reader.hpp"

#include "dxf_drawing.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace SimpleDxf;

// Turns the result of one DXF read into text on a stdio stream, one output line per record with
// its fields appended as name=value. dump_read makes a Dump for each input, prints what the read
// returned or threw, and then has drawing() walk the header, tables, blocks and entities. entity()
// picks the field list by entity type, and polylines come back to it through vertices(). The field
// printers only append to the current output line, so line() has to open a record before its
// fields are printed.
class Dump {
public:
    explicit Dump(std::FILE* out) : out_(out) {}

    // A missing value prints as name=- and an empty one as name="", so the two stay distinct.
    // Control bytes, quotes, backslashes and bytes above 126 become \xNN: a line feed inside a
    // value prints as \x0a and cannot split the record.
    void text(const char* name, const OptionalText& value)
    {
        if (!value) {
            std::fprintf(out_, " %s=-", name);
            return;
        }
        std::fprintf(out_, " %s=\"", name);
        for (const char c : *value) {
            // Where char is signed, byte 0xE9 would otherwise be negative and print as \xffffffe9.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 || byte == '"' || byte == '\\' || byte > 126)
                std::fprintf(out_, "\\x%02x", byte);
            else
                std::fputc(c, out_);
        }
        std::fputc('"', out_);
    }
    // %a loses no bits, so two doubles that differ only in the last place, or only in the sign of
    // zero, print differently.
    void real(const char* name, double value) { std::fprintf(out_, " %s=%a", name, value); }
    void integer(const char* name, long long value) { std::fprintf(out_, " %s=%lld", name, value); }
    // Keeps an absent number (-) apart from a stored 0.
    void optional(const char* name, const std::optional<std::int32_t>& value)
    {
        if (value)
            integer(name, *value);
        else
            std::fprintf(out_, " %s=-", name);
    }
    // The line break comes before the record, not after it, so a record stays open for more fields
    // until the next call. dump_read ends the last one with a raw line break.
    void line(const char* what) { std::fprintf(out_, "\n%s", what); }
    void raw(const char* text) { std::fputs(text, out_); }

    void xyz(const char* name, const Xyz& p)
    {
        line(name);
        real("x", p.x);
        real("y", p.y);
        real("z", p.z);
    }

    void common(const Entity& e)
    {
        integer("state", e.resolveState);
        integer("is2D", e.is2D);
        integer("has3D", e.has3D);
        integer("type", e.type);
        text("layer", e.layerName);
        integer("colour", e.colour);
        // The bound layer record, by its name.
        text("boundLayer", e.layer != nullptr ? e.layer->name : OptionalText());
        // A null layer prints boundLayer=-, so this field states outright whether the pointer is
        // set, whatever the name holds.
        integer("bound", e.layer != nullptr);
    }

    // Prints the list's size before its vertices, so an empty list still leaves a line with
    // size=0. The recursion with entity() stops at the vertices, whose case prints no list.
    void vertices(const char* name, const VertexList& list)
    {
        line(name);
        integer("size", static_cast<long long>(list.size()));
        for (const Vertex& v : list) entity(v);
    }

    // The type field alone selects the cast, and static_cast checks nothing: an entity's type must
    // agree with its real class, or the fields are read from the wrong layout.
    void entity(const Entity& e)
    {
        switch (e.type) {
        case EntityType::vertex: {
            const auto& v = static_cast<const Vertex&>(e);
            line(" VERTEX");
            common(v);
            real("x", v.x);
            real("y", v.y);
            real("z", v.z);
            integer("flags", v.flags);
            optional("f1", v.faceVertex1);
            optional("f2", v.faceVertex2);
            optional("f3", v.faceVertex3);
            return;
        }
        // All three vertex lists are printed whatever the polyline's kind, so a vertex that moves
        // from one list to another shows up as a difference.
        case EntityType::polyline: {
            const auto& p = static_cast<const Polyline&>(e);
            line("POLYLINE");
            common(p);
            integer("flags", p.flags);
            real("x", p.x);
            real("y", p.y);
            real("z", p.z);
            integer("m", p.mCount);
            integer("n", p.nCount);
            integer("kind", p.kind);
            vertices(" m", p.mVertices);
            vertices(" n", p.nVertices);
            vertices(" list", p.vertices);
            return;
        }
        // Only the name of the bound block is printed, not its contents. drawing() prints the
        // entities of each block once, under its BLOCK line, so nested inserts do not multiply the
        // output.
        case EntityType::insert: {
            const auto& i = static_cast<const Insert&>(e);
            line("INSERT");
            common(i);
            text("block", i.blockName);
            text("boundBlock", i.block != nullptr ? i.block->name : OptionalText());
            real("x", i.x);
            real("y", i.y);
            real("z", i.z);
            real("sx", i.scaleX);
            real("sy", i.scaleY);
            real("sz", i.scaleZ);
            real("rotation", i.rotation);
            integer("all2D", i.all2D);
            integer("all3D", i.all3D);
            return;
        }
        case EntityType::line: {
            const auto& l = static_cast<const Line&>(e);
            line("LINE");
            common(l);
            text("name", l.name);
            // These values share the label v and are told apart by position alone: the fourth is
            // x2, the seventh extrusionX. Reordering the list makes dumps from before and after
            // incomparable.
            for (const double v : {l.x1, l.y1, l.z1, l.x2, l.y2, l.z2, l.extrusionX, l.extrusionY, l.extrusionZ})
                real("v", v);
            return;
        }
        case EntityType::circle: {
            const auto& c = static_cast<const Circle&>(e);
            line("CIRCLE");
            common(c);
            text("name", c.name);
            for (const double v : {c.x, c.y, c.z, c.extrusionX, c.extrusionY, c.extrusionZ, c.radius, c.thickness})
                real("v", v);
            return;
        }
        case EntityType::arc: {
            const auto& a = static_cast<const Arc&>(e);
            line("ARC");
            common(a);
            text("name", a.name);
            // The first eight values follow the same order as for a circle; the ninth and tenth
            // are the start and end angles.
            for (const double v : {a.x, a.y, a.z, a.extrusionX, a.extrusionY, a.extrusionZ, a.radius, a.thickness,
                                   a.startAngle, a.endAngle})
                real("v", v);
            return;
        }
        case EntityType::point: {
            const auto& p = static_cast<const Point&>(e);
            line("POINT");
            common(p);
            text("name", p.name);
            for (const double v : {p.x, p.y, p.z, p.extrusionX, p.extrusionY, p.extrusionZ, p.thickness})
                real("v", v);
            return;
        }
        case EntityType::text: {
            const auto& t = static_cast<const Text&>(e);
            line("TEXT");
            common(t);
            text("name", t.name);
            real("x", t.x);
            real("y", t.y);
            real("z", t.z);
            text("text", t.text);
            return;
        }
        // Only the type number is printed here, without the common fields. An entity type added to
        // the reader needs its own case, or changes in its fields stay invisible in the dump.
        default:
            line("UNKNOWN");
            integer("type", e.type);
        }
    }

    // Also runs after a failed read, so it has to cope with a partly filled reader: the header is
    // skipped when absent, and empty tables leave just their heading and max.
    void drawing(const Reader& r)
    {
        if (r.header) {
            line("HEADER");
            text("version", r.header->version);
            xyz("INSBASE", r.header->insertionBase);
            xyz("EXTMIN", r.header->extentsMin);
            xyz("EXTMAX", r.header->extentsMax);
        }
        const Tables& t = r.tables;
        line("LTYPES");
        integer("max", t.lineTypesMax);
        for (const auto& [name, l] : t.lineTypes) {
            line("LTYPE");
            text("name", l.name);
            integer("flags", l.flags);
            text("description", l.description);
            integer("alignment", l.alignment);
            integer("dashes", l.dashCount);
            real("length", l.totalLength);
            // One dash field per stored length, so the number actually stored can be checked
            // against dashCount above.
            for (const double d : l.dashLengths) real("dash", d);
        }
        line("LAYERS");
        integer("max", t.layersMax);
        for (const auto& [name, l] : t.layers) {
            line("LAYER");
            text("name", l.name);
            integer("flags", l.flags);
            integer("colour", l.colour);
            text("lineType", l.lineTypeName);
        }
        line("STYLES");
        integer("max", t.textStylesMax);
        for (const auto& [name, s] : t.textStyles) {
            line("STYLE");
            text("name", s.name);
            integer("flags", s.flags);
            real("height", s.height);
            real("width", s.widthFactor);
            real("oblique", s.obliqueAngle);
            integer("generation", s.generationFlags);
            real("last", s.lastHeight);
            text("font", s.fontFile);
            text("bigFont", s.bigFontFile);
        }
        line("APPIDS");
        integer("max", t.appIdsMax);
        for (const auto& [name, a] : t.appIds) {
            line("APPID");
            text("name", a.name);
            integer("flags", a.flags);
        }
        for (const auto& [name, b] : r.blocks) {
            line("BLOCK");
            text("name", b.name);
            text("layer", b.layerName);
            integer("flags", b.flags);
            real("x", b.baseX);
            real("y", b.baseY);
            real("z", b.baseZ);
            // Unset flags print no fields at all, which keeps them distinct from flags that are
            // set and false.
            if (b.resolvedFlags) {
                integer("any2D", b.resolvedFlags->any2D);
                integer("any3D", b.resolvedFlags->any3D);
                integer("all2D", b.resolvedFlags->all2D);
                integer("all3D", b.resolvedFlags->all3D);
            }
            for (const EntityPtr& e : b.entities) entity(*e);
            line("ENDBLK");
        }
        line("ENTITIES");
        for (const EntityPtr& e : r.entities) entity(*e);
        // This is a counter kept by the reader, not a record, so two dumps can differ here
        // although their records agree.
        line("visits");
        integer("n", static_cast<long long>(r.resolveVisits()));
    }

private:
    std::FILE* out_;
};

// Both exceptions are caught so that one bad input, likely among damaged copies, does not end the
// run. The drawing is dumped in either case, which also compares what the reader had stored when
// it stopped.
void dump_read(std::span<const std::uint8_t> bytes, const std::string& title)
{
    Dump dump(stdout);
    dump.line("== ");
    dump.raw(title.c_str());
    Reader reader;
    try {
        // The read happens while the argument is evaluated, so when it throws, no read= field is
        // printed and the error text follows the title directly.
        dump.integer(" read", reader.read(bytes));
    } catch (const ReaderError& error) {
        dump.raw(" error: ");
        dump.raw(error.what());
    } catch (const std::bad_alloc&) {
        dump.raw(" out of memory");
    }
    dump.drawing(reader);
    dump.raw("\n");
}

// Ends the whole process with status 2 when the file cannot be opened, so callers need not check
// the result.
std::vector<std::uint8_t> file_bytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    // The position at the end gives the size. The seek back to 0 is needed before reading, or
    // nothing would be read and the buffer would stay zero.
    in.seekg(0, std::ios::end);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Copies of `bytes` with one to four bytes replaced, from a fixed seed.
void dump_damaged(const std::vector<std::uint8_t>& bytes, const std::string& title, int copies)
{
    // The position below is a remainder by the size, which must not be zero.
    if (bytes.empty()) return;
    static constexpr char replacements[] = {'0', '1', '9', '\n', '\r', ' ', '\t', '\0', '-', '+',
                                            '.', 'e', 'E', 'A'};
    // A constant start value makes copy i of a given file the same in every run, so dumps from
    // before and after a reader change line up.
    std::uint64_t state = 12345;
    for (int i = 0; i < copies; ++i) {
        // A linear congruential step; the unsigned product wraps modulo 2^64, as intended for such
        // a generator.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::vector<std::uint8_t> damaged = bytes;
        // Copies 0, 1, 2 and 3 get one, two, three and four replacements, and copy 4 starts again
        // at one.
        for (int k = 0; k < 1 + i % 4; ++k) {
            // Each replacement takes its position from the state shifted by 8 more bits, and its
            // byte from the bits starting at 40 + k. Positions may coincide and the new byte may
            // equal the old one, so a copy can differ in fewer bytes than were replaced.
            const std::size_t at = (state >> (k * 8)) % damaged.size();
            damaged[at] = static_cast<std::uint8_t>(replacements[(state >> (40 + k)) % sizeof replacements]);
        }
        dump_read(damaged, title + " damaged " + std::to_string(i));
    }
}

} // namespace

// Arguments take effect from left to right, so --damaged applies only to the files named after it.
// An option that lacks its value does not match its branch and is taken as a file name.
int main(int argc, char** argv)
{
    int damaged_copies = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--damaged" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, which means no damaged copies.
            damaged_copies = std::atoi(argv[++i]);
        } else if (arg == "--write-generated" && i + 1 < argc) {
            const std::string& text = dxf_bench::drawing();
            std::ofstream(argv[++i], std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        } else if (arg == "--count" && i + 1 < argc) {
            const std::vector<std::uint8_t> bytes = file_bytes(argv[++i]);
            Reader reader;
            const bool read = reader.read(bytes);
            // Counts the drawing's own entities; those inside blocks are held by the blocks and
            // are not included.
            std::printf("read %d, %zu entities\n", read, reader.entities.size());
        } else if (arg == "--generated") {
            // The generated drawing is dumped once and gets no damaged copies, whatever --damaged
            // says.
            dump_read(dxf_bench::drawingBytes(), "generated drawing");
        } else {
            const std::vector<std::uint8_t> bytes = file_bytes(argv[i]);
            dump_read(bytes, argv[i]);
            dump_damaged(bytes, argv[i], damaged_copies);
        }
    }
    return 0;
}
