// The five kinds of 2D element that a DXF drawing becomes: each call makes one
// element on `layer`, with the offset (x and y only) added to its points, and
// otherwise the host's defaults for its kind. A refused element is reported
// ("Error while placing QUORVIK geometries: %d"); an element whose memory
// cannot be had is skipped without a report. Must run inside an undoable
// command.
#pragma once

#include "host/attribute_records.hpp"
#include "readers/dxf/entities.hpp"
#include "readers/dxf/reader.hpp"

#include <cstdint>
#include <span>

void place_2d_line(host_attribute_index layer, const SimpleDxf::Xyz& offset, double x1, double y1, double x2,
                   double y2);
// A polyline of the vertices, closed (first point repeated) when it has more
// than two of them and bit 1 of `flags` is set, whatever its `kind`
// (1 POLYLINE, 2 LWPOLYLINE).
void place_2d_polyline(host_attribute_index layer, const SimpleDxf::Xyz& offset, std::uint32_t kind,
                       std::int32_t flags, std::span<const SimpleDxf::Vertex> vertices);
// Angles in degrees; the element takes them in radians.
void place_2d_arc(host_attribute_index layer, const SimpleDxf::Xyz& offset, double x, double y, double radius,
                  double startAngle, double endAngle);
void place_2d_circle(host_attribute_index layer, const SimpleDxf::Xyz& offset, double x, double y, double radius);
// `text` is zero-terminated 8-bit text; it goes to the host up to its zero.
void place_2d_text(host_attribute_index layer, const SimpleDxf::Xyz& offset, double x, double y, const char* text);
