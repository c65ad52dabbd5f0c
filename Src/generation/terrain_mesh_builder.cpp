// The builder's part up to the element: models, outline refinement, heights
// and level lines. terrain_mesh_element.cpp makes the element.
//
// Cost: no step compares all vertices with all outline points. The tests on
// and inside the outline go through its indexes (outline_index.hpp; while
// model vertices are inserted, outline_chain below), the neighbour heights
// through a marked_point_tree of the points with a height, and every other
// search (near inserted vertices, outline points, level-line ends and level
// points) goes through a point_grid. Every finite edge of the outline is in
// the edge grids, however steep, and a vertex that is not finite is passed
// by at once. What remains is the work the geometry asks for: a cast tests
// the edges its ray's line meets or comes near (and those parallel to it),
// so an outline that many rays cross many times (a fine saw or comb across
// the terrain) costs vertices x crossings.
#include "generation/terrain_mesh_builder.hpp"

#include "support/edge_guard.hpp"
#include "support/errors.hpp"
#include "support/file_reading.hpp"
#include "generation/outline_index.hpp"
#include "generation/point_grid.hpp"
#include "support/host_calls.hpp"
#include "readers/3ds/reader_3ds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <span>

namespace {

constexpr double initial_search_radius = 15.0;
constexpr double base_level_eps = 1e-5;
// A terrain vertex this near (in x and y) to an outline point is not inserted.
constexpr double terrain_insert_clearance = 0.2;
// Matching distances of the height steps.
constexpr double inserted_match = 1.0;
constexpr double water_match = 1.0;
// Road edges: snapping of ends to earlier level lines, shortest edge kept.
constexpr double road_snap = 0.001;
constexpr double road_short_edge = 0.1;
// Level points: clearance from outline points, from line ends and other points.
constexpr double level_point_clearance = 0.1;
constexpr double level_point_match = 0.01;
// Grid cells of the searches near line ends and level points.
constexpr double level_cell = 1.0;
// Snapping looks only at the level lines with an end this near the edge's
// ends (ample: an end moves less than road_snap).
constexpr double snap_window = 0.01;

bool within_xy(const vec3& a, const vec3& b, double d) noexcept
{
    return std::fabs(a.x - b.x) < d && std::fabs(a.y - b.y) < d;
}

bool within_xyz(const vec3& a, const vec3& b, double d) noexcept
{
    return within_xy(a, b, d) && std::fabs(a.z - b.z) < d;
}

bool location_taken(const QF::Location* location)
{
    return location != nullptr && !location->IsEmpty() && location->IsLegalInNativeFileSystem();
}

void report_file(const char* format, const QF::Location& location)
{
    QZ::UniString text;
    location.ToDisplayText(&text);
    report_text(format, text.ToCStr(CC_Default).c_str());
}

// The three models of a build. A model not taken stays empty.
struct terrain_models {
    model_3ds terrain;
    model_3ds road;
    model_3ds water;
};

// Reads one model file into `model`, reporting a failure. False ends the
// build with `error`: the file reading's code for a file that cannot be read,
// 0 for bytes that the 3DS reader rejects.
bool read_model(const QF::Location& location, byte_vector& bytes, model_3ds& model, host_error& error)
{
    bytes.clear();
    error = read_file_bytes(bytes, location);
    if (error != NoError) {
        report_file("Error: 3DS File (%s) not found!", location);
        return false;
    }
    if (!read_3ds_model(model, bytes)) {
        report_file("Error while parsing 3DS File (%s)!", location);
        return false;
    }
    return true;
}

// A vertex with a coordinate that is not finite has no place in the mesh:
// every step passes it by (and every edge it ends), as the script writers
// pass its faces by, so that it costs only itself.
bool finite_vertex(const vertex_3ds& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Calls edge(a, b) for the edges a->b, b->c, c->a of every face whose
// corners all name vertices of its mesh, leaving out edges with an end that
// is not finite; other faces are skipped.
template <class Edge>
void for_each_face_edge(const model_3ds& model, Edge&& edge)
{
    const auto finite_edge = [&](const vertex_3ds& a, const vertex_3ds& b) {
        if (finite_vertex(a) && finite_vertex(b)) edge(a, b);
    };
    for (const mesh_3ds& mesh : model.meshes) {
        const std::size_t count = mesh.vertices.size();
        for (const face_3ds& face : mesh.faces) {
            if (face.a >= count || face.b >= count || face.c >= count) continue;
            const vertex_3ds& a = mesh.vertices[face.a];
            const vertex_3ds& b = mesh.vertices[face.b];
            const vertex_3ds& c = mesh.vertices[face.c];
            finite_edge(a, b);
            finite_edge(b, c);
            finite_edge(c, a);
        }
    }
}

// Calls vertex(v) for every finite vertex, mesh by mesh.
template <class Vertex>
void for_each_vertex(const model_3ds& model, Vertex&& vertex)
{
    for (const mesh_3ds& mesh : model.meshes) {
        for (const vertex_3ds& v : mesh.vertices) {
            if (finite_vertex(v)) vertex(v);
        }
    }
}

// The outline while model vertices are inserted into it: a list linked in
// outline order, its edges in a grid (an edge is known by its first point),
// and order labels that compare two points' places in the outline, so that
// point_on_outline_index's lowest matching edge is found among the edges
// near the point.
class outline_chain {
public:
    outline_chain(std::span<const vec3> outline, std::size_t vertices)
        : edges_([&] {
              double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
              double reach = 0.0;
              for (std::size_t i = 0; i < outline.size(); ++i) {
                  const vec3& p = outline[i];
                  if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
                  x0 = std::min(x0, p.x);
                  y0 = std::min(y0, p.y);
                  x1 = std::max(x1, p.x);
                  y1 = std::max(y1, p.y);
                  if (i + 1 < outline.size() && placeable_edge(p, outline[i + 1]))
                      reach = std::max(reach, on_edge_reach(p, outline[i + 1]));
              }
              if (x0 > x1) x0 = y0 = x1 = y1 = 0.0;
              // Inserted points lie on the edges, within their reach.
              return cell_grid(x0 - reach, y0 - reach, x1 + reach, y1 + reach, outline.size() + vertices);
          }())
    {
        const std::size_t n = outline.size();
        points_.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            points_.push_back(outline[i]);
            next_.push_back(i + 1 < n ? std::uint32_t(i + 1) : none);
            point_grid_.insert(outline[i], i);
        }
        relabel();
        for (std::size_t i = 0; i + 1 < n; ++i) enter_edge(std::uint32_t(i));
    }

    // point_on_outline_index on the outline as it stands; the edge is given
    // by its first point.
    bool on_outline_index(const vec3& p, std::uint32_t& edge, bool& at_point) const
    {
        at_point = near_point(p, at_point_reach);
        if (at_point) return true;
        bool found = false;
        const auto test = [&](std::uint32_t e) {
            const std::uint32_t second = next_[e];
            if (second == none || (found && labels_[e] >= labels_[edge])) return;
            if (point_on_edge(p, points_[e], points_[second])) {
                edge = e;
                found = true;
            }
        };
        for (const std::uint32_t e : edges_.at(edges_.cell_of(p))) test(e);
        for (const std::uint32_t e : everywhere_) test(e);
        return found;
    }

    bool near_point(const vec3& p, double d) const
    {
        bool near = false;
        point_grid_.for_each_near(p, d, [&](std::size_t i) {
            near = within_xy(points_[i], p, d);
            return !near;
        });
        return near;
    }

    // Puts p after the first point of `edge`.
    void insert_after(std::uint32_t edge, const vec3& p)
    {
        const auto id = static_cast<std::uint32_t>(points_.size());
        const std::uint32_t second = next_[edge];
        points_.push_back(p);
        next_.push_back(second);
        next_[edge] = id;
        point_grid_.insert(p, id);
        const std::uint64_t low = labels_[edge];
        const std::uint64_t high = second == none ? label_end : labels_[second];
        labels_.push_back(low + (high - low) / 2);
        if (high - low < 2) relabel();
        // The old edge's cells still name `edge`; its test uses the new second end.
        enter_edge(edge);
        if (second != none) enter_edge(id);
    }

    // The points in outline order.
    QZ::HostVector<vec3> outline() const
    {
        QZ::HostVector<vec3> result;
        result.reserve(points_.size());
        for (std::uint32_t i = points_.empty() ? none : 0; i != none; i = next_[i]) result.push_back(points_[i]);
        return result;
    }

private:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;
    static constexpr std::uint64_t label_end = std::uint64_t(1) << 62;
    static constexpr double at_point_reach = 0.01;

    void enter_edge(std::uint32_t e)
    {
        const vec3& a = points_[e];
        const vec3& b = points_[next_[e]];
        if (!placeable_edge(a, b)) {
            everywhere_.push_back(e);
            return;
        }
        std::size_t last = std::size_t(-1);
        edges_.for_each_cell_near_segment(a, b, on_edge_reach(a, b), [&](std::size_t cell) {
            if (cell == last) return;   // the border cells repeat
            last = cell;
            const std::span<const std::uint32_t> here = edges_.at(cell);
            if (here.empty() || here.back() != e) edges_.add(cell, e);
        });
    }

    // Spreads the labels evenly over the label range, in outline order. A
    // gap halves at each insertion into it, so at least 61 - log2(n)
    // insertions come between two runs.
    void relabel()
    {
        labels_.resize(points_.size());
        const std::uint64_t step = label_end / (std::uint64_t(points_.size()) + 1);
        std::uint64_t label = step;
        for (std::uint32_t i = points_.empty() ? none : 0; i != none; i = next_[i]) {
            labels_[i] = label;
            label += step;
        }
    }

    QZ::HostVector<vec3> points_;
    QZ::HostVector<std::uint32_t> next_;
    QZ::HostVector<std::uint64_t> labels_;
    cell_grid edges_;
    point_grid point_grid_{1.0};
    QZ::HostVector<std::uint32_t> everywhere_;
};

// The working lists of one build and its steps.
class terrain_build {
public:
    explicit terrain_build(const terrain_job& job)
        : job_(job), cos_angle_(std::cos(job.angle)), sin_angle_(std::sin(job.angle))
    {
    }

    // The area points placed, without a point that repeats the one before
    // it (an edge shorter than 1e-5) and closed when the ring is left open,
    // so that such an outline gives the mesh of the clean ring.
    void make_outline()
    {
        outline.reserve(job_.area.GetSize() + 1);
        for (const API_Coord& point : job_.area) {
            const vec3 placed = place(vec3{point.x, point.y, 0.0});
            if (outline.empty() || !short_edge(outline.back(), placed)) outline.push_back(placed);
        }
        if (outline.size() > 1 && !short_edge(outline.back(), outline.front())) outline.push_back(outline.front());
    }

    void insert_model_vertices(const terrain_models& models)
    {
        std::size_t vertices = 0;
        for (const model_3ds* model : {&models.terrain, &models.road, &models.water})
            for_each_vertex(*model, [&](const vertex_3ds&) { ++vertices; });
        {
            outline_chain chain(outline, vertices);
            insert_vertices(chain, models.terrain, true);
            insert_vertices(chain, models.road, false);
            insert_vertices(chain, models.water, false);
            outline = chain.outline();
        }
        // Every inserted point's radius starts at 15.0 as the others' do.
        search_radius.assign(outline.size(), initial_search_radius);
        // No vertex at all: the heights are taken as they are (a flat mesh at 0).
        if (!has_base_level_) base_level = 0.0;
        index_.emplace(outline);
    }

    void set_base_heights()
    {
        point_grid inserted_grid(level_cell);
        for (std::size_t i = 0; i < inserted_vertices.size(); ++i) inserted_grid.insert(inserted_vertices[i], i);
        for (vec3& point : outline) {
            bool matched = false;
            inserted_grid.for_each_near(point, inserted_match, [&](std::size_t i) {
                matched = within_xyz(point, inserted_vertices[i], inserted_match);
                return !matched;
            });
            if (!matched) point.z = base_level;
        }
    }

    // Each outline point P at the base level scans the outline in order and
    // takes the height of every point Q not at the base level within its
    // search square (|dx| < r and |dy| < r), r becoming the plan distance of
    // Q: the last such Q wins. The square may grow (a distance reaches up to
    // r * sqrt(2)), and a point that took a height serves those after it,
    // itself included: once P has one, P passes at its own place with r = 0,
    // after which nothing passes. So the points before P are searched first,
    // and those after it only when none before passes (last_passing).
    void set_neighbour_heights()
    {
        marked_point_tree heights(outline);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            if (!at_base_level(outline[i].z)) heights.mark(i);
        }
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const vec3 p = outline[i];
            if (!at_base_level(p.z) || !std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            double r = search_radius[i];
            std::size_t taken = 0;
            if (last_passing(heights, p, 0, i, r, taken)) {
                r = 0.0;
            } else if (!last_passing(heights, p, i + 1, outline.size(), r, taken)) {
                continue;
            }
            outline[i].z = outline[taken].z;
            search_radius[i] = r;
            heights.mark(i);
        }
    }

    void add_road_lines(const model_3ds& road)
    {
        for_each_face_edge(road, [&](const vertex_3ds& a, const vertex_3ds& b) { add_road_edge(place(a), place(b)); });
    }

    void add_level_points(const model_3ds& terrain)
    {
        for_each_vertex(terrain, [&](const vertex_3ds& v) { add_level_point(place(v)); });
    }

    void add_water_lines(const model_3ds& water)
    {
        for_each_face_edge(water, [&](const vertex_3ds& a, const vertex_3ds& b) { add_water_edge(place(a), place(b)); });
    }

    void make_heights_relative()
    {
        for (vec3& point : outline) point.z -= base_level;
        for (vec3& point : level_points) point.z -= base_level;
        for (level_line& line : level_lines) {
            line.start.z -= base_level;
            line.end.z -= base_level;
        }
    }

    host_error create_mesh(const terrain_mesh_builder& builder)
    {
        return builder.create_mesh(std::move(outline), std::move(level_points), std::move(level_lines), job_,
                                   base_level);
    }

private:
    vec3 place(const vec3& p) const
    {
        return vec3_add(vec3_rotate_z(p, cos_angle_, sin_angle_), vec3{job_.position.x, job_.position.y, 0.0});
    }
    vec3 place(const vertex_3ds& v) const { return place(vec3{v.x, v.y, v.z}); }

    bool at_base_level(double z) const noexcept
    {
        return std::fabs(std::fabs(z) - std::fabs(base_level)) <= base_level_eps;
    }

    // The last point of the scan of set_neighbour_heights over the marked
    // points with an index in [from, to), r entering as the square's half
    // side and leaving as the winner's distance; false when none passes.
    // With e the smallest distance of a marked point in the first square, r
    // never drops below t = min(r, e): the points with |dx|, |dy| < t all
    // pass, so the scan may start after the last of them, q, with r = q's
    // distance. When there is none, the nearest points lie level with P at
    // e in x or y, and pass while r > e: the first of them passes and sets
    // r = e, below which nothing lies. After q, the points are taken from a
    // square as wide as the largest r the scan reaches.
    bool last_passing(const marked_point_tree& heights, const vec3& p, std::size_t from, std::size_t to, double& r,
                      std::size_t& taken)
    {
        const auto distance = [&](std::size_t q) {
            const double dx = p.x - outline[q].x, dy = p.y - outline[q].y;
            return std::sqrt(dx * dx + dy * dy);
        };
        double nearest = 0.0;
        std::size_t at_nearest = 0;
        if (!heights.nearest(p, r, from, to, nearest, at_nearest)) return false;
        std::size_t q = 0;
        if (!heights.last_within(p, std::min(r, nearest), from, to, q)) {
            taken = at_nearest;
            r = nearest;
            return true;
        }
        for (double square = distance(q);;) {
            tail_.clear();
            heights.for_each_within(p, square, q + 1, to, [&](std::size_t k) { tail_.push_back(k); });
            std::sort(tail_.begin(), tail_.end());
            double run = distance(q), widest = run;
            std::size_t winner = q;
            for (const std::size_t k : tail_) {
                if (within_xy(p, outline[k], run)) {
                    run = distance(k);
                    winner = k;
                    widest = std::max(widest, run);
                }
            }
            if (widest <= square) {
                taken = winner;
                r = run;
                return true;
            }
            square = widest;
        }
    }

    bool near_outline_point(const vec3& p, double d) const
    {
        bool near = false;
        index_->for_each_point_near(p, d, [&](std::size_t i) {
            near = within_xy(p, outline[i], d);
            return !near;
        });
        return near;
    }

    void insert_vertices(outline_chain& chain, const model_3ds& model, bool terrain)
    {
        for_each_vertex(model, [&](const vertex_3ds& v) {
            if (!has_base_level_ || v.z < base_level) {
                base_level = v.z;
                has_base_level_ = true;
            }
            const vec3 d = place(v);
            std::uint32_t edge = 0;
            bool at_point = false;
            if (!chain.on_outline_index(d, edge, at_point) || at_point) return;
            if (terrain && chain.near_point(d, terrain_insert_clearance)) return;
            chain.insert_after(edge, d);
            inserted_vertices.push_back(d);
        });
    }

    void append_level_line(const vec3& a, const vec3& b)
    {
        const std::size_t index = level_lines.size();
        level_lines.push_back(level_line{a, b});
        line_ends_.insert(a, index);
        line_ends_.insert(b, index);
    }

    // The four snaps of the ends against one level line.
    static void snap_to_line(vec3& a, vec3& b, const level_line& line) noexcept
    {
        const auto snap = [](vec3& end, const vec3& to) {
            if (within_xy(to, end, road_snap)) {
                end.x = to.x;
                end.y = to.y;
            }
        };
        snap(a, line.start);
        snap(b, line.start);
        snap(a, line.end);
        snap(b, line.end);
    }

    // Snaps the ends against every level line in order. Every line end is
    // either one that matched no earlier end or a copy of one it snapped to,
    // so no two distinct ends are within the snap distance of each other: an
    // end moves at most once, by less than the snap distance, and only lines
    // with an end near where the edge's ends started can snap them. Those are
    // taken from the grid and tried in line order.
    void snap_road_edge(vec3& a, vec3& b)
    {
        const vec3 a0 = a, b0 = b;
        snap_candidates_.clear();
        const auto collect = [&](std::size_t line) {
            snap_candidates_.push_back(line);
            return true;
        };
        line_ends_.for_each_near(a0, snap_window, collect);
        line_ends_.for_each_near(b0, snap_window, collect);
        std::sort(snap_candidates_.begin(), snap_candidates_.end());
        snap_candidates_.erase(std::unique(snap_candidates_.begin(), snap_candidates_.end()), snap_candidates_.end());
        for (const std::size_t line : snap_candidates_) snap_to_line(a, b, level_lines[line]);
    }

    void add_road_edge(vec3 a, vec3 b)
    {
        snap_road_edge(a, b);
        if (within_xy(a, b, road_short_edge)) return;
        if (index_->on_outline(a) && index_->on_outline(b)) return;
        if (!index_->in_polygon(a) || !index_->in_polygon(b)) return;
        append_level_line(a, b);
    }

    bool near_line_end(const vec3& p, double d, bool with_z) const
    {
        bool near = false;
        line_ends_.for_each_near(p, d, [&](std::size_t i) {
            const level_line& line = level_lines[i];
            near = with_z ? within_xyz(p, line.start, d) || within_xyz(p, line.end, d)
                          : within_xy(p, line.start, d) || within_xy(p, line.end, d);
            return !near;
        });
        return near;
    }

    void add_level_point(const vec3& d)
    {
        if (near_outline_point(d, level_point_clearance)) return;
        if (index_->on_outline(d)) return;
        if (!index_->in_polygon(d)) return;
        if (near_line_end(d, level_point_match, true)) return;
        bool near = false;
        level_point_grid_.for_each_near(d, level_point_match, [&](std::size_t i) {
            near = within_xyz(d, level_points[i], level_point_match);
            return !near;
        });
        if (near) return;
        level_point_grid_.insert(d, level_points.size());
        level_points.push_back(d);
    }

    void add_water_edge(vec3 a, vec3 b)
    {
        if (near_line_end(a, water_match, false) || near_line_end(b, water_match, false)) return;
        // The ends take the plan position of the outline points they come
        // near, and hand those points their height, even when the edge is
        // then dropped.
        // A point that matches neither end changes nothing, so the scan goes
        // from one matching point to the next: the first, in outline order
        // after the last one, within reach of the ends as they stand.
        int matches = 0;
        std::size_t from = 0;
        for (;;) {
            std::size_t next = outline.size();
            const auto nearest = [&](const vec3& end) {
                index_->for_each_point_near(end, water_match, [&](std::size_t i) {
                    if (i >= from && i < next && within_xy(outline[i], end, water_match)) next = i;
                    return true;
                });
            };
            nearest(a);
            nearest(b);
            if (next == outline.size()) break;
            vec3& p = outline[next];
            if (within_xy(p, a, water_match)) {
                a.x = p.x;
                a.y = p.y;
                p.z = a.z;
                ++matches;
            }
            if (within_xy(p, b, water_match)) {
                b.x = p.x;
                b.y = p.y;
                p.z = b.z;
                ++matches;
            }
            if (matches == 1) return;
            from = next + 1;
        }
        if (index_->on_outline(a) || index_->on_outline(b)) return;
        if (!index_->in_polygon(a) || !index_->in_polygon(b)) return;
        append_level_line(a, b);
    }

    const terrain_job& job_;
    const double cos_angle_;
    const double sin_angle_;
    QZ::HostVector<vec3> outline;
    QZ::HostVector<double> search_radius;
    QZ::HostVector<vec3> inserted_vertices;
    QZ::HostVector<vec3> level_points;
    QZ::HostVector<level_line> level_lines;
    double base_level = 0.0;
    bool has_base_level_ = false;
    // Plan positions of both ends of every level line, and of the level points.
    // The plan tests against the refined outline.
    std::optional<outline_index> index_;
    point_grid line_ends_{level_cell};
    point_grid level_point_grid_{level_cell};
    QZ::HostVector<std::size_t> snap_candidates_;
    QZ::HostVector<std::size_t> tail_;
};

host_error build_terrain(const terrain_mesh_builder& builder, const terrain_job& job)
{
    const QF::Location none;
    const bool road_taken = location_taken(job.road);
    const bool water_taken = location_taken(job.water);
    const QF::Location& terrain_location = location_taken(job.terrain) ? *job.terrain : none;

    if (job.area.GetSize() < 3) {
        host_report_write(1, "Could not open building area file, or area file is corrupted, terrain cannot be generated.");
        return APIERR_BADPARS;
    }
    terrain_build work(job);
    work.make_outline();

    terrain_models models;
    byte_vector bytes;
    host_error error = NoError;
    if (!read_model(terrain_location, bytes, models.terrain, error)) return error;
    if (road_taken && !read_model(*job.road, bytes, models.road, error)) return error;
    if (water_taken && !read_model(*job.water, bytes, models.water, error)) return error;
    bytes = byte_vector();

    work.insert_model_vertices(models);
    work.set_base_heights();
    work.set_neighbour_heights();
    if (road_taken) work.add_road_lines(models.road);
    work.add_level_points(models.terrain);
    if (water_taken) work.add_water_lines(models.water);
    work.make_heights_relative();
    // The models are not needed for the element.
    models = terrain_models();
    return work.create_mesh(builder);
}

} // namespace

terrain_mesh_builder& terrain_mesh_builder::instance()
{
    static terrain_mesh_builder builder;
    return builder;
}

host_error terrain_mesh_builder::build(const terrain_job& job) const noexcept
{
    return guarded("terrain_mesh_builder::build()", [&] { return build_terrain(*this, job); });
}
