// The builder against a plain transcription of its steps that scans every
// list in full with the plane tests of plane_geometry, on random terrains and
// outlines: both must hand the host the same mesh, to the last bit.
#include "terrain_fixture.hpp"

#include "generation/outline_index.hpp"
#include "generation/plane_geometry.hpp"
#include "sim/control.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using terrain_fixture::mesh;
using terrain_fixture::TerrainTest;

// Strict and taken for each axis alone, so the region is an open square and not a circle. A NaN
// coordinate makes the comparison false, which means not near.
bool within_xy(const vec3& a, const vec3& b, double d) { return std::fabs(a.x - b.x) < d && std::fabs(a.y - b.y) < d; }
bool within_xyz(const vec3& a, const vec3& b, double d) { return within_xy(a, b, d) && std::fabs(a.z - b.z) < d; }

struct scene {
    std::vector<API_Coord> area;
    std::vector<mesh> terrain, road, water;   // each model in one or more meshes
    vec3 position;
    double angle = 0.0;
};

bool finite(const vertex_3ds& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Steps 2 and 4 to 11 of the build, each list scanned from first to last.
// Vertices with a coordinate that is not finite, edges with such an end and
// faces that name no vertex of their mesh are passed by in every step; the
// casts are computed in the frame of the outline (point_in_polygon).
struct literal_build {
    // The outline is kept closed, with its first point repeated at the end. Inserted holds copies
    // of the placed vertices, because the outline's own elements move whenever it grows.
    std::vector<vec3> outline, radius_holder, inserted, points;
    // Runs parallel to the outline: entry i is the current reach of outline point i, so each
    // insertion has to be made in both lists.
    std::vector<double> radius;
    std::vector<level_line> lines;
    double base = 0.0;
    // A reference, so the scene has to outlive this object.
    const scene& s;

    explicit literal_build(const scene& sc) : s(sc) {}

    // Turns first and shifts afterwards; the other order would turn the shift as well. The height
    // of the position is left out.
    vec3 place(const vec3& p) const { return vec3_add(vec3_rotate_z(p, s.angle), {s.position.x, s.position.y, 0}); }
    vec3 place(const vertex_3ds& v) const { return place(vec3{v.x, v.y, v.z}); }
    bool base_level(double z) const { return std::fabs(std::fabs(z) - std::fabs(base)) <= 1e-5; }

    template <class Edge>
    static void edges(const std::vector<mesh>& model, Edge edge)
    {
        const auto finite_edge = [&](const vertex_3ds& a, const vertex_3ds& b) {
            if (finite(a) && finite(b)) edge(a, b);
        };
        for (const mesh& m : model) {
            for (const face_3ds& f : m.faces) {
                const std::size_t n = m.vertices.size();
                if (f.a >= n || f.b >= n || f.c >= n) continue;
                finite_edge(m.vertices[f.a], m.vertices[f.b]);
                finite_edge(m.vertices[f.b], m.vertices[f.c]);
                finite_edge(m.vertices[f.c], m.vertices[f.a]);
            }
        }
    }

    template <class Vertex>
    static void vertices(const std::vector<mesh>& model, Vertex vertex)
    {
        for (const mesh& m : model) {
            for (const vertex_3ds& v : m.vertices) {
                if (finite(v)) vertex(v);
            }
        }
    }

    void run(bool road, bool water)
    {
        for (const API_Coord& c : s.area) {
            const vec3 p = place(vec3{c.x, c.y, 0});
            if (outline.empty() || !short_edge(outline.back(), p)) outline.push_back(p);
        }
        if (outline.size() > 1 && !short_edge(outline.back(), outline.front())) outline.push_back(outline.front());
        radius.assign(outline.size(), 15.0);
        bool has_base = false;
        const auto insert = [&](const std::vector<mesh>& model, bool terrain) {
            vertices(model, [&](const vertex_3ds& v) {
                if (!has_base || v.z < base) {
                    base = v.z;
                    has_base = true;
                }
                const vec3 d = place(v);
                std::ptrdiff_t i = -1;
                if (!point_on_outline_index(d, outline, i) || i < 0) return;
                bool near = false;
                for (const vec3& q : outline) near = near || within_xy(q, d, 0.2);
                if (terrain && near) return;
                outline.insert(outline.begin() + i + 1, d);
                radius.insert(radius.begin() + i + 1, 15.0);
                inserted.push_back(d);
            });
        };
        insert(s.terrain, true);
        if (road) insert(s.road, false);
        if (water) insert(s.water, false);
        for (vec3& p : outline) {
            bool matched = false;
            for (const vec3& v : inserted) matched = matched || within_xyz(p, v, 1.0);
            if (!matched) p.z = base;
        }
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const vec3 p = outline[i];
            if (!base_level(p.z)) continue;
            for (const vec3& q : outline) {
                if (within_xy(p, q, radius[i]) && !base_level(q.z)) {
                    radius[i] = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
                    outline[i].z = q.z;
                }
            }
        }
        if (road) {
            edges(s.road, [&](const vertex_3ds& va, const vertex_3ds& vb) {
                vec3 a = place(va), b = place(vb);
                for (const level_line& l : lines) {
                    for (const vec3* to : {&l.start, &l.end}) {
                        for (vec3* end : {&a, &b}) {
                            if (within_xy(*to, *end, 0.001)) {
                                end->x = to->x;
                                end->y = to->y;
                            }
                        }
                    }
                }
                if (within_xy(a, b, 0.1)) return;
                if (point_on_outline(a, outline) && point_on_outline(b, outline)) return;
                if (point_in_polygon(a, outline) && point_in_polygon(b, outline)) lines.push_back({a, b});
            });
        }
        vertices(s.terrain, [&](const vertex_3ds& v) {
            const vec3 d = place(v);
            bool skip = false;
            for (const vec3& q : outline) skip = skip || within_xy(q, d, 0.1);
            if (skip || point_on_outline(d, outline) || !point_in_polygon(d, outline)) return;
            for (const level_line& l : lines) skip = skip || within_xyz(d, l.start, 0.01) || within_xyz(d, l.end, 0.01);
            for (const vec3& q : points) skip = skip || within_xyz(d, q, 0.01);
            if (!skip) points.push_back(d);
        });
        if (water) {
            edges(s.water, [&](const vertex_3ds& va, const vertex_3ds& vb) {
                vec3 a = place(va), b = place(vb);
                for (const level_line& l : lines) {
                    if (within_xy(a, l.start, 1) || within_xy(a, l.end, 1) || within_xy(b, l.start, 1) ||
                        within_xy(b, l.end, 1))
                        return;
                }
                int matches = 0;
                for (vec3& p : outline) {
                    if (within_xy(p, a, 1)) {
                        a.x = p.x, a.y = p.y, p.z = a.z, ++matches;
                    }
                    if (within_xy(p, b, 1)) {
                        b.x = p.x, b.y = p.y, p.z = b.z, ++matches;
                    }
                    if (matches == 1) return;
                }
                if (point_on_outline(a, outline) || point_on_outline(b, outline)) return;
                if (point_in_polygon(a, outline) && point_in_polygon(b, outline)) lines.push_back({a, b});
            });
        }
        for (vec3& p : outline) p.z -= base;
        for (vec3& p : points) p.z -= base;
        for (level_line& l : lines) l.start.z -= base, l.end.z -= base;
    }
};

enum class frame { local, utm_models, utm_placed };

// Random scenes: an outline of one of several shapes around (cx, cy), a
// terrain of jittered grid vertices and vertices on the outline's edges, road
// and water triangles inside and across the outline.
class scene_maker {
public:
    // The seed fixes the whole scene, which lets a failing number in a message be run again. This
    // holds within one build: the standard does not say which numbers a distribution draws.
    explicit scene_maker(unsigned seed) : random_(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

    std::vector<API_Coord> outline(int shape, double cx, double cy, double size, int points)
    {
        std::vector<API_Coord> ring;
        const double pi = std::numbers::pi;
        if (shape == 0 || shape == 1) {   // convex, or a star (concave)
            for (int i = 0; i < points; ++i) {
                // The angle grows with i, so the points run counter-clockwise; i stays below
                // points, which keeps the first point from being repeated here.
                const double a = 2 * pi * i / points;
                const double r = shape == 1 && i % 2 == 1 ? size * uniform(0.3, 0.7) : size;
                ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
        } else if (shape == 2) {   // a rectangle in collinear runs
            // At least one point a side: 3 / 4 is 0 in integers and would leave the ring empty.
            const int per = std::max(1, points / 4);
            // The first corner is listed again so that side + 1 is valid for the last side.
            const double corners[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
            for (int side = 0; side < 4; ++side) {
                for (int k = 0; k < per; ++k) {
                    // t stays below 1, so each corner appears once, as the start of its side.
                    const double t = double(k) / per;
                    ring.push_back({cx + size * (corners[side][0] + t * (corners[side + 1][0] - corners[side][0])),
                                    cy + size * (corners[side][1] + t * (corners[side + 1][1] - corners[side][1]))});
                }
            }
        } else if (shape == 4) {   // a comb: lines cross it many times
            const int teeth = std::max(2, points / 4);
            for (int k = 0; k < teeth; ++k) {
                // Each tooth uses three quarters of its width w, and the last quarter is the gap
                // to the next one. The two points after the loop close the comb below the teeth.
                const double x = cx - size + 2 * size * k / teeth, w = 2 * size / teeth;
                ring.push_back({x, cy - 0.2 * size});
                ring.push_back({x + 0.25 * w, cy + size * uniform(0.5, 1.0)});
                ring.push_back({x + 0.5 * w, cy + size * uniform(0.5, 1.0)});
                ring.push_back({x + 0.75 * w, cy - 0.2 * size});
            }
            ring.push_back({cx + size, cy - size});
            ring.push_back({cx - size, cy - size});
        } else if (shape == 5) {   // a saw of upright edges: vertical, nearly so, steep
            const int teeth = std::max(2, points / 2);
            // The sideways step over a rise of 1.5 * size. The values lie on both sides of small
            // tolerances such as 1e-5, where an edge may or may not be treated as upright.
            const double widths[] = {0.0, 5e-6, 3e-5, 2e-4, 0.01};
            for (int k = 0; k < teeth; ++k) {
                const double x = cx - size + 2 * size * k / teeth;
                ring.push_back({x, cy - 0.5 * size});
                ring.push_back({x + widths[integer(0, 4)], cy + size});
            }
            ring.push_back({cx + size, cy - size});
            ring.push_back({cx - size, cy - size});
        } else {   // a random walk around a circle: ragged and concave
            for (int i = 0; i < points; ++i) {
                const double a = 2 * pi * i / points;
                const double r = size * uniform(0.5, 1.0);
                ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
        }
        // push_back has to cope with a reference into its own vector, so no copy is needed first.
        ring.push_back(ring.front());
        return ring;
    }

    // A scene of about `points` outline points (3 to 90 by default, and then
    // none of the comb and saw shapes) and a terrain of up to
    // `columns_at_most` squared vertices, near the origin or at map
    // coordinates: models in single precision at the map's own coordinates,
    // or models near the origin placed there by a position in double.
    scene make(frame where, int points = 0, int columns_at_most = 20)
    {
        scene s;
        const bool utm = where != frame::local;
        const double cx = utm ? 600000 + uniform(0, 1000) : uniform(-30, 30);
        const double cy = utm ? 6600000 + uniform(0, 1000) : uniform(-30, 30);
        const double size = uniform(20, 60);
        s.area = outline(integer(0, points > 0 ? 5 : 3), cx, cy, size, points > 0 ? points : integer(3, 90));
        // Repeated points and open rings.
        if (integer(0, 2) == 0) {
            const std::size_t at = std::size_t(integer(0, int(s.area.size()) - 1));
            s.area.insert(s.area.begin() + std::ptrdiff_t(at), s.area[at]);
        }
        if (integer(0, 2) == 0) s.area.pop_back();
        if (where == frame::utm_placed) {
            s.position = {cx + uniform(-100, 100), cy + uniform(-100, 100), 0};
            s.angle = uniform(-3, 3);
        } else if (where == frame::local && integer(0, 1) == 0) {
            s.position = {uniform(-20, 20), uniform(-20, 20), 0};
            s.angle = uniform(-3, 3);
        }
        // Model coordinates: the area's, unplaced (the builder places both).
        const auto unplace = [&](double x, double y) {
            const double dx = x - s.position.x, dy = y - s.position.y;
            const double c = std::cos(-s.angle), sn = std::sin(-s.angle);
            return vertex_3ds{float(dx * c - dy * sn), float(dx * sn + dy * c), 0.0f};
        };
        const auto at_area = [&](double x, double y, double z) {
            vertex_3ds v = unplace(x, y);
            v.z = float(z);
            return v;
        };
        // The lowest vertex lies at -low; some lie at +low, which the
        // neighbour step takes for the base level too.
        const double low = uniform(30, 35);
        const auto height = [&] {
            const int pick = integer(0, 9);
            return pick == 0 ? low : pick == 1 ? low + 4e-6 : uniform(30, 40);
        };
        std::vector<vertex_3ds> terrain;
        terrain.push_back(at_area(cx, cy, -low));
        const int columns = integer(5, columns_at_most);
        const double step = 2.4 * size / columns;
        const bool jitter = where != frame::utm_models;
        for (int r = 0; r <= columns; ++r) {
            for (int c = 0; c <= columns; ++c) {
                const double x = cx - 1.2 * size + c * step + (jitter ? uniform(-0.3, 0.3) : 0.0);
                const double y = cy - 1.2 * size + r * step + (jitter ? uniform(-0.3, 0.3) : 0.0);
                terrain.push_back(at_area(x, y, height()));
            }
        }
        // Vertices on the outline's edges, some of them twice.
        for (std::size_t i = 0; i + 1 < s.area.size(); ++i) {
            for (int k = integer(0, 3); k > 0; --k) {
                const double t = uniform(0, 1);
                const vertex_3ds v = at_area(s.area[i].x + t * (s.area[i + 1].x - s.area[i].x),
                                             s.area[i].y + t * (s.area[i + 1].y - s.area[i].y), height());
                terrain.push_back(v);
                if (integer(0, 4) == 0) terrain.push_back(v);
            }
        }
        // Vertices with a coordinate that is not finite, anywhere in the list:
        // on an outline edge, inside, and a height below the lowest.
        const float strange[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
        const auto spoil = [&](vertex_3ds v) {
            (integer(0, 2) == 0 ? v.x : integer(0, 1) == 0 ? v.y : v.z) = strange[integer(0, 2)];
            return v;
        };
        for (int k = integer(0, 4); k > 0; --k) {
            const std::size_t at = std::size_t(integer(0, int(terrain.size()) - 1));
            terrain.insert(terrain.begin() + std::ptrdiff_t(at), spoil(terrain[at]));
        }
        s.terrain = split(terrain);
        const auto triangles = [&](int count, double z) {
            std::vector<mesh> model(std::size_t(integer(1, 3)));
            for (int t = 0; t < count; ++t) {
                mesh& m = model[std::size_t(integer(0, int(model.size()) - 1))];
                const double x = cx + uniform(-1.2, 1.2) * size, y = cy + uniform(-1.2, 1.2) * size;
                const auto first = static_cast<std::uint16_t>(m.vertices.size());
                for (int k = 0; k < 3; ++k) m.vertices.push_back(at_area(x + uniform(-6, 6), y + uniform(-6, 6), z + uniform(0, 1)));
                if (integer(0, 5) == 0) m.vertices[first + std::size_t(integer(0, 2))] = spoil(m.vertices[first]);
                m.faces.push_back({first, std::uint16_t(first + 1), std::uint16_t(first + 2)});
                // A face that names no vertex of its mesh.
                if (integer(0, 7) == 0) m.faces.push_back({first, std::uint16_t(first + 1), std::uint16_t(first + 90)});
            }
            if (count == 0) model.clear();
            return model;
        };
        s.road = triangles(integer(0, 12), 35);
        s.water = triangles(integer(0, 12), 31);
        return s;
    }

    // The vertices in one to three meshes, in order.
    std::vector<mesh> split(const std::vector<vertex_3ds>& vertices)
    {
        std::vector<mesh> model(std::size_t(integer(1, 3)));
        const std::size_t per = vertices.size() / model.size() + 1;
        for (std::size_t i = 0; i < vertices.size(); ++i) model[i / per].vertices.push_back(vertices[i]);
        return model;
    }

private:
    std::mt19937 random_;
};

class TerrainDifferential : public TerrainTest {
protected:
    host_error build(const terrain_job& job)
    {
        return in_command([&] { return terrain_mesh_builder::instance().build(job); });
    }

    // The mesh made from the transcription's lists.
    fake_host::element_made literal_mesh(const scene& s, const terrain_job& job)
    {
        literal_build literal(s);
        literal.run(!s.road.empty(), !s.water.empty());
        fake_host::made().elements.clear();
        const auto to_host = [](const auto& list) {
            QZ::HostVector<std::decay_t<decltype(list[0])>> v(list.begin(), list.end());
            return v;
        };
        const host_error result = in_command([&] {
            return terrain_mesh_builder::instance().create_mesh(to_host(literal.outline), to_host(literal.points),
                                                                to_host(literal.lines), job, literal.base);
        });
        EXPECT_EQ(result, NoError);
        EXPECT_EQ(fake_host::made().elements.size(), 1u);
        return fake_host::made().elements.at(0);
    }

    terrain_job job_for(const scene& s, const std::string& name)
    {
        terrain_job job = job_with(s.area, write_model(name + "t.3ds", s.terrain));
        if (!s.road.empty()) job.road = write_model(name + "r.3ds", s.road);
        if (!s.water.empty()) job.water = write_model(name + "w.3ds", s.water);
        job.position = s.position;
        job.angle = s.angle;
        return job;
    }

    static void expect_same(const fake_host::element_made& got, const fake_host::element_made& want, int seed)
    {
        // Leaves the helper when the lengths differ, before the loop could read past the shorter
        // list.
        ASSERT_EQ(got.coords.size(), want.coords.size()) << seed;
        for (std::size_t i = 0; i < got.coords.size(); ++i) {
            // EXPECT_EQ and not a tolerance: both builds have to do the same arithmetic in the
            // same order.
            EXPECT_EQ(got.coords[i].x, want.coords[i].x) << seed << " point " << i;
            EXPECT_EQ(got.coords[i].y, want.coords[i].y) << seed << " point " << i;
        }
        EXPECT_EQ(got.mesh_z, want.mesh_z) << seed;
        ASSERT_EQ(got.level_coords.size(), want.level_coords.size()) << seed;
        for (std::size_t i = 0; i < got.level_coords.size(); ++i) {
            EXPECT_EQ(got.level_coords[i].x, want.level_coords[i].x) << seed << " level " << i;
            EXPECT_EQ(got.level_coords[i].y, want.level_coords[i].y) << seed << " level " << i;
            EXPECT_EQ(got.level_coords[i].z, want.level_coords[i].z) << seed << " level " << i;
        }
        EXPECT_EQ(got.level_ends, want.level_ends) << seed;
    }

    // Both builds of one scene, at a calendar second of its own (so other
    // targets), must make the same mesh.
    void expect_same_build(const scene& s, int seed)
    {
        // Stays held through both builds. The inside test takes its targets from the clock's
        // second, so a second passing between them would give the two builds different rays.
        sim::clock::set_time(1700000000 + 7 * seed);
        const terrain_job job = job_for(s, std::to_string(seed));
        const fake_host::element_made want = literal_mesh(s, job);
        // The wanted mesh has been copied by now, so the list can be emptied and then holds the
        // indexed build's mesh alone.
        fake_host::made().elements.clear();
        ASSERT_EQ(build(job), NoError) << seed;
        ASSERT_EQ(fake_host::made().elements.size(), 1u) << seed;
        expect_same(fake_host::made().elements[0], want, seed);
    }
};

TEST_F(TerrainDifferential, IndexedBuildMakesTheMeshOfTheFullScans)
{
    for (int seed = 1; seed <= 60; ++seed) {
        scene_maker maker{unsigned(seed)};
        const frame frames[] = {frame::utm_models, frame::utm_placed, frame::local};
        expect_same_build(maker.make(frames[seed % 3]), seed);
    }
}

// Outlines of hundreds to thousands of points over denser terrains: many
// edges in each fan and along each line.
TEST_F(TerrainDifferential, LargeOutlinesMakeTheMeshOfTheFullScans)
{
    for (int seed = 101; seed <= 112; ++seed) {
        scene_maker maker{unsigned(seed)};
        const int points = maker.integer(200, 3000);
        const frame frames[] = {frame::utm_models, frame::utm_placed, frame::local, frame::local};
        expect_same_build(maker.make(frames[seed % 4], points, 50), seed);
    }
}

TEST_F(TerrainDifferential, RepeatedAndClosingPointsGiveTheMeshOfTheCleanRing)
{
    scene_maker maker(7);
    scene clean = maker.make(frame::local);
    clean.area = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}, {-40, -40}};
    const auto mesh_of = [&](const std::vector<API_Coord>& area, const std::string& name) {
        scene s = clean;
        s.area = area;
        fake_host::made().elements.clear();
        EXPECT_EQ(build(job_for(s, name)), NoError);
        EXPECT_EQ(fake_host::made().elements.size(), 1u);
        return fake_host::made().elements.at(0);
    };
    const fake_host::element_made want = mesh_of(clean.area, "clean");
    EXPECT_GT(want.level_coords.size(), 50u);
    const std::vector<std::vector<API_Coord>> variants = {
        {{-40, -40}, {40, -40}, {40, -40}, {40, 40}, {-40, 40}, {-40, -40}},           // a corner twice
        {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}},                                 // open
        {{-40, -40}, {-40, -40}, {40, -40}, {40, 40}, {-40, 40}},                     // the first twice, open
        {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}, {-40, -40}, {-40, -40}},         // the closing point twice
        {{-40, -40}, {40, -40}, {40, 40}, {40, 40 + 0.5e-5}, {-40, 40}, {-40, -40}},  // nearly repeated
    };
    for (std::size_t v = 0; v < variants.size(); ++v) {
        for (std::int64_t second = 0; second < 3; ++second) {   // runs a second apart
            sim::clock::set_time(1700000000 + second);
            expect_same(mesh_of(variants[v], "v" + std::to_string(v)), want, int(v));
        }
    }
}

// Outlines through the targets of the second: every line of a cast then
// meets the outline at its target, so the edges there stop or count in every
// cast, wherever the point lies.
TEST(OutlineIndex, OutlineThroughTheTargetsGivesTheAnswersOfTheScan)
{
    sim::clock::set_time(1700000123);
    // Must follow set_time: the seed comes from the held second, and the targets drawn next are
    // then the ones that a query in this second uses.
    ray_test::seed();
    std::vector<vec3> targets;
    for (int k = 0; k < 8; ++k) targets.push_back(ray_test::draw_target());
    const auto ring_through = [&](double offset) {
        // A star around (5, 5) with a corner, or an edge's middle, at each target.
        std::vector<vec3> ring{{-20, -20, 0}, {30, -20, 0}};
        for (const vec3& t : targets) {
            // The two points are 2.8 * offset apart. An offset of 0 gives the same corner twice,
            // 1e-6 an edge of 2.8e-6 that is shorter than 1e-5, and 1e-3 a real edge whose middle
            // is the target.
            ring.push_back({t.x - offset, t.y - offset, 0});
            ring.push_back({t.x + offset, t.y + offset, 0});
            ring.push_back({30, 5 + t.y, 0});
        }
        ring.push_back({-20, 30, 0});
        ring.push_back(ring.front());
        return ring;
    };
    for (const double offset : {0.0, 1e-6, 1e-3}) {
        const std::vector<vec3> ring = ring_through(offset);
        const outline_index index(ring);
        for (int i = -12; i <= 24; ++i) {
            for (int j = -12; j <= 24; ++j) {
                // The grid runs from (-16.43, -15.46) to (32.89, 30.98) in uneven steps, 37 by 37
                // points.
                const vec3 p{1.37 * i + 0.01, 1.29 * j + 0.02, 0};
                EXPECT_EQ(index.in_polygon(p), point_in_polygon(p, ring)) << offset << " " << i << " " << j;
            }
        }
    }
    // These tests have no fixture, so the clock is given back by hand.
    sim::clock::use_system_time();
}

// An edge parallel to the first ray, far from it, stops that cast after the
// crossing counted before it; the answer then comes from the next ray, which
// misses the crossed edge of this open outline.
TEST(OutlineIndex, FarParallelEdgeStopsTheCast)
{
    sim::clock::set_time(1700000321);
    ray_test::seed();
    const vec3 target = ray_test::draw_target();
    const vec3 p{target.x + 50, target.y + 20, 0};
    const double dx = target.x - p.x, dy = target.y - p.y, length = std::hypot(dx, dy);
    // The unit normal of the ray, used to place points at known distances to its side.
    const double nx = -dy / length, ny = dx / length;
    // Half a ray's length past the target. The edge from a to b crosses the ray there at a right
    // angle, 3 to each side.
    const vec3 beyond{p.x + 1.5 * dx, p.y + 1.5 * dy, 0};
    const vec3 a{beyond.x + 3 * nx, beyond.y + 3 * ny, 0}, b{beyond.x - 3 * nx, beyond.y - 3 * ny, 0};
    // Edge c to d has the ray's own direction and lies 200 to the side. b and c are on the same
    // side of the ray, so the edge between them does not cross it.
    const vec3 c{p.x - 200 * nx, p.y - 200 * ny, 0}, d{c.x + dx, c.y + dy, 0};
    const std::vector<vec3> with_parallel{a, b, c, d}, without{a, b, c};
    // Makes sure that the stop changes the answer; otherwise an index that overlooked the parallel
    // edge would pass as well. It depends on the targets of the second set above, so another
    // second has to meet it too.
    ASSERT_NE(point_in_polygon(p, with_parallel), point_in_polygon(p, without));
    EXPECT_EQ(outline_index(with_parallel).in_polygon(p), point_in_polygon(p, with_parallel));
    EXPECT_EQ(outline_index(without).in_polygon(p), point_in_polygon(p, without));
    sim::clock::use_system_time();
}

// The inside test costs edge tests of the edges near the ray only: four
// times the outline's points over the same area, about twice the tests.
TEST(OutlineIndexCost, CastsTestTheEdgesAlongTheRay)
{
    const auto circle = [](int n) {
        std::vector<vec3> ring;
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * std::numbers::pi * (i % n) / n;
            ring.push_back({500 + 400 * std::cos(a), 500 + 400 * std::sin(a), 0});
        }
        return ring;
    };
    const auto visits = [&](int n) {
        const std::vector<vec3> ring = circle(n);
        const outline_index index(ring);
        for (int k = 0; k < 50; ++k) {
            const vec3 p{300 + 8.0 * k, 450 + 3.0 * k, 0};
            EXPECT_EQ(index.in_polygon(p), point_in_polygon(p, ring));
        }
        return index.edge_visits();
    };
    const std::size_t small = visits(2000), large = visits(8000);
    EXPECT_LT(large, 3 * small);
    EXPECT_LT(small, 50u * 2000u / 10);
}

// A rectangle whose top is a saw of `teeth` teeth of the given height and
// lean (each flank runs lean x height across), from (20, 20) to (220, 120).
std::vector<vec3> sawtooth_rectangle(int teeth, double height, double lean, const vec3& at)
{
    std::vector<vec3> ring{{at.x + 20, at.y + 20, 0}, {at.x + 220, at.y + 20, 0}, {at.x + 220, at.y + 120, 0}};
    const double run = lean * height;
    for (int k = teeth; k > 0; --k) {
        const double x = at.x + 20 + 2 * run * k;
        ring.push_back({x, at.y + 120, 0});
        ring.push_back({x - run, at.y + 120 + height, 0});
    }
    ring.push_back({at.x + 20, at.y + 120, 0});
    ring.push_back(ring.front());
    return ring;
}

// Steep edges of a fine saw are in the grids like every other edge: the
// plan tests of points away from it, whose rays' lines run away from it,
// test about as many edges whatever the number of teeth. The saws lean 5e-5
// (a tooth 1 mm wide) and 2e-7 (slopes past a million); they start at the
// rectangle's top left corner, and the points lie right of it.
TEST(OutlineIndexCost, SteepSawCostsOnlyNearIt)
{
    for (const vec3 at : {vec3{0, 0, 0}, vec3{600000, 6600000, 0}}) {
        for (const double lean : {5e-5, 2e-7}) {
            const double height = lean > 1e-6 ? 10.0 : 100.0;
            const auto visits = [&](int teeth) {
                sim::clock::set_time(1700000400);
                const std::vector<vec3> ring = sawtooth_rectangle(teeth, height, lean, at);
                const outline_index index(ring);
                for (int i = 0; i < 20; ++i) {
                    for (int j = 0; j < 10; ++j) {
                        const vec3 p{at.x + 40.3 + 8.5 * i, at.y + 25.1 + 7.5 * j, 0};
                        EXPECT_FALSE(index.on_outline(p));
                        EXPECT_TRUE(index.in_polygon(p));
                        if (j == 0 && teeth < 4000) {
                            EXPECT_TRUE(point_in_polygon(p, ring));
                        }
                    }
                }
                return index.edge_visits();
            };
            const std::size_t small = visits(2000), large = visits(8000);
            EXPECT_LT(large, small + small / 2 + 100) << at.x << " lean " << lean;
            EXPECT_LT(small, 200u * 20u) << at.x << " lean " << lean;
        }
    }
    sim::clock::use_system_time();
}

// A query point that is not finite is answered without a cast, and its
// on-outline test looks at no edge, whatever the outline's size.
TEST(OutlineIndexCost, PointThatIsNotFiniteCostsNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const int teeth : {100, 4000}) {
        const std::vector<vec3> ring = sawtooth_rectangle(teeth, 10.0, 5e-5, {600000, 6600000, 0});
        const outline_index index(ring);
        for (const vec3 p : {vec3{nan, 6600050, 0}, vec3{600050, inf, 0}, vec3{-inf, nan, 0}}) {
            EXPECT_FALSE(index.in_polygon(p));
            EXPECT_FALSE(index.on_outline(p));
        }
        EXPECT_EQ(index.edge_visits(), 0u) << teeth;
    }
}

} // namespace
