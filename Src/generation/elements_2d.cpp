#include "generation/elements_2d.hpp"

#include "support/element_memo.hpp"
#include "support/errors.hpp"
#include "support/host_calls.hpp"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Makes one element of `type_id`: the host's defaults, then `fill` sets the
// kind's fields and handles (answering false when its memory could not be
// had, and nothing is made), then the creation. The memo is released on
// every path. Answers whether the host made the element.
template <class Fill>
bool make_element(std::int32_t type_id, host_attribute_index layer, Fill&& fill)
{
    host_element_record element{};
    element_memo_owner owner;
    host_element_type_set(&element, type_id);
    host_element_defaults_get(&element, &owner.memo);
    element.header.layer = layer;
    if (!fill(element, owner.memo)) return false;
    const host_error error = QLAPI_Element_Create(&element, &owner.memo);
    if (error == NoError) return true;
    report_text("Error while placing QUORVIK geometries: %d", static_cast<int>(error));
    return false;
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// A new handle of `count` entries of T, or nullptr when the host has no memory.
template <class T>
QWHandle allocate_entries(std::size_t count)
{
    const QWHandle handle = QWAllocateHandle(static_cast<std::int64_t>(count * sizeof(T)), QW_ClearHandle, 0);
    if (QWError() == NoError) return handle;
    if (handle != nullptr) QWKillHandle(handle);
    return nullptr;
}

// Makes a polyline of `count` points, the i-th given by `point_at(i)`, with
// the first point repeated at the end when `closed`.
template <class PointAt>
bool make_polyline(host_attribute_index layer, std::size_t count, bool closed, PointAt&& point_at)
{
    const std::size_t point_count = count + (closed ? 1 : 0);
    constexpr std::size_t part_count = 1;
    return make_element(host_element_type::Polyline, layer, [&](host_element_record& element, host_element_memo& memo) {
        element.polyline.point_count = static_cast<std::int32_t>(point_count);
        element.polyline.part_count = static_cast<std::int32_t>(part_count);
        element.polyline.arc_count = 0;
        // Each handle goes into the memo as soon as it exists, so that the
        // memo's release frees it whatever follows.
        memo_handle_set(memo.coords, allocate_entries<API_Coord>(point_count + 1));
        memo_handle_set(memo.contour_ends, allocate_entries<std::int32_t>(part_count + 1));
        memo_handle_set(memo.arcs, allocate_entries<host_polygon_arc>(0));
        if (memo.coords == nullptr || memo.contour_ends == nullptr) return false;

        // Entry 0 of the point list is not used.
        auto* points = reinterpret_cast<API_Coord*>(*memo.coords);
        for (std::size_t i = 0; i < count; ++i) points[i + 1] = point_at(i);
        if (closed) points[point_count] = points[1];
        auto* ends = reinterpret_cast<std::int32_t*>(*memo.contour_ends);
        ends[0] = 0;
        ends[1] = static_cast<std::int32_t>(point_count);
        return true;
    });
}

} // namespace

bool place_2d_line(host_attribute_index layer, API_Coord begin, API_Coord end)
{
    return make_element(host_element_type::Line, layer, [&](host_element_record& element, host_element_memo&) {
        element.line.begin = begin;
        element.line.end = end;
        return true;
    });
}

bool place_2d_polyline(host_attribute_index layer, const placement_2d& placement, std::int32_t flags,
                       std::span<const SimpleDxf::Vertex> vertices, std::optional<double> height)
{
    const bool closed = vertices.size() > 2 && (flags & 1) != 0;
    return make_polyline(layer, vertices.size(), closed, [&](std::size_t i) {
        const SimpleDxf::Vertex& v = vertices[i];
        return placement.apply(v.x, v.y, height.value_or(v.z));
    });
}

bool place_2d_curve(host_attribute_index layer, const placement_2d& placement, const vec3& centre, double radius,
                    double start_degrees, double span_degrees, std::size_t count, bool closed)
{
    const double start = radians(start_degrees);
    const double step = radians(span_degrees) / static_cast<double>(count);
    return make_polyline(layer, closed ? count : count + 1, closed, [&](std::size_t i) {
        const double angle = start + step * static_cast<double>(i);
        return placement.apply(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z);
    });
}

bool place_2d_arc(host_attribute_index layer, API_Coord centre, double radius, double start_degrees,
                  double end_degrees)
{
    return make_element(host_element_type::Arc, layer, [&](host_element_record& element, host_element_memo&) {
        element.arc.centre = centre;
        element.arc.radius = radius;
        element.arc.begin_angle = radians(start_degrees);
        element.arc.end_angle = radians(end_degrees);
        return true;
    });
}

bool place_2d_circle(host_attribute_index layer, API_Coord centre, double radius)
{
    return make_element(host_element_type::Circle, layer, [&](host_element_record& element, host_element_memo&) {
        element.circle.centre = centre;
        element.circle.radius = radius;
        return true;
    });
}

bool place_2d_text(host_attribute_index layer, API_Coord position, std::string_view text)
{
    const std::size_t size = text.size() + 1;
    return make_element(host_element_type::Text, layer, [&](host_element_record& element, host_element_memo& memo) {
        element.text.position = position;
        // Two settings of the host's text record that the drawing sets to 1.
        element.text.setting_byte = 1;
        element.text.setting_word = 1;
        memo_handle_set(memo.text, allocate_entries<char>(size));
        if (memo.text == nullptr) return false;
        std::memcpy(*memo.text, text.data(), text.size());
        (*memo.text)[text.size()] = '\0';
        return true;
    });
}
