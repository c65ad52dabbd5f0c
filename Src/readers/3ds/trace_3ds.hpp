// The 3DS reader's trace: one line per event, each flushed at once.
//
// Integers are decimal unless said otherwise; hexadecimal is lower case,
// without prefix or leading zeros; floats take the stream's default form (six
// significant digits, "0.5", "1.25e+06"). Numbers are formatted without regard
// to the stream's locale. The only state left on the stream is its decimal
// base, reset after each chunk size line.
#pragma once

#include "readers/3ds/chunk_header_3ds.hpp"
#include "readers/3ds/model_3ds.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

class trace_3ds {
public:
    explicit trace_3ds(std::ostream& out) noexcept : out_(out) {}

    // "Chunk ID: <hex id> (<name>)" and "Chunk size: <length>(<hex length>)".
    void chunk_header(const chunk_header_3ds& header);
    void object_name(std::string_view name);
    void vertex(const vertex_3ds& vertex);
    void face(const face_3ds& face);
    void tex_coord(const tex_coord_3ds& coord);
    // "Mesh[<index>]:", "- nVertices: <n>", "- nFaces: <n>".
    void mesh(std::size_t index, const mesh_3ds& mesh);
    void material_name(std::string_view name);
    // `label` is the line's start, such as "Ambient color: ".
    void color(std::string_view label, const color_3ds& color);
    // "Exception!" and then the exception's text.
    void exception(std::string_view what);

private:
    void text(std::string_view text);
    void integer(std::uint64_t value, int base = 10);
    void real(float value);
    void end_line();

    std::ostream& out_;
};
