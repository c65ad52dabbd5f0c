#include "generation/drawing_2d.hpp"

#include "support/code_page_text.hpp"
#include "support/command_report.hpp"
#include "support/errors.hpp"
#include "support/file_reading.hpp"
#include "generation/elements_2d.hpp"
#include "generation/layer_lookup.hpp"
#include "support/host_calls.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <limits>
#include <numbers>
#include <optional>
#include <new>
#include <string_view>
#include <utility>
#include <unordered_map>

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

// A circle or arc that a block reference stretches, or whose plane is tilted
// against the plan, is placed as a polyline with no point more than this off
// the true ellipse (1 mm in the project's metres).
constexpr double ellipse_tolerance = 1e-3;
constexpr std::size_t fewest_curve_segments = 8;
// Holds the tolerance up to curves of about 50 km across; beyond that the
// polyline keeps this many segments and strays further.
constexpr std::size_t most_curve_segments = 16384;

// POLYLINE flags of a polyline whose vertices stand in space rather than in
// the polyline's plane: a 3D polyline, a polygon mesh, a polyface mesh.
constexpr std::int32_t spatial_polyline_flags = 8 | 16 | 64;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Segments of the polyline that follows a circle of `radius` over
// `span_degrees` under `placement`. Between two points of the curve a
// parameter step h apart, the chord lies within h^2/8 x the largest second
// derivative of the curve, which is at most the radius times the Frobenius
// norm of the plan part; the step keeps that within the tolerance.
std::size_t curve_segments(const placement_2d& p, double radius, double span_degrees)
{
    const double stretch = std::fabs(radius) * std::sqrt(p.xx * p.xx + p.xy * p.xy + p.yx * p.yx + p.yy * p.yy);
    const double step = std::sqrt(8.0 * ellipse_tolerance / stretch);
    const double needed = std::ceil(radians(std::fabs(span_degrees)) / step);
    if (!(needed < static_cast<double>(most_curve_segments))) return most_curve_segments;   // also NaN
    return std::max(fewest_curve_segments, static_cast<std::size_t>(needed));
}

// A radius that makes a circle: the host refuses any other, and so it is
// handed over as it stands under every placement.
bool usable_radius(double radius) { return radius > 0.0 && std::isfinite(radius); }

template <class Planar>
vec3 normal_of(const Planar& entity)
{
    return {entity.extrusionX, entity.extrusionY, entity.extrusionZ};
}

// Counts of entities an expansion would visit, held at the largest count
// rather than wrapping.
std::uint64_t add_counts(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
std::uint64_t multiply_counts(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max()
                                                                       : a * b;
}

// The grid of copies of a block reference: columns (group 70, spaced by 44)
// by rows (71, spaced by 45). A count below 2 or a spacing of 0 gives one
// copy in that direction: copies in one place would only repeat each other.
struct reference_grid {
    std::uint64_t columns = 1;
    std::uint64_t rows = 1;
    std::uint64_t copies() const noexcept { return columns * rows; }
};

reference_grid grid_of(const SimpleDxf::Insert& reference)
{
    const auto count = [](std::int32_t read, double spacing) {
        return read > 1 && spacing != 0.0 ? static_cast<std::uint64_t>(read) : std::uint64_t{1};
    };
    return {count(reference.columnCount, reference.columnSpacing), count(reference.rowCount, reference.rowSpacing)};
}

// The map of copy `copy` of a block reference (row by row, as the grid is
// laid out), whose block is bound.
placement_2d copy_placement(const SimpleDxf::Insert& reference, std::uint64_t copy)
{
    const SimpleDxf::Block& block = *reference.block;
    const reference_grid grid = grid_of(reference);
    const std::uint64_t column = copy % grid.columns;
    const std::uint64_t row = copy / grid.columns;
    const API_Coord offset{column == 0 ? 0.0 : static_cast<double>(column) * reference.columnSpacing,
                           row == 0 ? 0.0 : static_cast<double>(row) * reference.rowSpacing};
    return insert_placement({block.baseX, block.baseY, block.baseZ},
                            {reference.scaleX, reference.scaleY, reference.scaleZ}, reference.rotation,
                            {reference.x, reference.y, reference.z}, normal_of(reference), offset);
}

// Whether the drawing is written in UTF-8, as drawings of version AC1021 and
// later are; older ones are 8-bit text as they stand.
bool written_in_utf8(const SimpleDxf::Reader& reader)
{
    if (!reader.header || !reader.header->version) return false;
    const std::string_view version = *reader.header->version;
    if (!version.starts_with("AC")) return false;
    int number = 0;
    const char* const end = version.data() + version.size();
    const auto [stop, error] = std::from_chars(version.data() + 2, end, number);
    return error == std::errc() && stop == end && number >= 1021;
}

// A line from `from` to `to` under `placement`, unless it is shorter than the
// shortest line on both axes; answers whether the host made it.
bool place_line_unless_degenerate(host_attribute_index layer, const placement_2d& placement, const vec3& from,
                                  const vec3& to)
{
    const API_Coord length = placement.apply_linear(to.x - from.x, to.y - from.y, to.z - from.z);
    if (std::fabs(length.x) < shortest_line && std::fabs(length.y) < shortest_line) return false;
    return place_2d_line(layer, placement.apply(from.x, from.y, from.z), placement.apply(to.x, to.y, to.z));
}

// Start and end of an arc, degrees counter-clockwise.
struct arc_angles {
    double start = 0.0;
    double end = 0.0;
};

std::string count_text(std::uint64_t count)
{
    char digits[24] = {};
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), count);
    return std::string(std::begin(digits), error == std::errc() ? end : std::begin(digits));
}

// One walk over the entities of a drawing: places them, expands block
// references, takes what that costs from the budget (none: no limit), and
// counts the elements made and the entities the budget could not pay for.
class drawing_walk {
public:
    drawing_walk(host_attribute_index layer, element_budget* budget, bool utf8) noexcept
        : layer_(layer), budget_(budget), utf8_(utf8)
    {
    }

    // An entity of the drawing itself (or of nothing around it) under
    // `placement`: the answer of place_2d_entity.
    std::int32_t place(const SimpleDxf::Entity& entity, const placement_2d& placement)
    {
        if (entity.type == insert)
            return place_block_reference(static_cast<const SimpleDxf::Insert&>(entity), placement);
        const std::optional<std::int32_t> answer = place_single_entity(entity, placement, false);
        if (answer) return *answer;
        left_out_ = add_counts(left_out_, 1);
        return 0;
    }

    void report_cut() const
    {
        if (left_out_ == 0) return;
        report_text(drawing_cut_format, count_text(placed_).c_str(), count_text(left_out_).c_str());
    }

private:
    struct open_block {
        const SimpleDxf::Insert* reference;
        const SimpleDxf::EntityList* entities;
        std::size_t next;
        std::uint64_t copy;       // of the reference's grid
        placement_2d placement;   // of this copy
        std::int32_t sum;
    };
    using open_blocks = QZ::HostVector<open_block>;

    std::int32_t place_block_reference(const SimpleDxf::Insert& reference, const placement_2d& placement);
    // Ends an expansion that the budget cannot pay for: counts what its open
    // blocks would still have placed, from entity `from` of the innermost one
    // on, and answers the sum of what they placed.
    std::int32_t cut_expansion(const open_blocks& open, std::size_t from);
    // An entity other than a block reference; none when the budget could not
    // pay for it (nothing is placed then). `in_block`: inside an expansion,
    // where every entity is paid for.
    std::optional<std::int32_t> place_single_entity(const SimpleDxf::Entity& entity, const placement_2d& placement,
                                                    bool in_block);
    std::optional<std::int32_t> place_polyline(const SimpleDxf::Polyline& entity, const placement_2d& placement,
                                               bool in_block, std::string_view layer_name);
    std::optional<std::int32_t> place_round(const placement_2d& placement, const vec3& centre, double radius,
                                            std::optional<arc_angles> angles, bool in_block,
                                            std::string_view layer_name);
    // The layer of an entity's layer name, looked up (and made) once the
    // entity is paid for: an entity left out makes no layer.
    host_attribute_index layer_for(std::string_view layer_name);

    // Takes `points` from the budget; false, and the budget spent from then
    // on, when it holds fewer. `charged` false: free.
    bool pay(std::size_t points, bool charged = true);
    // The answer of an entity that gives nothing, paid for as a visit.
    std::optional<std::int32_t> nothing(bool in_block)
    {
        return pay(1, in_block) ? std::optional<std::int32_t>(0) : std::nullopt;
    }
    // The entities that placing `entity` visits (inside blocks: for a block
    // reference every copy of its block's expansion).
    std::uint64_t weight(const SimpleDxf::Entity& entity);
    std::uint64_t expanded_entities(const SimpleDxf::Block& block);
    void count(bool made) { placed_ += made ? 1 : 0; }
    // A name or text of the drawing as the host takes it.
    std::string_view host_text(std::string_view raw, QZ::HostString& scratch) const;

    host_attribute_index layer_;
    element_budget* budget_;
    bool utf8_;
    bool spent_ = false;
    std::uint64_t placed_ = 0;
    std::uint64_t left_out_ = 0;
    std::unordered_map<const SimpleDxf::Block*, std::uint64_t, std::hash<const SimpleDxf::Block*>, std::equal_to<>,
                       QZ::HostAllocator<std::pair<const SimpleDxf::Block* const, std::uint64_t>>>
        expanded_;
    QZ::HostString name_;
    QZ::HostString text_;
};

bool drawing_walk::pay(std::size_t points, bool charged)
{
    if (!charged || budget_ == nullptr) return true;
    if (spent_ || budget_->left < points) {
        spent_ = true;
        return false;
    }
    budget_->left -= points;
    return true;
}

std::string_view drawing_walk::host_text(std::string_view raw, QZ::HostString& scratch) const
{
    if (!utf8_ || is_ascii(raw)) return raw;
    host_text_from_utf8(raw, scratch);
    return scratch;
}

host_attribute_index drawing_walk::layer_for(std::string_view layer_name)
{
    return layer_name.empty() ? layer_ : get_or_create_layer(host_text(layer_name, name_));
}

std::uint64_t drawing_walk::weight(const SimpleDxf::Entity& entity)
{
    if (entity.type != insert) return 1;
    const auto& reference = static_cast<const SimpleDxf::Insert&>(entity);
    if (reference.block == nullptr) return 0;
    return multiply_counts(grid_of(reference).copies(), expanded_entities(*reference.block));
}

// Counted once per block and kept; blocks nest without cycles (the reader
// refuses those), and the walk keeps its own stack so that deep nesting
// cannot exhaust the call stack.
std::uint64_t drawing_walk::expanded_entities(const SimpleDxf::Block& root)
{
    if (const auto found = expanded_.find(&root); found != expanded_.end()) return found->second;
    struct pending {
        const SimpleDxf::Block* block;
        std::size_t next;
        std::uint64_t sum;
    };
    QZ::HostVector<pending> stack{{&root, 0, 0}};
    for (;;) {
        pending& top = stack.back();
        if (top.next == top.block->entities.size()) {
            const std::uint64_t sum = top.sum;
            expanded_.emplace(top.block, sum);
            stack.pop_back();
            if (stack.empty()) return sum;
            pending& parent = stack.back();
            const SimpleDxf::Entity& reference = *parent.block->entities[parent.next - 1];
            parent.sum = add_counts(parent.sum, multiply_counts(grid_of(static_cast<const SimpleDxf::Insert&>(reference)).copies(), sum));
            continue;
        }
        const SimpleDxf::Entity& entity = *top.block->entities[top.next++];
        const SimpleDxf::Block* const inner =
            entity.type == insert ? static_cast<const SimpleDxf::Insert&>(entity).block : nullptr;
        if (inner == nullptr || expanded_.contains(inner)) {
            top.sum = add_counts(top.sum, weight(entity));
            continue;
        }
        stack.push_back({inner, 0, 0});
    }
}

std::int32_t drawing_walk::cut_expansion(const open_blocks& open, std::size_t from)
{
    std::int32_t sum = 0;
    for (std::size_t level = open.size(); level-- > 0;) {
        const open_block& block = open[level];
        const std::size_t first = level + 1 == open.size() ? from : block.next;
        for (std::size_t i = first; i < block.entities->size(); ++i)
            left_out_ = add_counts(left_out_, weight(*(*block.entities)[i]));
        const std::uint64_t later_copies = grid_of(*block.reference).copies() - block.copy - 1;
        left_out_ = add_counts(left_out_, multiply_counts(later_copies, expanded_entities(*block.reference->block)));
        sum += block.sum;
    }
    return sum;
}

// Expands a block reference and, within it, every nested one, each copy of
// each block under the placement of all references around it. The walk keeps
// its own stack of open blocks rather than recursing, so that a drawing of
// deeply nested blocks cannot exhaust the call stack.
std::int32_t drawing_walk::place_block_reference(const SimpleDxf::Insert& reference, const placement_2d& placement)
{
    if (reference.block == nullptr) throw drawing_2d_failure("No block in insert command");
    if (spent_) {
        left_out_ = add_counts(left_out_, weight(reference));
        return 0;
    }
    open_blocks open;
    const auto enter = [&open](const SimpleDxf::Insert& inner, const placement_2d& around) {
        if (inner.block == nullptr) throw drawing_2d_failure("No block in insert command");
        open.push_back({&inner, &inner.block->entities, 0, 0, around.after(copy_placement(inner, 0)), 0});
    };

    enter(reference, placement);
    for (;;) {
        open_block& block = open.back();
        if (block.next == block.entities->size()) {
            if (block.copy + 1 < grid_of(*block.reference).copies()) {
                // The next copy of a grid is paid for as a nested reference is.
                if (!pay(1)) return cut_expansion(open, block.next);
                ++block.copy;
                block.next = 0;
                // Around a copy is the placement of the block that holds its
                // reference, or the walk's own.
                const placement_2d& around = open.size() > 1 ? open[open.size() - 2].placement : placement;
                block.placement = around.after(copy_placement(*block.reference, block.copy));
                continue;
            }
            const std::int32_t sum = block.sum;
            open.pop_back();
            if (open.empty()) return sum;
            open.back().sum += sum;
            continue;
        }
        const SimpleDxf::Entity& entity = *(*block.entities)[block.next++];
        if (entity.type == insert) {
            if (!pay(1)) return cut_expansion(open, block.next - 1);
            // Copied first: entering may move the stack.
            const placement_2d around = block.placement;
            enter(static_cast<const SimpleDxf::Insert&>(entity), around);
            continue;
        }
        const std::optional<std::int32_t> answer = place_single_entity(entity, block.placement, true);
        if (!answer) return cut_expansion(open, block.next - 1);
        // An invalid item abandons this block and every block around it.
        if (*answer < 0) return -1;
        block.sum += *answer;
    }
}

std::optional<std::int32_t> drawing_walk::place_polyline(const SimpleDxf::Polyline& entity,
                                                         const placement_2d& placement, bool in_block,
                                                         std::string_view layer_name)
{
    if (entity.mCount > 0) throw drawing_2d_failure("MVertices in 2D object.");
    const SimpleDxf::VertexList& vertices = entity.vertices;
    if (vertices.empty()) {
        if (!pay(1, in_block)) return std::nullopt;
        layer_for(layer_name);
        return 0;
    }
    // An LWPOLYLINE and a 2D POLYLINE lie in their plane at its elevation;
    // the vertices of the others stand in space.
    const bool planar = entity.kind == 2 || (entity.flags & spatial_polyline_flags) == 0;
    const std::optional<double> height =
        planar ? std::optional<double>(entity.kind == 2 ? entity.elevation : entity.z) : std::nullopt;
    const placement_2d own = planar ? in_plane(placement, normal_of(entity)) : placement;
    // Two vertices make a line, closed flag or not.
    if (vertices.size() == 2) {
        if (!pay(2, in_block)) return std::nullopt;
        const SimpleDxf::Vertex& a = vertices[0];
        const SimpleDxf::Vertex& b = vertices[1];
        count(place_line_unless_degenerate(layer_for(layer_name), own, {a.x, a.y, height.value_or(a.z)},
                                           {b.x, b.y, height.value_or(b.z)}));
        return 1;
    }
    const bool closed = vertices.size() > 2 && (entity.flags & 1) != 0;
    if (!pay(vertices.size() + (closed ? 1 : 0), in_block)) return std::nullopt;
    count(place_2d_polyline(layer_for(layer_name), own, entity.flags, vertices, height));
    return 1;
}

// A circle (no angles) or an arc (start and end degrees) in the plane of
// `placement`.
std::optional<std::int32_t> drawing_walk::place_round(const placement_2d& placement, const vec3& centre,
                                                      double radius, std::optional<arc_angles> angles, bool in_block,
                                                      std::string_view layer_name)
{
    const std::optional<similarity_2d> similar = similarity_of(placement);
    if (similar || !usable_radius(radius)) {
        if (!pay(1, in_block)) return std::nullopt;
        const API_Coord at = placement.apply(centre.x, centre.y, centre.z);
        const double placed_radius = similar && usable_radius(radius) ? radius * similar->scale : radius;
        const host_attribute_index layer = layer_for(layer_name);
        if (!angles) {
            count(place_2d_circle(layer, at, placed_radius));
        } else if (!similar) {
            count(place_2d_arc(layer, at, placed_radius, angles->start, angles->end));
        } else if (similar->mirrored) {
            // Angles turn with the placement; a mirror reverses the arc's
            // sense, so its ends swap.
            count(place_2d_arc(layer, at, placed_radius, similar->degrees - angles->end,
                               similar->degrees - angles->start));
        } else {
            count(place_2d_arc(layer, at, placed_radius, angles->start + similar->degrees,
                               angles->end + similar->degrees));
        }
        return 1;
    }
    // An ellipse in the plan: a polyline, whose every point is paid for
    // wherever it stands. Counter-clockwise from the start to the end angle,
    // a full turn at most.
    double start = 0.0;
    double span = 360.0;
    if (angles) {
        start = angles->start;
        span = std::fmod(angles->end - angles->start, 360.0);
        if (span <= 0.0) span += 360.0;
    }
    const std::size_t segments = curve_segments(placement, radius, span);
    if (!pay(segments + 1)) return std::nullopt;
    count(place_2d_curve(layer_for(layer_name), placement, centre, radius, start, span, segments, !angles));
    return 1;
}

std::optional<std::int32_t> drawing_walk::place_single_entity(const SimpleDxf::Entity& entity,
                                                              const placement_2d& placement, bool in_block)
{
    if (entity.type == vertex) return nothing(in_block);
    const std::string_view layer_name = entity.layerName ? std::string_view(*entity.layerName) : std::string_view();
    if (layer_name == "DEFAULT") return nothing(in_block);

    switch (entity.type) {
    case polyline:
        return place_polyline(static_cast<const SimpleDxf::Polyline&>(entity), placement, in_block, layer_name);
    case line: {
        const auto& l = static_cast<const SimpleDxf::Line&>(entity);
        if (!pay(2, in_block)) return std::nullopt;
        count(place_line_unless_degenerate(layer_for(layer_name), placement, {l.x1, l.y1, l.z1},
                                           {l.x2, l.y2, l.z2}));
        return 1;
    }
    case circle: {
        const auto& c = static_cast<const SimpleDxf::Circle&>(entity);
        return place_round(in_plane(placement, normal_of(c)), {c.x, c.y, c.z}, c.radius, std::nullopt, in_block,
                           layer_name);
    }
    case arc: {
        const auto& a = static_cast<const SimpleDxf::Arc&>(entity);
        return place_round(in_plane(placement, normal_of(a)), {a.x, a.y, a.z}, a.radius,
                           arc_angles{a.startAngle, a.endAngle}, in_block, layer_name);
    }
    case point:
        if (!pay(1, in_block)) return std::nullopt;
        layer_for(layer_name);
        return 1;
    case text: {
        // A TEXT without its content (no group 1) gives nothing to show.
        const auto& t = static_cast<const SimpleDxf::Text&>(entity);
        if (!pay(1, in_block)) return std::nullopt;
        const host_attribute_index layer = layer_for(layer_name);
        if (t.text)
            count(place_2d_text(layer, in_plane(placement, normal_of(t)).apply(t.x, t.y, t.z),
                                host_text(*t.text, text_)));
        return 1;
    }
    default:
        report_message("invalid 2D item");
        return -1;
    }
}

} // namespace

std::int32_t place_2d_entity(const SimpleDxf::Entity& entity, host_attribute_index layer,
                             const placement_2d& placement)
{
    drawing_walk walk(layer, nullptr, false);
    return walk.place(entity, placement);
}

element_budget element_budget_for(std::size_t file_bytes)
{
    constexpr std::size_t most = 1'000'000;
    constexpr std::size_t per_byte = 64;
    return {file_bytes < most / per_byte ? file_bytes * per_byte : most};
}

namespace {

host_error place_entities(const SimpleDxf::Reader& reader, host_attribute_index layer, element_budget* budget)
{
    drawing_walk walk(layer, budget, written_in_utf8(reader));
    const placement_2d identity{};
    try {
        for (const SimpleDxf::EntityPtr& entity : reader.entities) walk.place(*entity, identity);
    } catch (const drawing_2d_failure& failure) {
        report_message(failure.text());
    }
    walk.report_cut();
    return NoError;
}

} // namespace

host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer, element_budget& budget)
{
    return place_entities(reader, layer, &budget);
}

host_error place_2d_entities(const SimpleDxf::Reader& reader, host_attribute_index layer)
{
    return place_entities(reader, layer, nullptr);
}

void place_2d_drawing(QF::Location dxf_file, host_attribute_index layer)
{
    try {
        byte_vector bytes;
        if (!chosen_file_present(dxf_file, "2D drawing") || read_file_bytes(bytes, dxf_file) != NoError) return;
        const QZ::HostPtr<SimpleDxf::Reader> reader = QZ::make_host<SimpleDxf::Reader>();
        if (!reader) throw std::bad_alloc();
        element_budget budget = element_budget_for(bytes.size());
        // The bytes go to the reader, which frees them once it has read them.
        const bool read = reader->read(std::move(bytes));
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
