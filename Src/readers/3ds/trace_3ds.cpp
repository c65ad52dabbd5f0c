/*
 * Writes reader events as lines of text on a stream that the trace borrows and must not outlive.
 * Each event method assembles its lines from the private helpers and closes each with end_line.
 * Numbers become characters in local buffers and go out through text, so the stream's base and
 * precision flags do not affect them. Nothing is kept between calls, so lines appear in the order
 * of the caller's calls.
 */
#include "readers/3ds/trace_3ds.hpp"

#include "readers/3ds/chunk_names_3ds.hpp"

#include <charconv>
#include <ostream>

void trace_3ds::text(std::string_view text)
{
    // An unformatted write takes the length from the view, so no terminating zero is needed and a
    // field width set on the stream is ignored.
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void trace_3ds::integer(std::uint64_t value, int base)
{
    // Room for the largest 64-bit value in the bases used here: 20 digits in decimal, 16 in
    // hexadecimal.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, base);
    // to_chars adds no terminating zero; the returned pointer marks the end of the digits.
    text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void trace_3ds::real(float value)
{
    // The default stream form is printf's "%g": six significant digits.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    text(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void trace_3ds::end_line()
{
    out_.put('\n');
    out_.flush();
}

void trace_3ds::chunk_header(const chunk_header_3ds& header)
{
    text("Chunk ID: ");
    integer(header.id, 16);
    text(" (");
    text(chunk_name_view(header.id));
    text(")");
    end_line();
    text("Chunk size: ");
    integer(header.length);
    text("(");
    integer(header.length, 16);
    text(")");
    end_line();
    // The digits above never used the stream's base, so this affects only what others later write
    // to the same stream.
    out_.setf(std::ios_base::dec, std::ios_base::basefield);
}

void trace_3ds::object_name(std::string_view name)
{
    text("Named object name: ");
    text(name);
    end_line();
}

void trace_3ds::vertex(const vertex_3ds& vertex)
{
    real(vertex.x);
    text(" ");
    real(vertex.y);
    text(" ");
    real(vertex.z);
    end_line();
}

void trace_3ds::face(const face_3ds& face)
{
    integer(face.a);
    text(" ");
    integer(face.b);
    text(" ");
    integer(face.c);
    text(" ");
    integer(face.flags);
    end_line();
}

void trace_3ds::tex_coord(const tex_coord_3ds& coord)
{
    real(coord.u);
    text(" ");
    real(coord.v);
    end_line();
}

void trace_3ds::mesh(std::size_t index, const mesh_3ds& mesh)
{
    text("Mesh[");
    integer(index);
    text("]:");
    end_line();
    text("- nVertices: ");
    integer(mesh.vertices.size());
    end_line();
    text("- nFaces: ");
    integer(mesh.faces.size());
    end_line();
}

void trace_3ds::material_name(std::string_view name)
{
    text("Material name:  ");
    text(name);
    end_line();
}

void trace_3ds::color(std::string_view label, const color_3ds& color)
{
    text(label);
    real(color.red);
    text(", ");
    real(color.green);
    text(", ");
    real(color.blue);
    end_line();
}

void trace_3ds::exception(std::string_view what)
{
    text("Exception!");
    end_line();
    text(what);
    end_line();
}
