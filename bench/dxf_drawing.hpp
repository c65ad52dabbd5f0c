// The large generated drawing of the DXF benchmarks (about 50 MB of lines,
// polylines, arcs, circles, texts, blocks and inserts), made once per process.
#pragma once

#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dxf_bench {

// Builds a DXF text in memory as pairs of group code and value, each on its own line. drawing()
// sends a header, a layer table, blocks and then entities through one Writer until the target size
// is reached, and keeps the string for the life of the process. drawingBytes() is a view of that
// same string, not a copy.
class Writer {
public:
    Writer& operator()(int code, std::string_view value)
    {
        number(code);
        out.append(value).push_back('\n');
        return *this;
    }
    Writer& operator()(int code, double value)
    {
        number(code);
        // to_chars writes the shortest text that reads back as the same double, so 20.0 becomes 20
        // and 1e5 becomes 1e+05; 32 characters are enough for any double.
        char text[32];
        const auto [end, error] = std::to_chars(text, text + sizeof text, value);
        out.append(text, static_cast<std::size_t>(end - text)).push_back('\n');
        return *this;
    }
    std::string out;

private:
    void number(int code)
    {
        out.append(std::to_string(code)).push_back('\n');
    }
};

// The remainder must match the 20 layers that drawing() declares, or entities would name layers
// missing from the table.
inline std::string layerName(int i) { return "layer-" + std::to_string(i % 20); }
inline std::string blockName(int i) { return "block-" + std::to_string(i); }

inline const std::string& drawing()
{
    static const std::string text = [] {
        constexpr std::size_t target_bytes = 50u << 20;
        constexpr int block_count = 500;
        Writer w;
        // The size is tested only before each pass of the entity loop, so the text overruns the
        // target a little; the spare 1 MiB avoids a reallocation.
        w.out.reserve(target_bytes + (1u << 20));
        w(0, "SECTION")(2, "HEADER")(9, "$ACADVER")(1, "AC1015")(9, "$EXTMAX")(10, 1e5)(20, 1e5)(0, "ENDSEC");
        w(0, "SECTION")(2, "TABLES")(0, "TABLE")(2, "LAYER")(70, 20.0);
        for (int i = 0; i < 20; ++i) w(0, "LAYER")(2, layerName(i))(70, 0.0)(62, 7.0)(6, "CONTINUOUS");
        w(0, "ENDTAB")(0, "ENDSEC");
        w(0, "SECTION")(2, "BLOCKS");
        for (int b = 0; b < block_count; ++b) {
            w(0, "BLOCK")(8, "0")(2, blockName(b))(70, 0.0)(10, 0.0)(20, 0.0)(30, 0.0);
            for (int k = 0; k < 4; ++k)
                w(0, "LINE")(8, layerName(k))(10, k * 1.5)(20, k * 2.5)(30, 0.0)(11, k + 3.25)(21, k + 4.75)(31, 0.0);
            w(0, "ARC")(8, layerName(b))(10, 1.0)(20, 2.0)(40, 3.5)(50, 0.0)(51, 90.0);
            // Links the blocks in chains of five, each inserting one defined after it: block 0
            // leads to 1, 2, 3 and 4, and 4 inserts nothing. The last block, 499, also ends a
            // chain, so no insert names a missing block-500.
            if (b % 5 != 4) w(0, "INSERT")(8, layerName(b))(2, blockName(b + 1))(10, 1.0)(20, 1.0)(41, 1.0)(42, 1.0);
            w(0, "ENDBLK");
        }
        w(0, "ENDSEC");
        w(0, "SECTION")(2, "ENTITIES");
        for (int i = 0; w.out.size() < target_bytes; ++i) {
            const double x = i * 0.125;
            const double y = i * 0.0625;
            w(0, "LINE")(8, layerName(i))(10, x)(20, y)(30, 0.0)(11, x + 10.5)(21, y + 3.25)(31, 0.0);
            // The count under code 90 has to equal the number of vertices written by the loop
            // below.
            w(0, "LWPOLYLINE")(8, layerName(i))(90, 8.0)(70, 1.0);
            for (int v = 0; v < 8; ++v) w(10, x + v)(20, y + v * 0.5);
            w(0, "POLYLINE")(8, layerName(i))(66, 1.0)(10, 0.0)(20, 0.0)(30, 0.0)(70, 0.0);
            for (int v = 0; v < 6; ++v) w(0, "VERTEX")(8, layerName(i))(10, x - v)(20, y + v)(30, 0.0);
            w(0, "SEQEND")(8, layerName(i));
            w(0, "ARC")(8, layerName(i))(10, x)(20, y)(30, 0.0)(40, 2.5)(50, 30.0)(51, 150.0);
            w(0, "CIRCLE")(8, layerName(i))(10, x)(20, y)(30, 0.0)(40, 1.25);
            w(0, "TEXT")(8, layerName(i))(10, x)(20, y)(30, 0.0)(40, 2.0)(1, "Sample text " + std::to_string(i));
            // As i is a multiple of 10 here, only blocks 0, 10, 20 up to 490 are inserted, each
            // the head of a chain of five.
            if (i % 10 == 0) w(0, "INSERT")(8, layerName(i))(2, blockName(i % block_count))(10, x)(20, y)(30, 0.0);
        }
        w(0, "ENDSEC")(0, "EOF");
        return w.out;
    }();
    return text;
}

inline std::span<const std::uint8_t> drawingBytes()
{
    const std::string& text = drawing();
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace dxf_bench
