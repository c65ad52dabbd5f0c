// The five kinds of 2D element that a DXF drawing becomes: each call makes one
// element on `layer` at the points it is given (already placed in the
// project), and otherwise the host's defaults for its kind, and answers
// whether the host made it. A refused element is reported ("Error while
// placing QUORVIK geometries: %d"); an element whose memory cannot be had is
// skipped without a report. Must run inside an undoable command.
#pragma once

#include "generation/placement_2d.hpp"
#include "host/attribute_records.hpp"
#include "host/records.hpp"
#include "readers/dxf/entities.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

bool place_2d_line(host_attribute_index layer, API_Coord begin, API_Coord end);
// A polyline of the vertices under `placement`, closed (first point repeated)
// when it has more than two of them and bit 1 of `flags` is set. Every vertex
// stands at `height` (the elevation of a polyline drawn in a plane), or
// without one at its own z (a 3D polyline).
bool place_2d_polyline(host_attribute_index layer, const placement_2d& placement, std::int32_t flags,
                       std::span<const SimpleDxf::Vertex> vertices, std::optional<double> height);
// A polyline through `count` + 1 points of the circle of `radius` about
// (x, y) at height z, from `start_degrees` on by `span_degrees`, under
// `placement`: the place of a circle or arc that the placement stretches
// into an ellipse. Closed when `closed` (the last point is then the first).
bool place_2d_curve(host_attribute_index layer, const placement_2d& placement, const vec3& centre, double radius,
                    double start_degrees, double span_degrees, std::size_t count, bool closed);
// Angles in degrees; the element takes them in radians.
bool place_2d_arc(host_attribute_index layer, API_Coord centre, double radius, double start_degrees,
                  double end_degrees);
bool place_2d_circle(host_attribute_index layer, API_Coord centre, double radius);
// `text` is 8-bit text without a zero byte; it goes to the host with a
// terminating zero.
bool place_2d_text(host_attribute_index layer, API_Coord position, std::string_view text);
