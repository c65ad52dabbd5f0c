// The geometry of the 3D script: per mesh one empty leading body and one body
// per material, each of vertices, edges marked hard or soft, face normals and
// triangles; then the lines that count the faces left out.
//
// The mesh is untrusted: a corner index that names no vertex makes its face
// invalid, and so does a scaled corner or a normal that is not finite (no
// host parses "nan" or "inf"); a vertex without texture coordinates in a
// textured mesh, or with ones that are not finite, is written with u = v = 0.
#include "generation/libpart_creator.hpp"

#include "generation/script_section.hpp"
#include "readers/3ds/model_3ds.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <span>

namespace {

// A point or vector of three doubles.
struct vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

vec3 vec3_subtract(const vec3& p, const vec3& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }

vec3 vec3_cross(const vec3& u, const vec3& v)
{
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

// The length is rounded to single precision; a vector of length 0 gives
// components that are not numbers.
vec3 vec3_normalize(const vec3& v)
{
    const double length = static_cast<float>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    return {v.x / length, v.y / length, v.z / length};
}

// The unit vector of (b - a) x (c - a): corners counter-clockwise seen from a
// side give a normal pointing to that side.
vec3 face_normal(const vec3& a, const vec3& b, const vec3& c)
{
    return vec3_normalize(vec3_cross(vec3_subtract(c, b), vec3_subtract(a, b)));
}

vec3 widened(const vertex_3ds& v)
{
    return {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)};
}

constexpr double pi = 3.141592653589793;

double vec3_dot(const vec3& n, const vec3& m) { return n.x * m.x + n.y * m.y + n.z * m.z; }

// Degrees between two unit normals.
double face_angle(const vec3& n, const vec3& m)
{
    const double dot = std::clamp(vec3_dot(n, m), -1.0, 1.0);
    return std::acos(dot) * 180.0 / pi;
}

using triangle_key = std::array<std::int32_t, 3>;

// Orders triples by their sorted indices, so that the same three indices in
// any order (and so in either winding) are equal.
struct triangle_key_less {
    bool operator()(triangle_key p, triangle_key q) const noexcept
    {
        std::sort(p.begin(), p.end());
        std::sort(q.begin(), q.end());
        return p < q;
    }
};

using triangle_map = std::map<triangle_key, std::int32_t, triangle_key_less,
                              QZ::HostAllocator<std::pair<const triangle_key, std::int32_t>>>;

triangle_map::const_iterator triangle_map_lower_bound(const triangle_map& index, const triangle_key& key)
{
    return index.lower_bound(key);
}

// One mesh prepared for its bodies.
struct mesh_work {
    QZ::HostVector<vertex_3ds> scaled;      // coordinates times 1000
    QZ::HostVector<vec3> normals;           // one per face
    QZ::HostVector<std::uint8_t> skip;      // 1: the face is written in no body
};

bool is_finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool corners_coincide(const vec3& p, const vec3& q)
{
    return std::abs(p.x - q.x) < 1e-6 && std::abs(p.y - q.y) < 1e-6 && std::abs(p.z - q.z) < 1e-6;
}

// Counters over the whole model.
struct face_counts {
    std::int64_t invalid = 0;
    std::int64_t removed = 0;   // with duplicate removal: invalid and duplicated faces
};

mesh_work prepare_mesh(const mesh_3ds& mesh, bool remove_duplicates, face_counts& counts)
{
    mesh_work work;
    work.scaled.reserve(mesh.vertices.size());
    for (const vertex_3ds& v : mesh.vertices) work.scaled.push_back({v.x * 1000.0f, v.y * 1000.0f, v.z * 1000.0f});

    const std::size_t vertex_count = work.scaled.size();
    const std::size_t face_count = mesh.faces.size();
    work.normals.assign(face_count, vec3{});
    work.skip.assign(face_count, remove_duplicates ? 1 : 0);

    triangle_map index;
    for (std::size_t f = 0; f < face_count; ++f) {
        const face_3ds& face = mesh.faces[f];
        bool invalid = face.a >= vertex_count || face.b >= vertex_count || face.c >= vertex_count;
        if (!invalid) {
            const vertex_3ds& a = work.scaled[face.a];
            const vertex_3ds& b = work.scaled[face.b];
            const vertex_3ds& c = work.scaled[face.c];
            const vec3 pa = widened(a), pb = widened(b), pc = widened(c);
            work.normals[f] = face_normal(pa, pb, pc);
            const vec3 turn = vec3_cross(vec3_subtract(pa, pc), vec3_subtract(pb, pc));
            invalid = !is_finite(pa) || !is_finite(pb) || !is_finite(pc) || !is_finite(work.normals[f]) ||
                      points_equal(a, b) || points_equal(a, c) || points_equal(b, c) || corners_coincide(pa, pb) ||
                      corners_coincide(pa, pc) || corners_coincide(pb, pc) ||
                      (std::abs(turn.x) < 1e-6 && std::abs(turn.y) < 1e-6 && std::abs(turn.z) < 1e-6);
        }
        if (invalid) {
            work.skip[f] = 1;
            ++counts.invalid;
            continue;
        }
        if (!remove_duplicates) continue;
        const triangle_key key = {face.a, face.b, face.c};
        const auto found = triangle_map_lower_bound(index, key);
        if (found == index.end() || triangle_key_less()(key, found->first))
            index.emplace_hint(found, key, static_cast<std::int32_t>(f));
    }
    if (remove_duplicates) {
        // Of several faces over the same three indices the first valid one stays.
        for (const auto& entry : index) work.skip[static_cast<std::size_t>(entry.second)] = 0;
        counts.removed += static_cast<std::int64_t>(face_count - index.size());
    }
    return work;
}

// One edge of a body.
struct body_edge {
    std::int32_t low;               // the smaller vertex index
    std::int32_t high;              // the larger
    std::int32_t first_face;        // the face that made the record
    std::int32_t first_direction;   // +1 low to high, -1 high to low
    std::int32_t second_face;       // -1 for none
    std::int32_t second_direction;  // 0 while there is none
    std::int32_t status;            // 0 hard, 2 soft
    std::int32_t number;            // from 1, in the order of making
};

using edge_key = std::pair<std::int32_t, std::int32_t>;

// The records of one vertex pair, chained in the order they were made (the
// edge index's order within the pair). A side closes every open record of
// its pair that runs the other way, and a record is only made when no record
// took the side, so the open records of a pair all run one way and are the
// last ones made: `open` is where that tail starts. A side so passes no
// closed record, and closes each open one once.
struct edge_pair {
    std::int32_t first = -1;   // index in the edge list of the first record
    std::int32_t last = -1;    // of the last record
    std::int32_t open = -1;    // of the first record without a second face; -1 for none
};

using edge_index = std::map<edge_key, edge_pair, std::less<edge_key>,
                            QZ::HostAllocator<std::pair<const edge_key, edge_pair>>>;

// The faces of a mesh that some body writes, grouped by material with one
// counting pass, so that writing a body per material visits only its own
// faces. Within a material the faces keep their order. Faces written in no
// body (skipped, or naming a material past the model's) are left out.
class faces_by_material {
public:
    faces_by_material(const mesh_3ds& mesh, const mesh_work& work, std::uint32_t materials)
        : starts_(std::size_t{materials} + 1, 0)
    {
        for (std::size_t f = 0; f < mesh.faces.size(); ++f)
            if (written(mesh, work, f, materials)) ++starts_[mesh.faces[f].material + std::size_t{1}];
        for (std::size_t m = 1; m < starts_.size(); ++m) starts_[m] += starts_[m - 1];
        faces_.resize(starts_.back());
        QZ::HostVector<std::int32_t> next(starts_.begin(), starts_.end() - 1);
        for (std::size_t f = 0; f < mesh.faces.size(); ++f)
            if (written(mesh, work, f, materials))
                faces_[static_cast<std::size_t>(next[mesh.faces[f].material]++)] = static_cast<std::int32_t>(f);
    }

    // The faces of material m; none for m < 0 (a face always names a material).
    std::span<const std::int32_t> faces_of(std::int32_t m) const
    {
        if (m < 0 || static_cast<std::size_t>(m) + 1 >= starts_.size()) return {};
        const auto from = static_cast<std::size_t>(starts_[static_cast<std::size_t>(m)]);
        const auto to = static_cast<std::size_t>(starts_[static_cast<std::size_t>(m) + 1]);
        return std::span<const std::int32_t>(faces_).subspan(from, to - from);
    }

private:
    static bool written(const mesh_3ds& mesh, const mesh_work& work, std::size_t f, std::uint32_t materials)
    {
        return work.skip[f] == 0 && mesh.faces[f].material < materials;
    }

    QZ::HostVector<std::int32_t> starts_;   // per material: where its faces begin; one more for the end
    QZ::HostVector<std::int32_t> faces_;
};

// The faces of a list grouped by the bits of their normals, for taking, again
// and again, the face whose normal makes the smallest angle with a given one
// (strictly smaller wins, the first in the list among equals) out of the
// list, whose last face then takes its place.
//
// Faces with equal normals make equal angles, so a search looks at a normal
// once and takes the first face that has it. The normals lie in a tree of
// cones (split at the median of the widest coordinate, so balanced whatever
// the normals), and a search passes over a cone when no normal in it can
// reach the best angle found so far: when the largest dot product that the
// cone allows stays below the best normal's by a margin far beyond what
// rounding the dot products and the arc cosines can make of them. Angles
// are exact where they decide, so the face taken is the one a search of
// every normal takes, ties included. A cone, unlike a box, follows normals
// that lie along a circle (faces around one edge) closely, so a search looks
// at a few cones a level.
class nearest_normals {
public:
    nearest_normals(std::span<const vec3> normals, std::span<std::int32_t> faces, std::size_t& visits)
        : normals_(normals), faces_(faces), visits_(visits)
    {
        using normal_bits = std::array<std::uint64_t, 3>;
        std::map<normal_bits, std::size_t, std::less<>, QZ::HostAllocator<std::pair<const normal_bits, std::size_t>>>
            by_bits;
        group_of_.reserve(faces.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const vec3& n = normals_[static_cast<std::size_t>(faces[i])];
            const normal_bits bits = {std::bit_cast<std::uint64_t>(n.x), std::bit_cast<std::uint64_t>(n.y),
                                      std::bit_cast<std::uint64_t>(n.z)};
            const auto [found, made] = by_bits.try_emplace(bits, groups_.size());
            if (made) groups_.push_back({n, positions{}, 0});
            groups_[found->second].at.insert(i);
            group_of_.push_back(found->second);
        }
        for (const normal_group& group : groups_)
            reach_ = std::max(reach_, std::abs(group.normal.x) + std::abs(group.normal.y) + std::abs(group.normal.z));
        order_.resize(groups_.size());
        for (std::size_t g = 0; g < groups_.size(); ++g) order_[g] = g;
        if (!groups_.empty()) build(0, groups_.size(), none);
    }

    // Takes the face for `normal` out of the list and answers it.
    std::int32_t take(const vec3& normal)
    {
        best_ = {};
        const double reach = std::abs(normal.x) + std::abs(normal.y) + std::abs(normal.z);
        margin_ = margin * std::max(1.0, reach * reach_);
        query_length_ = vec3_length(normal);
        query_ = query_length_ > 0.0 ? vec3_scale(normal, 1.0 / query_length_) : vec3{};
        search(0, normal);
        // No angle below the start (the normals are finite, so this is never
        // met): the list's first face, as a plain search takes.
        const std::size_t place = best_.group == none ? 0 : best_.place;
        const std::size_t group = best_.group == none ? group_of_[0] : best_.group;
        const std::int32_t face = faces_[place];
        remove(place, group);
        return face;
    }

private:
    using positions = std::set<std::size_t, std::less<>, QZ::HostAllocator<std::size_t>>;
    static constexpr std::size_t none = static_cast<std::size_t>(-1);
    static constexpr std::size_t leaf_size = 8;
    // A dot product that stays this far below the best one (times the
    // normals' lengths) makes an angle larger by more than 1e-11 degrees,
    // where the dot products, the bounds and the arc cosines round by less
    // than 1e-13.
    static constexpr double margin = 1e-12;

    struct normal_group {
        vec3 normal;
        positions at;       // the places in the list of the faces with this normal
        std::size_t leaf;   // the tree's leaf that holds the group
    };

    // The normals of a run of `order_`: every one that is not zero lies within
    // the angle `spread` of the unit `axis` (no bound when its cosine is 0).
    struct cone {
        vec3 axis;
        double cos_spread = 0.0;
        double sin_spread = 1.0;
        double longest = 0.0;    // of the normals' lengths
        double shortest = 0.0;
        std::size_t begin = 0, end = 0;
        std::size_t live = 0;   // groups below that still hold a face
        std::size_t parent = none;
        std::size_t left = none, right = none;   // none for a leaf
    };

    struct choice {
        double angle = 181.0;
        double dot = 0.0;
        std::size_t place = 0;
        std::size_t group = none;
    };

    static double vec3_length(const vec3& v) { return std::sqrt(vec3_dot(v, v)); }
    static vec3 vec3_scale(const vec3& v, double by) { return {v.x * by, v.y * by, v.z * by}; }
    static double coordinate(const vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

    std::size_t build(std::size_t begin, std::size_t end, std::size_t parent)
    {
        const std::size_t at = cones_.size();
        cone made;
        made.begin = begin;
        made.end = end;
        made.live = end - begin;
        made.parent = parent;
        made.shortest = std::numeric_limits<double>::infinity();
        vec3 sum, low = groups_[order_[begin]].normal, high = low;
        for (std::size_t i = begin; i < end; ++i) {
            const vec3& n = groups_[order_[i]].normal;
            const double length = vec3_length(n);
            made.longest = std::max(made.longest, length);
            made.shortest = std::min(made.shortest, length);
            if (length > 0.0) sum = {sum.x + n.x / length, sum.y + n.y / length, sum.z + n.z / length};
            low = {std::min(low.x, n.x), std::min(low.y, n.y), std::min(low.z, n.z)};
            high = {std::max(high.x, n.x), std::max(high.y, n.y), std::max(high.z, n.z)};
        }
        if (const double length = vec3_length(sum); length > 0.0) {
            made.axis = vec3_scale(sum, 1.0 / length);
            made.cos_spread = 1.0;
            made.sin_spread = 0.0;
            for (std::size_t i = begin; i < end; ++i) {
                const vec3& n = groups_[order_[i]].normal;
                const double length_n = vec3_length(n);
                if (length_n == 0.0) continue;
                const vec3 unit = vec3_scale(n, 1.0 / length_n);
                made.cos_spread = std::min(made.cos_spread, vec3_dot(made.axis, unit));
                made.sin_spread = std::max(made.sin_spread, vec3_length(vec3_cross(made.axis, unit)));
            }
            if (made.cos_spread <= 0.0) {   // wider than a right angle: no bound
                made.cos_spread = 0.0;
                made.sin_spread = 1.0;
            }
        }
        cones_.push_back(made);
        if (end - begin <= leaf_size) {
            for (std::size_t i = begin; i < end; ++i) groups_[order_[i]].leaf = at;
            return at;
        }
        const vec3 width = vec3_subtract(high, low);
        const int axis = width.x >= width.y && width.x >= width.z ? 0 : width.y >= width.z ? 1 : 2;
        const std::size_t middle = begin + (end - begin) / 2;
        std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(begin),
                         order_.begin() + static_cast<std::ptrdiff_t>(middle),
                         order_.begin() + static_cast<std::ptrdiff_t>(end), [&](std::size_t a, std::size_t b) {
                             return coordinate(groups_[a].normal, axis) < coordinate(groups_[b].normal, axis);
                         });
        const std::size_t left = build(begin, middle, at);
        const std::size_t right = build(middle, end, at);
        cones_[at].left = left;
        cones_[at].right = right;
        return at;
    }

    // The largest dot product of the query with a normal the cone holds, or
    // more. A cone that keeps the angle a - spread away from the query's
    // direction (a is the angle between it and the axis) holds no normal
    // nearer than that; a cone that may reach the query allows a cosine of 1.
    double bound(const cone& c) const
    {
        double cos_bound = 1.0;
        if (c.cos_spread > 0.0) {
            const double cos_a = vec3_dot(query_, c.axis);
            const double sin_a = vec3_length(vec3_cross(query_, c.axis));
            if (sin_a * c.cos_spread - cos_a * c.sin_spread > 1e-9) cos_bound = cos_a * c.cos_spread + sin_a * c.sin_spread;
        }
        return query_length_ * (cos_bound >= 0.0 ? c.longest * cos_bound : c.shortest * cos_bound);
    }

    // Dot products below this cannot reach the best angle; none while the
    // best is 180 degrees or near it (every smaller dot product gives 180).
    double threshold() const
    {
        if (best_.group == none) return -std::numeric_limits<double>::infinity();
        const double limit = std::min(best_.dot, 1.0) - margin_;
        return limit > -1.0 ? limit : -std::numeric_limits<double>::infinity();
    }

    void search(std::size_t at, const vec3& normal)
    {
        const cone& c = cones_[at];
        if (c.live == 0) return;
        ++visits_;
        if (c.left == none) {
            for (std::size_t i = c.begin; i < c.end; ++i) consider(order_[i], normal);
            return;
        }
        // The cone that may hold the larger dot products first, so that the
        // other is more often passed over.
        const double left = bound(cones_[c.left]);
        const double right = bound(cones_[c.right]);
        const bool left_first = left >= right;
        if (std::max(left, right) >= threshold()) search(left_first ? c.left : c.right, normal);
        if (std::min(left, right) >= threshold()) search(left_first ? c.right : c.left, normal);
    }

    void consider(std::size_t g, const vec3& normal)
    {
        const normal_group& group = groups_[g];
        if (group.at.empty()) return;
        ++visits_;
        const double dot = vec3_dot(normal, group.normal);
        if (dot < threshold()) return;
        const double a = face_angle(normal, group.normal);
        const std::size_t first = *group.at.begin();
        if (a < best_.angle || (a == best_.angle && first < best_.place)) best_ = {a, dot, first, g};
    }

    // Takes the face at `place` (of `group`) out; the last face moves there.
    void remove(std::size_t place, std::size_t group)
    {
        normal_group& taken = groups_[group];
        taken.at.erase(place);
        const std::size_t last = faces_.size() - 1;
        if (place != last) {
            positions& moved = groups_[group_of_[last]].at;
            moved.erase(last);
            moved.insert(place);
            group_of_[place] = group_of_[last];
            faces_[place] = faces_[last];
        }
        faces_ = faces_.first(last);
        group_of_.pop_back();
        if (taken.at.empty())
            for (std::size_t at = taken.leaf; at != none; at = cones_[at].parent) --cones_[at].live;
    }

    std::span<const vec3> normals_;
    std::span<std::int32_t> faces_;           // the list; its tail is cut as faces are taken
    std::size_t& visits_;
    QZ::HostVector<normal_group> groups_;
    QZ::HostVector<std::size_t> group_of_;    // per place in the list
    QZ::HostVector<std::size_t> order_;       // the groups, as the tree's cones hold them
    QZ::HostVector<cone> cones_;              // the root first
    double reach_ = 0.0;                      // the largest sum of a normal's absolute components
    double margin_ = 0.0;
    vec3 query_;                              // the direction of the normal searched for
    double query_length_ = 0.0;
    choice best_;
};

class body_writer {
public:
    body_writer(const mesh_3ds& mesh, const mesh_work& work, std::int32_t smooth_angle, std::size_t& visits)
        : mesh_(mesh), work_(work), smooth_angle_(smooth_angle), visits_(visits)
    {
    }

    // Writes the body of the faces of one material (rising face indices).
    void write(std::int32_t material, std::span<const std::int32_t> faces)
    {
        if (material < 0)
            libpart_creator::write_script_line("material M_");
        else
            write_script_format("material uMat[%d]", {material + 1});
        write_script_lines(fixed_lines);

        faces_ = faces;
        write_vertices();
        build_edges();
        settle_shared_edges();
        index_sides();
        for (const body_edge& edge : edges_)
            write_script_format("EDGE %d,%d,%d,%d,%d",
                                {vertex_numbers_.at(edge.low), vertex_numbers_.at(edge.high), -1, -1, edge.status});
        for (const std::int32_t f : faces_) {
            const vec3& n = work_.normals[static_cast<std::size_t>(f)];
            write_script_format("VECT %f,%f,%f", {n.x, n.y, n.z});
        }
        write_triangles();
        libpart_creator::write_script_line("BODY -1");
    }

private:
    static constexpr std::array<std::string_view, 6> fixed_lines = {
        "TEVE 0,0,0,0,0!#1", "TEVE 1,0,0,0,0!#2", "TEVE 0,1,0,0,0!#3",
        "TEVE 0,0,1,0,0!#4", "COOR 1024,-1,-2,-3,-4", "base",
    };

    std::array<std::int32_t, 3> corners(std::int32_t f) const
    {
        const face_3ds& face = mesh_.faces[static_cast<std::size_t>(f)];
        return {face.a, face.b, face.c};
    }

    double angle(std::int32_t f, std::int32_t g) const
    {
        return face_angle(work_.normals[static_cast<std::size_t>(f)], work_.normals[static_cast<std::size_t>(g)]);
    }

    std::int32_t soft_status(std::int32_t f, std::int32_t g) const
    {
        return static_cast<double>(smooth_angle_) > angle(f, g) ? 2 : 0;
    }

    body_edge& record(std::int32_t r) { return edges_[static_cast<std::size_t>(r)]; }
    std::int32_t next_record(std::int32_t r) const { return next_in_pair_[static_cast<std::size_t>(r)]; }

    void write_vertices()
    {
        const bool textured = !mesh_.tex_coords.empty();
        std::int32_t next = 1;
        for (const std::int32_t f : faces_) {
            for (const std::int32_t v : corners(f)) {
                if (!vertex_numbers_.emplace(v, next).second) continue;
                ++next;
                const vertex_3ds& p = work_.scaled[static_cast<std::size_t>(v)];
                if (textured) {
                    const tex_coord_3ds uv = static_cast<std::size_t>(v) < mesh_.tex_coords.size()
                                                 ? mesh_.tex_coords[static_cast<std::size_t>(v)]
                                                 : tex_coord_3ds{};
                    write_script_format("TEVE %f,%f,%f,%f,%f", {p.x / 1000.0f, p.y / 1000.0f, p.z / 1000.0f,
                                                                script_finite(uv.u), script_finite(uv.v)});
                } else {
                    write_script_format("VERT %f,%f,%f", {static_cast<double>(p.x) / 1000.0,
                                                          static_cast<double>(p.y) / 1000.0,
                                                          static_cast<double>(p.z) / 1000.0});
                }
            }
        }
    }

    void build_edges()
    {
        edges_.reserve(faces_.size() * 3);
        next_in_pair_.reserve(faces_.size() * 3);
        for (const std::int32_t f : faces_) {
            const auto corner = corners(f);
            for (int j = 0; j < 3; ++j) {
                const std::int32_t u = corner[static_cast<std::size_t>(j)];
                const std::int32_t w = corner[static_cast<std::size_t>((j + 1) % 3)];
                const edge_key key{std::min(u, w), std::max(u, w)};
                const std::int32_t d = u < w ? 1 : -1;
                edge_pair& pair = index_[key];
                if (pair.open != -1 && record(pair.open).first_direction == -d) {
                    for (std::int32_t r = pair.open; r != -1; r = next_record(r)) {
                        ++visits_;
                        body_edge& edge = record(r);
                        edge.second_face = f;
                        edge.second_direction = d;
                        edge.status = soft_status(f, edge.first_face);
                    }
                    pair.open = -1;
                    continue;
                }
                ++visits_;
                const auto made = static_cast<std::int32_t>(edges_.size());
                edges_.push_back({key.first, key.second, f, d, -1, 0, 0, made + 1});
                next_in_pair_.push_back(-1);
                if (pair.last == -1)
                    pair.first = made;
                else
                    next_in_pair_[static_cast<std::size_t>(pair.last)] = made;
                pair.last = made;
                if (pair.open == -1) pair.open = made;
            }
        }
    }

    // Where more than one record holds an edge, the faces along it are paired
    // anew so that each pair's normals agree best.
    void settle_shared_edges()
    {
        for (const auto& [key, pair] : index_)
            if (pair.first != pair.last) settle(pair);
    }

    void settle(const edge_pair& pair)
    {
        QZ::HostVector<std::int32_t> plus, minus;
        for (std::int32_t r = pair.first; r != -1; r = next_record(r)) {
            ++visits_;
            const body_edge& edge = record(r);
            (edge.first_direction == 1 ? plus : minus).push_back(edge.first_face);
            if (edge.second_face != -1) (edge.second_direction == 1 ? plus : minus).push_back(edge.second_face);
        }
        QZ::HostVector<std::int32_t>& shorter = plus.size() < minus.size() ? plus : minus;
        QZ::HostVector<std::int32_t>& longer = plus.size() < minus.size() ? minus : plus;

        QZ::HostVector<std::pair<std::int32_t, std::int32_t>> pairs;
        match(shorter, longer, pairs);
        for (QZ::HostVector<std::int32_t>* rest : {&shorter, &longer})
            while (!rest->empty()) {
                pairs.emplace_back(rest->back(), -1);
                rest->pop_back();
            }

        std::size_t k = 0;
        for (std::int32_t r = pair.first; r != -1 && k < pairs.size(); r = next_record(r), ++k) {
            body_edge& edge = record(r);
            edge.first_face = pairs[k].first;
            edge.second_face = pairs[k].second;
            edge.status = edge.second_face == -1 ? 0 : soft_status(edge.first_face, edge.second_face);
        }
    }

    // Takes the faces of `shorter` from its end and pairs each with the face
    // of `longer` whose normal makes the smallest angle with its own, the
    // first in the list among equals; that face leaves the list and the
    // list's last face takes its place.
    void match(QZ::HostVector<std::int32_t>& shorter, QZ::HostVector<std::int32_t>& longer,
               QZ::HostVector<std::pair<std::int32_t, std::int32_t>>& pairs)
    {
        const std::size_t taken = std::min(shorter.size(), longer.size());
        if (taken == 0) return;
        nearest_normals nearest(work_.normals, longer, visits_);
        for (std::size_t k = 0; k < taken; ++k) {
            const std::int32_t f = shorter.back();
            shorter.pop_back();
            pairs.emplace_back(f, nearest.take(work_.normals[static_cast<std::size_t>(f)]));
        }
        longer.resize(longer.size() - taken);
    }

    // For every face of the body and each of its sides (corner j to corner
    // j + 1), the number of the record that holds it: of the records of the
    // side's pair that have the face as first or second face, the first in
    // index order when the side runs from the smaller vertex index to the
    // larger, else the last; 0 when none has it. The edge list holds each
    // pair's records in index order, so one walk over it finds them all.
    void index_sides()
    {
        side_numbers_.assign(faces_.size(), {0, 0, 0});
        for (const body_edge& edge : edges_) {
            ++visits_;
            for (const std::int32_t f : {edge.first_face, edge.second_face}) {
                if (f == -1) continue;
                const auto at = std::lower_bound(faces_.begin(), faces_.end(), f);
                if (at == faces_.end() || *at != f) continue;
                const auto c = corners(f);
                for (std::size_t j = 0; j < 3; ++j) {
                    const std::int32_t u = c[j];
                    const std::int32_t w = c[(j + 1) % 3];
                    if (std::min(u, w) != edge.low || std::max(u, w) != edge.high) continue;
                    std::int32_t& number = side_numbers_[static_cast<std::size_t>(at - faces_.begin())][j];
                    if (u > w || number == 0) number = edge.number;
                }
            }
        }
    }

    void write_triangles()
    {
        for (std::size_t k = 0; k < faces_.size(); ++k) {
            const auto c = corners(faces_[k]);
            const auto& number = side_numbers_[k];
            const auto sign = [&c](std::size_t j) { return c[j] < c[(j + 1) % 3] ? 1 : -1; };
            write_script_format("PGON 3,%d,0,%d,%d,%d",
                                {static_cast<std::int32_t>(k + 1), sign(0) * number[0], sign(1) * number[1],
                                 sign(2) * number[2]});
        }
    }

    const mesh_3ds& mesh_;
    const mesh_work& work_;
    const std::int32_t smooth_angle_;
    std::size_t& visits_;   // records and faces looked at for edges, over the whole model
    std::span<const std::int32_t> faces_;
    std::map<std::int32_t, std::int32_t, std::less<std::int32_t>,
             QZ::HostAllocator<std::pair<const std::int32_t, std::int32_t>>>
        vertex_numbers_;
    QZ::HostVector<body_edge> edges_;
    QZ::HostVector<std::int32_t> next_in_pair_;   // per record: the next record of its pair, -1 after the last
    edge_index index_;
    QZ::HostVector<std::array<std::int32_t, 3>> side_numbers_;   // per face of the body
};

} // namespace

void libpart_creator::write_3d_geometry(const model_3ds& model, std::uint32_t slots)
{
    face_counts counts;
    edge_visits_ = 0;
    const auto materials = static_cast<std::int32_t>(slots);
    for (const mesh_3ds& mesh : model.meshes) {
        const mesh_work work = prepare_mesh(mesh, remove_duplicate_faces, counts);
        const faces_by_material grouped(mesh, work, slots);
        for (std::int32_t m = -1; m < materials; ++m)
            body_writer(mesh, work, smooth_angle, edge_visits_).write(m, grouped.faces_of(m));
    }
    if (remove_duplicate_faces)
        write_script_format("!! there were %d duplicated faces", {counts.removed - counts.invalid});
    write_script_format("!! there were %d invalid faces", {counts.invalid});
    close_script_section();
}
