// The geometry requests: 'REPO' splits a polygon into simple pieces (Clipper,
// through polygon_split.hpp), 'DRPL' releases one piece's handles.
#include "versioned_slots.hpp"

#include "polygon_split.hpp"
#include "record_access.hpp"

#include <algorithm>
#include <cmath>

namespace QUORVIK_SIM_VERSION_NS {
namespace {


// Releases the handles inside one piece but not the record itself, which lies in the caller's
// memory or in the list that regularize is building. That function also calls it for a piece whose
// filling stopped halfway, so some handles may be null here.
void dispose_piece(API_RegularizedPoly& piece)
{
    kill_handle(piece.coords);
    kill_handle(piece.contour_ends);
    kill_handle(piece.arcs);
    kill_handle(piece.vertex_numbers);
#if QUORVIK_HOST_VERSION == 26
    kill_handle(piece.edge_ids);
#endif
}

// One piece in the host's handle formats; false when memory runs out (what
// was made stays in the piece for dispose_piece).
bool fill_piece(const polygon_piece& source, API_RegularizedPoly& piece)
{
#if QUORVIK_HOST_VERSION >= 25
    piece.record_size = sizeof(API_RegularizedPoly);
#endif
    // The host's arrays start at index 1, hence one entry more than there is data: a piece of 5
    // points and one contour gets 6 coordinates, 6 vertex numbers and 2 contour ends.
    piece.coords = new_handle_of<API_Coord>(source.points.size() + 1);
    piece.contour_ends = new_handle_of<std::int32_t>(source.contour_ends.size() + 1);
    // An empty handle rather than null, because the check below takes null for a failed
    // allocation.
    piece.arcs = new_handle_of<host_polygon_arc>(0);
    piece.vertex_numbers = new_handle_of<std::int32_t>(source.points.size() + 1);
    if (piece.coords == nullptr || piece.contour_ends == nullptr || piece.arcs == nullptr ||
        piece.vertex_numbers == nullptr)
        return false;
    auto* coords = reinterpret_cast<API_Coord*>(*piece.coords);
    auto* numbers = reinterpret_cast<std::int32_t*>(*piece.vertex_numbers);
    for (std::size_t k = 0; k < source.points.size(); ++k) {
        coords[k + 1] = {source.points[k].x, source.points[k].y};
        numbers[k + 1] = source.vertex_numbers[k];
    }
    std::copy(source.contour_ends.begin(), source.contour_ends.end(),
              reinterpret_cast<std::int32_t*>(*piece.contour_ends) + 1);
    return true;
}

// Checks the polygon, splits it and hands the pieces over as one handle of records. Both outputs
// are cleared first and set again only when every piece is filled, so a failure past the null
// check leaves count 0 and a null handle.
host_error regularize(const API_RegularizedPoly* polygon, std::int32_t* count, QWHandle* pieces)
{
    if (polygon == nullptr || count == nullptr || pieces == nullptr) return APIERR_BADPARS;
    *count = 0;
    *pieces = nullptr;
    const handle_view<const API_Coord> coords = view_handle<const API_Coord>(polygon->coords);
    const handle_view<const std::int32_t> ends = view_handle<const std::int32_t>(polygon->contour_ends);
    // An empty coordinate array must stop here, since subspan(1) below needs an entry to skip. The
    // contour ends need their leading 0 and at least one real end.
    if (coords.state != handle_state::ok || ends.state != handle_state::ok || coords.entries.empty() ||
        ends.entries.size() < 2 || ends.entries[0] != 0)
        return APIERR_BADPOLY;
    std::vector<plan_point> points;
    // Dropping entry 0 shifts the indices: coords[5] becomes points[4].
    for (const API_Coord& c : coords.entries.subspan(1)) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return APIERR_BADPARS;
        points.push_back({c.x, c.y});
    }
    const std::vector<std::int32_t> contour_ends(ends.entries.begin() + 1, ends.entries.end());
    if (!contour_ends_valid(points.size(), contour_ends)) return APIERR_BADPOLY;
    // Arcs are taken as straight edges.
    const std::vector<polygon_piece> split = split_into_simple_pieces(points, contour_ends);

    QWHandle made = new_handle_of<API_RegularizedPoly>(split.size());
    if (made == nullptr) return APIERR_MEMFULL;
    const std::span<API_RegularizedPoly> out(reinterpret_cast<API_RegularizedPoly*>(*made), split.size());
    for (std::size_t k = 0; k < split.size(); ++k) {
        if (!fill_piece(split[k], out[k])) {
            // Takes in piece k itself, which may be partly filled: a failure at k = 2 disposes of
            // pieces 0, 1 and 2.
            for (API_RegularizedPoly& piece : out.first(k + 1)) dispose_piece(piece);
            QWKillHandle(made);
            return APIERR_MEMFULL;
        }
    }
    *count = static_cast<std::int32_t>(split.size());
    *pieces = made;
    return NoError;
}

host_error geometry_request(void* token, std::uint32_t code, void* first, void* second, void* third)
{
    return host_slots::serve(host_slot::geometry_request, token, true, [&](HostSession& session) {
        // An injected answer comes before the request is looked at, so the outputs stay untouched.
        if (const std::optional<host_error> injected = session.faults().request_answer(code)) return *injected;
        switch (code) {
        case host_request::RegularizePolygon:
            return regularize(static_cast<const API_RegularizedPoly*>(first), static_cast<std::int32_t*>(second),
                              static_cast<QWHandle*>(third));
        case host_request::DisposeRegularizedPolygon:
            if (first == nullptr) return APIERR_BADPARS;
            // Releases this one record's handles; the list handle from regularize needs its own
            // release.
            dispose_piece(*static_cast<API_RegularizedPoly*>(first));
            return NoError;
        default:
            return APIERR_NOTSUPPORTED;
        }
    });
}

} // namespace

void put_geometry_slots(std::vector<void*>& table) { put<host_slot::geometry_request>(table, &geometry_request); }

} // namespace QUORVIK_SIM_VERSION_NS
