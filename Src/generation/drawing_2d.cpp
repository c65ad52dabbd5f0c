#include "generation/drawing_2d.hpp"

#include "support/command_report.hpp"
#include "support/errors.hpp"
#include "support/file_reading.hpp"
#include "generation/elements_2d.hpp"
#include "generation/layer_lookup.hpp"
#include "support/host_calls.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <new>
#include <string_view>

namespace {

using SimpleDxf::EntityType::arc;
using SimpleDxf::EntityType::circle;
using SimpleDxf::EntityType::insert;
using SimpleDxf::EntityType::line;
using SimpleDxf::EntityType::point;
using SimpleDxf::EntityType::polyline;
using SimpleDxf::EntityType::text;
using SimpleDxf::EntityType::vertex;

// A line shorter than this on both axes is not drawn.
constexpr double shortest_line = 1e-5;

// A circle or arc that a block reference stretches is placed as a polyline
// with no point more than this off the true ellipse (1 mm in the project's
// metres).
constexpr double ellipse_tolerance = 1e-3;
constexpr std::size_t fewest_curve_segments = 8;
// Holds the tolerance up to curves of about 50 km across; beyond that the
// polyline keeps this many segments and strays further.
constexpr std::size_t most_curve_segments = 16384;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

void place_line_unless_degenerate(host_attribute_index layer, const placement_2d& placement, double x1, double y1,
                                  double x2, double y2)
{
    const API_Coord length = placement.apply_linear(x2 - x1, y2 - y1);
    if (std::fabs(length.x) < shortest_line && std::fabs(length.y) < shortest_line) return;
    place_2d_line(layer, placement.apply(x1, y1), placement.apply(x2, y2));
}

// Segments of the polyline that follows a circle of `radius` over
// `span_degrees` under `placement`. Between two points of the curve a
// parameter step h apart, the chord lies within h^2/8 x the largest second
// derivative of the curve, which is at most the radius times the Frobenius
// norm of the linear part; the step keeps that within the tolerance.
std::size_t curve_segments(const placement_2d& p, double radius, double span_degrees)
{
    const double stretch = std::fabs(radius) * std::sqrt(p.xx * p.xx + p.xy * p.xy + p.yx * p.yx + p.yy * p.yy);
    const double step = std::sqrt(8.0 * ellipse_tolerance / stretch);
    const double needed = std::ceil(radians(std::fabs(span_degrees)) / step);
    if (!(needed < static_cast<double>(most_curve_segments))) return most_curve_segments;   // also NaN
    return std::max(fewest_curve_segments, static_cast<std::size_t>(needed));
}

void place_circle(host_attribute_index layer, const placement_2d& placement, const SimpleDxf::Circle& c)
{
    if (const std::optional<similarity_2d> similar = similarity_of(placement)) {
        place_2d_circle(layer, placement.apply(c.x, c.y), c.radius * similar->scale);
        return;
    }
    place_2d_curve(layer, placement, c.x, c.y, c.radius, 0.0, 360.0, curve_segments(placement, c.radius, 360.0),
                   true);
}

void place_arc(host_attribute_index layer, const placement_2d& placement, const SimpleDxf::Arc& a)
{
    if (const std::optional<similarity_2d> similar = similarity_of(placement)) {
        const API_Coord centre = placement.apply(a.x, a.y);
        const double radius = a.radius * similar->scale;
        // Angles turn with the placement; a mirror reverses the arc's sense,
        // so its ends swap.
        if (similar->mirrored)
            place_2d_arc(layer, centre, radius, similar->degrees - a.endAngle, similar->degrees - a.startAngle);
        else
            place_2d_arc(layer, centre, radius, a.startAngle + similar->degrees, a.endAngle + similar->degrees);
        return;
    }
    // Counter-clockwise from the start to the end angle, a full turn at most.
    double span = std::fmod(a.endAngle - a.startAngle, 360.0);
    if (span <= 0.0) span += 360.0;
    place_2d_curve(layer, placement, a.x, a.y, a.radius, a.startAngle, span, curve_segments(placement, a.radius, span),
                   false);
}

std::int32_t place_polyline_entity(const SimpleDxf::Polyline& entity, host_attribute_index layer,
                                   const placement_2d& placement)
{
    if (entity.mCount > 0) throw drawing_2d_failure("MVertices in 2D object.");
    const SimpleDxf::VertexList& vertices = entity.vertices;
    if (vertices.empty()) return 0;
    // Two vertices make a line, closed flag or not.
    if (vertices.size() == 2)
        place_line_unless_degenerate(layer, placement, vertices[0].x, vertices[0].y, vertices[1].x, vertices[1].y);
    else
        place_2d_polyline(layer, placement, entity.flags, vertices);
    return 1;
}

// An entity other than a block reference.
std::int32_t place_single_entity(const SimpleDxf::Entity& entity, host_attribute_index layer,
                                 const placement_2d& placement)
{
    if (entity.type == vertex) return 0;
    const std::string_view layerName = entity.layerName ? std::string_view(*entity.layerName) : std::string_view();
    if (layerName == "DEFAULT") return 0;
    const host_attribute_index target = layerName.empty() ? layer : get_or_create_layer(layerName);

    switch (entity.type) {
    case polyline:
        return place_polyline_entity(static_cast<const SimpleDxf::Polyline&>(entity), target, placement);
    case line: {
        const auto& l = static_cast<const SimpleDxf::Line&>(entity);
        place_line_unless_degenerate(target, placement, l.x1, l.y1, l.x2, l.y2);
        return 1;
    }
    case circle:
        place_circle(target, placement, static_cast<const SimpleDxf::Circle&>(entity));
        return 1;
    case arc:
        place_arc(target, placement, static_cast<const SimpleDxf::Arc&>(entity));
        return 1;
    case point:
        return 1;
    case text: {
        // A TEXT without its content (no group 1) gives nothing to show.
        const auto& t = static_cast<const SimpleDxf::Text&>(entity);
        if (t.text) place_2d_text(target, placement.apply(t.x, t.y), t.text->c_str());
        return 1;
    }
    default:
        report_message("invalid 2D item");
        return -1;
    }
}

// Takes one entity (a nested block reference counts too) from the budget;
// without a budget there is no limit.
void spend(element_budget* budget)
{
    if (budget == nullptr) return;
    if (budget->left == 0) throw drawing_2d_failure(drawing_cut_text);
    --budget->left;
}

// Expands a block reference and, within it, every nested one, each block
// under the placement of all references around it. The walk keeps its own
// stack of open blocks rather than recursing, so that a drawing of deeply
// nested blocks cannot exhaust the call stack.
std::int32_t place_block_reference(const SimpleDxf::Insert& reference, host_attribute_index layer,
                                   const placement_2d& placement, element_budget* budget)
{
    struct open_block {
        const SimpleDxf::EntityList* entities;
        std::size_t next;
        placement_2d placement;
        std::int32_t sum;
    };
    QZ::HostVector<open_block> open;
    const auto enter = [&open](const SimpleDxf::Insert& inner, const placement_2d& around) {
        const SimpleDxf::Block* const block = inner.block;
        if (block == nullptr) throw drawing_2d_failure("No block in insert command");
        const placement_2d own = insert_placement(block->baseX, block->baseY, inner.scaleX, inner.scaleY,
                                                  inner.rotation, inner.x, inner.y);
        open.push_back({&block->entities, 0, around.after(own), 0});
    };

    enter(reference, placement);
    for (;;) {
        open_block& block = open.back();
        if (block.next == block.entities->size()) {
            const std::int32_t sum = block.sum;
            open.pop_back();
            if (open.empty()) return sum;
            open.back().sum += sum;
            continue;
        }
        const SimpleDxf::Entity& entity = *(*block.entities)[block.next++];
        spend(budget);
        if (entity.type == insert) {
            // Copied first: entering may move the stack.
            const placement_2d around = block.placement;
            enter(static_cast<const SimpleDxf::Insert&>(entity), around);
            continue;
        }
        const std::int32_t answer = place_single_entity(entity, layer, block.placement);
        // An invalid item abandons this block and every block around it.
        if (answer < 0) return -1;
        block.sum += answer;
    }
}

} // namespace

std::int32_t place_2d_entity(const SimpleDxf::Entity& entity, host_attribute_index layer,
                             const placement_2d& placement, element_budget* budget)
{
    if (entity.type == insert)
        return place_block_reference(static_cast<const SimpleDxf::Insert&>(entity), layer, placement, budget);
    spend(budget);
    return place_single_entity(entity, layer, placement);
}

element_budget element_budget_for(std::size_t file_bytes)
{
    constexpr std::size_t most = 1'000'000;
    constexpr std::size_t per_byte = 64;
    return {file_bytes < most / per_byte ? file_bytes * per_byte : most};
}

host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer, element_budget& budget)
{
    const placement_2d identity{};
    try {
        for (const SimpleDxf::EntityPtr& entity : reader.entities) place_2d_entity(*entity, layer, identity, &budget);
    } catch (const drawing_2d_failure& failure) {
        report_message(failure.text());
    }
    return NoError;
}

host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer)
{
    element_budget unlimited{static_cast<std::size_t>(-1)};
    return place_2d_entities(reader, layer, unlimited);
}

void place_2d_drawing(QF::Location dxf_file, host_attribute_index layer)
{
    try {
        byte_vector bytes;
        if (!chosen_file_present(dxf_file, "2D drawing") || read_file_bytes(bytes, dxf_file) != NoError) return;
        const QZ::HostPtr<SimpleDxf::Reader> reader = QZ::make_host<SimpleDxf::Reader>();
        if (!reader) throw std::bad_alloc();
        const bool read = reader->read(bytes);
        element_budget budget = element_budget_for(bytes.size());
        // The reader holds its own copy: the file's goes before the placing.
        bytes = byte_vector();
        if (!read) {
            report_message("The 2D drawing could not be read");
            return;
        }
        run_reported_command("Placing QUORVIK elements", [&] { return place_2d_entities(*reader, layer, budget); });
    } catch (const SimpleDxf::ReaderError& error) {
        report_text("The 2D drawing could not be read: %s", error.what());
    } catch (const std::bad_alloc&) {
        report_message("The 2D drawing could not be placed: out of memory");
    }
}
