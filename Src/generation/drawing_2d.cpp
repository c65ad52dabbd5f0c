#include "generation/drawing_2d.hpp"

#include "errors.hpp"
#include "file_reading.hpp"
#include "generation/elements_2d.hpp"
#include "generation/layer_lookup.hpp"
#include "host_calls.hpp"

#include <cmath>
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

void place_line_unless_degenerate(host_attribute_index layer, const SimpleDxf::Xyz& offset, double x1, double y1,
                                  double x2, double y2)
{
    if (std::fabs(x2 - x1) < shortest_line && std::fabs(y2 - y1) < shortest_line) return;
    place_2d_line(layer, offset, x1, y1, x2, y2);
}

std::int32_t place_polyline_entity(const SimpleDxf::Polyline& entity, host_attribute_index layer,
                                   const SimpleDxf::Xyz& offset)
{
    if (entity.mCount > 0) throw drawing_2d_failure("MVertices in 2D object.");
    const SimpleDxf::VertexList& vertices = entity.vertices;
    if (vertices.empty()) return 0;
    // Two vertices make a line, closed flag or not.
    if (vertices.size() == 2)
        place_line_unless_degenerate(layer, offset, vertices[0].x, vertices[0].y, vertices[1].x, vertices[1].y);
    else
        place_2d_polyline(layer, offset, entity.kind, entity.flags, vertices);
    return 1;
}

// An entity other than a block reference.
std::int32_t place_single_entity(const SimpleDxf::Entity& entity, host_attribute_index layer,
                                 const SimpleDxf::Xyz& offset)
{
    if (entity.type == vertex) return 0;
    const std::string_view layerName = entity.layerName ? std::string_view(*entity.layerName) : std::string_view();
    if (layerName == "DEFAULT") return 0;
    const host_attribute_index target = layerName.empty() ? layer : get_or_create_layer(layerName);

    switch (entity.type) {
    case polyline:
        return place_polyline_entity(static_cast<const SimpleDxf::Polyline&>(entity), target, offset);
    case line: {
        const auto& l = static_cast<const SimpleDxf::Line&>(entity);
        place_line_unless_degenerate(target, offset, l.x1, l.y1, l.x2, l.y2);
        return 1;
    }
    case circle: {
        const auto& c = static_cast<const SimpleDxf::Circle&>(entity);
        place_2d_circle(target, offset, c.x, c.y, c.radius);
        return 1;
    }
    case arc: {
        const auto& a = static_cast<const SimpleDxf::Arc&>(entity);
        place_2d_arc(target, offset, a.x, a.y, a.radius, a.startAngle, a.endAngle);
        return 1;
    }
    case point:
        return 1;
    case text: {
        // A TEXT without its content (no group 1) gives nothing to show.
        const auto& t = static_cast<const SimpleDxf::Text&>(entity);
        if (t.text) place_2d_text(target, offset, t.x, t.y, t.text->c_str());
        return 1;
    }
    default:
        report_message("invalid 2D item");
        return -1;
    }
}

SimpleDxf::Xyz moved(const SimpleDxf::Xyz& offset, const SimpleDxf::Insert& reference)
{
    return {offset.x + reference.x, offset.y + reference.y, offset.z + reference.z};
}

// Expands a block reference and, within it, every nested one. The walk keeps
// its own stack of open blocks rather than recursing, so that a drawing of
// deeply nested blocks cannot exhaust the call stack.
std::int32_t place_block_reference(const SimpleDxf::Insert& reference, host_attribute_index layer,
                                   const SimpleDxf::Xyz& offset)
{
    struct open_block {
        const SimpleDxf::EntityList* entities;
        std::size_t next;
        SimpleDxf::Xyz offset;
        std::int32_t sum;
    };
    QZ::HostVector<open_block> open;
    const auto enter = [&open](const SimpleDxf::Insert& inner, const SimpleDxf::Xyz at) {
        if (inner.block == nullptr) throw drawing_2d_failure("No block in insert command");
        open.push_back({&inner.block->entities, 0, moved(at, inner), 0});
    };

    enter(reference, offset);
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
        if (entity.type == insert) {
            enter(static_cast<const SimpleDxf::Insert&>(entity), block.offset);
            continue;
        }
        const std::int32_t answer = place_single_entity(entity, layer, block.offset);
        // An invalid item abandons this block and every block around it.
        if (answer < 0) return -1;
        block.sum += answer;
    }
}

} // namespace

std::int32_t place_2d_entity(const SimpleDxf::Entity& entity, host_attribute_index layer,
                             const SimpleDxf::Xyz& offset)
{
    if (entity.type == insert)
        return place_block_reference(static_cast<const SimpleDxf::Insert&>(entity), layer, offset);
    return place_single_entity(entity, layer, offset);
}

host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer)
{
    const SimpleDxf::Xyz origin{};
    try {
        for (const SimpleDxf::EntityPtr& entity : reader.entities) place_2d_entity(*entity, layer, origin);
    } catch (const drawing_2d_failure& failure) {
        report_message(failure.text());
    }
    return NoError;
}

void place_2d_drawing(QF::Location dxf_file, host_attribute_index layer)
{
    try {
        byte_vector bytes;
        if (read_file_bytes(bytes, dxf_file) != NoError) return;
        const QZ::HostPtr<SimpleDxf::Reader> reader = QZ::make_host<SimpleDxf::Reader>();
        if (!reader) throw std::bad_alloc();
        if (!reader->read(bytes)) {
            report_message("The 2D drawing could not be read");
            return;
        }
        const QZ::UniString title("Placing QUORVIK elements", CC_UTF8);
        QLAPI_CallUndoableCommand(title, [&] { return place_2d_entities(*reader, layer); });
    } catch (const SimpleDxf::ReaderError& error) {
        report_text("The 2D drawing could not be read: %s", error.what());
    } catch (const std::bad_alloc&) {
        report_message("The 2D drawing could not be placed: out of memory");
    }
}
