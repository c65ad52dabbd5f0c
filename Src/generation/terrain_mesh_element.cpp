// The terrain's host mesh element: the record, the memo's handles, the
// outline turned counter-clockwise and pushed 0.01 outwards, and the pieces
// when the host finds the outline irregular.
//
// Ownership: the memo owns the handles put into it (host_element_memo_dispose
// kills them all); a piece's handles stay with the piece until 'DRPL'; the
// handles made for a piece's element are killed after its creation.
#include "generation/terrain_mesh_builder.hpp"

#include "support/element_memo.hpp"
#include "support/errors.hpp"
#include "support/handle_owner.hpp"
#include "support/host_calls.hpp"
#include "support/storey_level.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace {

// The host's out-of-memory answer of the element calls.
constexpr host_error memory_full_result = -108;
constexpr double skirt_depth = 15.7;
// Outward push of the outline: the unit normal divided by this.
constexpr double push_divisor = 100.0;

template <class T>
T* entries(QWHandle handle) noexcept
{
    return reinterpret_cast<T*>(*handle);
}

template <class T>
std::size_t entry_count(QWHandle handle)
{
    return handle == nullptr ? 0 : static_cast<std::size_t>(QWGetHandleSize(handle)) / sizeof(T);
}

// The pieces of 'REPO': every piece is disposed, then the handle killed.
class pieces_owner {
public:
    pieces_owner(QWHandle pieces, std::int32_t count) noexcept : pieces_(pieces)
    {
        // Only the pieces that the handle really holds are read.
        const std::size_t held = entry_count<API_RegularizedPoly>(pieces);
        count_ = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), held);
    }
    ~pieces_owner() { release(); }
    pieces_owner(const pieces_owner&) = delete;
    pieces_owner& operator=(const pieces_owner&) = delete;

    std::size_t size() const noexcept { return count_; }
    API_RegularizedPoly& operator[](std::size_t i) noexcept { return entries<API_RegularizedPoly>(pieces_)[i]; }

    void release() noexcept
    {
        if (pieces_ == nullptr) return;
        for (std::size_t i = 0; i < count_; ++i) host_geometry_dispose_polygon(&(*this)[i]);
        QWKillHandle(pieces_);
        pieces_ = nullptr;
        count_ = 0;
    }

private:
    QWHandle pieces_;
    std::size_t count_ = 0;
};

// Puts a new cleared handle of `bytes` into a memo slot, killing one that the
// host's defaults left there. False when memory is short.
bool allocate_into(QWHandle& slot, std::int64_t bytes)
{
    memo_handle_set(slot, QWAllocateHandle(bytes, QW_ClearHandle, 0));
    return slot != nullptr;
}

host_mesh_level_coord level_coord(const vec3& p, std::size_t number)
{
    host_mesh_level_coord coord{};
    coord.x = p.x;
    coord.y = p.y;
    coord.z = p.z;
    coord.number = static_cast<std::int32_t>(number);
    return coord;
}

// Writes the level lines (two coordinates each) and the level points (one
// each) into handles of p + 2q coordinates and p + q ends. The element takes
// the lines first; a piece takes the points first.
void write_level_data(QWHandle coords_handle, QWHandle ends_handle, std::span<const vec3> points,
                      std::span<const level_line> lines, bool points_first)
{
    host_mesh_level_coord* coords = entries<host_mesh_level_coord>(coords_handle);
    std::int32_t* ends = entries<std::int32_t>(ends_handle);
    const std::size_t p = points.size(), q = lines.size();
    const std::size_t first_line_coord = points_first ? p : 0;
    const std::size_t first_line_end = points_first ? p : 0;
    const std::size_t first_point_coord = points_first ? 0 : 2 * q;
    const std::size_t first_point_end = points_first ? 0 : q;
    for (std::size_t j = 0; j < q; ++j) {
        const std::size_t entry = first_line_coord + 2 * j;
        coords[entry] = level_coord(lines[j].start, entry + 1);
        coords[entry + 1] = level_coord(lines[j].end, entry + 2);
        ends[first_line_end + j] = static_cast<std::int32_t>(entry + 2);
    }
    for (std::size_t i = 0; i < p; ++i) {
        const std::size_t entry = first_point_coord + i;
        coords[entry] = level_coord(points[i], entry + 1);
        ends[first_point_end + i] = static_cast<std::int32_t>(entry + 1);
    }
}

// Points 1..n of the coordinates and z values run counter-clockwise after
// this; an outline of area 0 keeps its order. The area sum has no closing
// term from point n back to point 1.
void make_counter_clockwise(API_Coord* coords, double* z, std::size_t n)
{
    double area = 0.0;
    for (std::size_t k = 1; k < n; ++k) area += (coords[k].x * coords[k + 1].y - coords[k + 1].x * coords[k].y) * 0.5;
    if (area >= 0.0) return;
    std::reverse(coords + 1, coords + n + 1);
    std::reverse(z + 1, z + n + 1);
}

// Moves both ends of every segment by its right-hand unit normal / 100, from
// the coordinates as moved so far; the first and the last segment also move
// the far end of the outline, so that a closed outline stays closed. A
// segment of zero length has no normal and moves nothing.
void push_outwards(API_Coord* coords, std::size_t n)
{
    for (std::size_t k = 1; k < n; ++k) {
        const double dx = coords[k + 1].x - coords[k].x;
        const double dy = coords[k + 1].y - coords[k].y;
        const double len = std::sqrt(dx * dx + dy * dy);
        if (!(len > 0.0) || !std::isfinite(len)) continue;
        const double ox = dy / len / push_divisor;
        const double oy = -dx / len / push_divisor;
        const auto move = [&](std::size_t i) {
            coords[i].x += ox;
            coords[i].y += oy;
        };
        move(k);
        move(k + 1);
        if (k == 1) move(n);
        if (k == n - 1) move(1);
    }
}

struct level_data {
    std::span<const vec3> points;
    std::span<const level_line> lines;
};

struct piece_result {
    host_error result = NoError;        // what the piece answers
    host_error create_error = NoError;  // the element creation's answer, when it was called
    bool created_called = false;
};

// Creates the element of one piece: the piece's outline with the heights of
// the outline vertices it comes from (0 for a vertex the host made), and all
// level lines and points.
piece_result create_piece(host_element_record& element, const API_RegularizedPoly& piece, std::size_t index,
                          const double* outline_z, std::size_t n, const level_data& level)
{
    piece_result outcome;
    const std::int64_t coord_count = std::max<std::int64_t>(0, QWGetHandleSize(piece.coords) / 16 - 1);
    element.mesh.coordinate_count = static_cast<std::int32_t>(coord_count);
    element.mesh.contour_count =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, QWGetHandleSize(piece.contour_ends) / 4 - 1));
    element.mesh.arc_count = static_cast<std::int32_t>(QWGetHandleSize(piece.arcs) / 16);

    const handle_owner z(QWAllocateHandle((coord_count + 1) * std::int64_t(sizeof(double)), QW_ClearHandle, 0));
    if (z.get() == nullptr) {
        report_api_error("Not enough memory to create mesh vertex data", APIERR_MEMFULL);
        outcome.result = memory_full_result;
        return outcome;
    }
    const std::size_t numbered = entry_count<std::int32_t>(piece.vertex_numbers);
    double* piece_z = entries<double>(z.get());
    for (std::size_t k = 1; k <= static_cast<std::size_t>(coord_count); ++k) {
        const std::int32_t m = k < numbered ? entries<std::int32_t>(piece.vertex_numbers)[k] : 0;
        piece_z[k] = m >= 1 && static_cast<std::size_t>(m) <= n ? outline_z[m] : 0.0;
    }

    const std::size_t p = level.points.size(), q = level.lines.size();
    const handle_owner level_coords(
        QWAllocateHandle(std::int64_t(p + 2 * q) * std::int64_t(sizeof(host_mesh_level_coord)), QW_ClearHandle, 0));
    const handle_owner level_ends(QWAllocateHandle(std::int64_t(p + q) * 4, QW_ClearHandle, 0));
    if (level_coords.get() == nullptr || level_ends.get() == nullptr) {
        report_api_error("Not enough memory to create mesh polygon data", APIERR_MEMFULL);
        outcome.result = memory_full_result;
        return outcome;
    }
    write_level_data(level_coords.get(), level_ends.get(), level.points, level.lines, true);

    host_element_memo memo{};
    memo.coords = piece.coords;
    memo.contour_ends = piece.contour_ends;
    memo.arcs = piece.arcs;
    memo.vertex_numbers = piece.vertex_numbers;
    memo.mesh_z = z.get();
    memo.level_coords = level_coords.get();
    memo.level_ends = level_ends.get();
    outcome.created_called = true;
    outcome.create_error = QLAPI_Element_Create(&element, &memo);
    outcome.result = outcome.create_error;
    if (outcome.create_error != NoError && !(outcome.create_error == APIERR_IRREGULARPOLY && index > 0))
        report_api_error("QLAPI_Element_Create (mesh) pieces", outcome.create_error);
    return outcome;
}

// The host split the outline: one element per piece, in order, until one fails.
host_error create_pieces(host_element_record& element, const host_element_memo& memo, std::size_t n,
                         const level_data& level)
{
    API_RegularizedPoly polygon{};
    polygon.coords = memo.coords;
    polygon.contour_ends = memo.contour_ends;
    polygon.arcs = memo.arcs;
    polygon.vertex_numbers = memo.vertex_numbers;
    polygon.allow_reorder = 1;
    std::int32_t count = 0;
    QWHandle handle = nullptr;
    const host_error error = host_geometry_regularize_polygon(&polygon, &count, &handle);
    if (error != NoError) return error;

    pieces_owner pieces(handle, count);
    const double* outline_z = entries<double>(memo.mesh_z);
    host_error result = NoError;
    host_error last_create = NoError;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const piece_result outcome = create_piece(element, pieces[i], i, outline_z, n, level);
        if (outcome.created_called) last_create = outcome.create_error;
        result = outcome.result;
        if (result != NoError) break;
    }
    pieces.release();
    if (last_create != NoError) report_api_error("QLAPI_Element_Create (mesh)", last_create);
    return result;
}

} // namespace

host_error terrain_mesh_builder::create_mesh(QZ::HostVector<vec3> outline, QZ::HostVector<vec3> level_points,
                                             QZ::HostVector<level_line> level_lines, const terrain_job& job,
                                             double base_level) const
{
    const std::size_t n = outline.size(), p = level_points.size(), q = level_lines.size();
    if (n < 3) {
        host_report_write(1, "Not enough points");
        return APIERR_BADPARS;
    }

    host_element_record element{};
    host_element_type_set(&element, host_element_type::Mesh);
    element_memo_owner owner;
    host_element_memo& memo = owner.memo;
    if (const host_error error = host_element_defaults_get(&element, &memo); error != NoError) return error;

    const double storey_level = current_storey_level();

    host_mesh_record& mesh = element.mesh;
    element.header.layer = host_attribute_index_make(job.layer);
    mesh.contour_pen = job.contour_pen;
    mesh.level_pen = job.contour_pen;
    mesh.side_pen = job.contour_pen;
    mesh.side_switch = 1;
    mesh.bottom_pen = job.contour_pen;
    mesh.surface_material = job.material;
    mesh.settings[0] = 1;
    mesh.settings[1] = 1;
    mesh.reserved16 = 0;
    mesh.level = base_level - storey_level;
    mesh.fill_pen = job.fill_pen;
    mesh.background_pen = job.background_pen;
    mesh.fill = host_attribute_index_make(job.fill);
    // Counts beyond the record's 32-bit fields cannot be handed over; such an
    // outline fails as memory that cannot be had.
    constexpr std::size_t max_count = std::numeric_limits<std::int32_t>::max() / 4;
    const bool fits = n < max_count && p < max_count && q < max_count;
    mesh.coordinate_count = static_cast<std::int32_t>(n);
    mesh.contour_count = 1;
    mesh.arc_count = 0;
    mesh.level_coordinate_count = static_cast<std::int32_t>(p + 2 * q);
    mesh.level_line_count = static_cast<std::int32_t>(p + q);
    mesh.skirt_depth = skirt_depth;

    const auto n_entries = std::int64_t(n) + 1;
    if (!fits || !allocate_into(memo.coords, n_entries * std::int64_t(sizeof(API_Coord))) ||
        !allocate_into(memo.contour_ends, 2 * 4) || !allocate_into(memo.arcs, 0) ||
        !allocate_into(memo.level_coords, std::int64_t(p + 2 * q) * std::int64_t(sizeof(host_mesh_level_coord))) ||
        !allocate_into(memo.level_ends, std::int64_t(p + q) * 4)) {
        report_api_error("Not enough memory to create mesh polygon data", APIERR_MEMFULL);
        return memory_full_result;
    }
    if (!allocate_into(memo.mesh_z, n_entries * std::int64_t(sizeof(double)))) {
        report_api_error("Not enough memory to create mesh vertex data", APIERR_MEMFULL);
        return memory_full_result;
    }

    API_Coord* coords = entries<API_Coord>(memo.coords);
    double* z = entries<double>(memo.mesh_z);
    for (std::size_t i = 1; i <= n; ++i) {
        coords[i] = API_Coord{outline[i - 1].x, outline[i - 1].y};
        z[i] = outline[i - 1].z;
    }
    entries<std::int32_t>(memo.contour_ends)[1] = static_cast<std::int32_t>(n);
    make_counter_clockwise(coords, z, n);
    push_outwards(coords, n);
    write_level_data(memo.level_coords, memo.level_ends, level_points, level_lines, false);

    const host_error error = QLAPI_Element_Create(&element, &memo);
    if (error == APIERR_IRREGULARPOLY) return create_pieces(element, memo, n, level_data{level_points, level_lines});
    if (error != NoError) report_api_error("QLAPI_Element_Create (mesh)", error);
    return error;
}
