// The terrain mesh builder on a large generated terrain: a height field of
// n by n vertices one metre apart under an area outline along its border, a
// road strip across it and a water patch, against a fake host table.
//
// The area outline is a ring of k points inside the border (arguments n and
// k); the plan tests against it go through the outline's indexes. Beside
// the build: reading the same terrain model (file and 3DS reader), the
// figure the build is compared with.
#include "package/chunk_writer_3ds.hpp"
#include "fake_host.hpp"
#include "generation/terrain_mesh_builder.hpp"
#include "support/host_calls.hpp"
#include "support/host_table.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "readers/3ds/reader_3ds.hpp"
#include "support/file_reading.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <streambuf>
#include <string>
#include <vector>

#include <unistd.h>


namespace {

namespace id = chunk_id_3ds;

struct grid_mesh {
    std::vector<float> xyz;                 // x, y, z per vertex
    std::vector<std::uint16_t> faces;       // a, b, c per face
};

// A mesh of columns by rows vertices from (x0, y0), `step` apart, two faces
// a cell; heights from `height`.
float terrain_height(float x, float y) { return 40.0f + 3.0f * std::sin(x / 7.0f) + 2.0f * std::cos(y / 5.0f); }

template <class Height>
grid_mesh make_grid(int columns, int rows, float x0, float y0, float step, Height height)
{
    grid_mesh mesh;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float x = x0 + step * float(c), y = y0 + step * float(r);
            mesh.xyz.insert(mesh.xyz.end(), {x, y, height(x, y)});
        }
    }
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const auto v = static_cast<std::uint16_t>(r * columns + c);
            const auto right = static_cast<std::uint16_t>(v + 1), up = static_cast<std::uint16_t>(v + columns);
            mesh.faces.insert(mesh.faces.end(), {v, right, up, right, static_cast<std::uint16_t>(up + 1), up});
        }
    }
    return mesh;
}

void write_meshes(qpkg::ChunkWriter3ds& w, const grid_mesh& mesh)
{
    w.begin(id::named_object).name("grid").begin(id::tri_object);
    w.begin(id::point_array).u16(static_cast<std::uint16_t>(mesh.xyz.size() / 3));
    for (const float value : mesh.xyz) w.f32(value);
    w.end();
    w.begin(id::face_array).u16(static_cast<std::uint16_t>(mesh.faces.size() / 3));
    for (std::size_t f = 0; f < mesh.faces.size(); f += 3) w.u16(mesh.faces[f]).u16(mesh.faces[f + 1]).u16(mesh.faces[f + 2]).u16(0);
    w.end();
    w.end().end();
}

void write_model(const std::filesystem::path& path, const std::vector<grid_mesh>& meshes)
{
    qpkg::ChunkWriter3ds w;
    w.begin(id::m3d_magic).begin(id::mdata);
    for (const grid_mesh& mesh : meshes) write_meshes(w, mesh);
    w.end().end();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(w.bytes().data()), std::streamsize(w.size()));
}

// An n by n terrain in tiles of at most 200 by 200 vertices (16-bit indices).
std::vector<grid_mesh> terrain_tiles(int n)
{
    std::vector<grid_mesh> tiles;
    for (int r = 0; r < n; r += 200) {
        for (int c = 0; c < n; c += 200) {
            tiles.push_back(make_grid(std::min(200, n - c), std::min(200, n - r), float(c), float(r), 1, terrain_height));
        }
    }
    return tiles;
}


// Swallows the 3DS reader's trace for the duration of the benchmark.
class null_buffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

QF::Location location_of(const std::filesystem::path& path)
{
    return QF::Location(QZ::UniString(path.string().c_str(), CC_UTF8));
}

void BM_TerrainBuild(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int k = static_cast<int>(state.range(1));
    const float side = float(n - 1);
    const auto folder = std::filesystem::temp_directory_path() / ("quorvik-bench-terrain-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    write_model(folder / "terrain.3ds", terrain_tiles(n));
    write_model(folder / "road.3ds", {make_grid(2 * n, 2, 0.25f, side / 2, 0.5f, [](float x, float y) {
                    return terrain_height(x, y) + 0.1f;
                })});
    write_model(folder / "water.3ds", {make_grid(40, 40, side / 4, side / 4, 0.5f, [](float, float) { return 38.5f; })});
    const QF::Location terrain = location_of(folder / "terrain.3ds");
    const QF::Location road = location_of(folder / "road.3ds");
    const QF::Location water = location_of(folder / "water.3ds");

    host_table::set(fake_host::reset_table());
    terrain_job job;
    job.terrain = &terrain;
    job.road = &road;
    job.water = &water;
    job.contour_pen = 61;
    // A ring of k points, a little wobbly, inside the border.
    for (int i = 0; i <= k; ++i) {
        const double a = 2 * 3.141592653589793 * (i % k) / k;
        const double r = side * (0.45 + 0.02 * std::sin(7 * a));
        job.area.Push(API_Coord{side / 2 + r * std::cos(a), side / 2 + r * std::sin(a)});
    }

    const QZ::UniString title("Placing QUORVIK mesh elements", CC_UTF8);
    null_buffer sink;
    std::streambuf* const trace = std::cout.rdbuf(&sink);
    std::size_t level_coordinates = 0;
    for (auto _ : state) {
        fake_host::made().elements.clear();
        benchmark::DoNotOptimize(
            QLAPI_CallUndoableCommand(title, [&] { return terrain_mesh_builder::instance().build(job); }));
        level_coordinates = fake_host::made().elements.empty() ? 0 : fake_host::made().elements[0].level_coords.size();
    }
    std::cout.rdbuf(trace);
    state.counters["vertices"] = double(n) * n;
    state.counters["level_coords"] = double(level_coordinates);
    state.counters["outline"] =
        fake_host::made().elements.empty() ? 0.0 : double(fake_host::made().elements[0].coords.size() - 1);
    std::filesystem::remove_all(folder);
}

// Hostile terrains on an n by n grid: kind 0 an outline whose top is a comb
// of upright 1 mm teeth (10,000 points) starting at its top left corner,
// kind 1 the same comb leaning 5e-5 (each flank 0.5 mm across 10 m), kind 2
// the leaning comb over a terrain whose x are all NaN.
void BM_TerrainHostile(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const double side = double(n - 1);
    const auto folder = std::filesystem::temp_directory_path() / ("quorvik-bench-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<grid_mesh> tiles = terrain_tiles(n);
    if (kind == 2) {
        for (grid_mesh& tile : tiles) {
            for (std::size_t i = 0; i < tile.xyz.size(); i += 3) tile.xyz[i] = std::numeric_limits<float>::quiet_NaN();
        }
    }
    write_model(folder / "terrain.3ds", tiles);
    const QF::Location terrain = location_of(folder / "terrain.3ds");
    const QF::Location none;

    host_table::set(fake_host::reset_table());
    terrain_job job;
    job.terrain = &terrain;
    job.road = &none;
    job.water = &none;
    job.contour_pen = 61;
    const double lo = 0.05 * side, hi = 0.95 * side;
    job.area.Push(API_Coord{lo, lo});
    job.area.Push(API_Coord{hi, lo});
    job.area.Push(API_Coord{hi, hi});
    if (kind == 0) {
        for (int k = 2499; k >= 0; --k) {
            const double x = lo + 1e-3 * k;
            job.area.Push(API_Coord{x + 5e-4, hi});
            job.area.Push(API_Coord{x + 5e-4, hi + 1.0});
            job.area.Push(API_Coord{x, hi + 1.0});
            job.area.Push(API_Coord{x, hi});
        }
    } else {
        for (int k = 4999; k >= 0; --k) {
            const double x = lo + 1e-3 * k;
            job.area.Push(API_Coord{x + 1e-3, hi});
            job.area.Push(API_Coord{x + 5e-4, hi + 10.0});
        }
    }
    job.area.Push(API_Coord{lo, hi});
    job.area.Push(API_Coord{lo, lo});

    const QZ::UniString title("Placing QUORVIK mesh elements", CC_UTF8);
    null_buffer sink;
    std::streambuf* const trace = std::cout.rdbuf(&sink);
    for (auto _ : state) {
        fake_host::made().elements.clear();
        benchmark::DoNotOptimize(
            QLAPI_CallUndoableCommand(title, [&] { return terrain_mesh_builder::instance().build(job); }));
    }
    std::cout.rdbuf(trace);
    state.counters["vertices"] = double(n) * n;
    state.counters["outline"] = double(job.area.GetSize());
    std::filesystem::remove_all(folder);
}

// Reading the terrain model of BM_TerrainBuild: its file and the 3DS reader.
void BM_TerrainRead(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() / ("quorvik-bench-read-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    write_model(folder / "terrain.3ds", terrain_tiles(n));
    const QF::Location terrain = location_of(folder / "terrain.3ds");
    null_buffer sink;
    std::ostream quiet(&sink);
    std::size_t size = 0;
    for (auto _ : state) {
        byte_vector bytes;
        model_3ds model;
        benchmark::DoNotOptimize(read_file_bytes(bytes, terrain));
        benchmark::DoNotOptimize(read_3ds_model(model, bytes, quiet));
        size = bytes.size();
    }
    state.counters["bytes"] = double(size);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_TerrainRead)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TerrainBuild)
    ->Args({100, 500})
    ->Args({200, 2000})
    ->Args({400, 8000})
    ->Args({800, 32000})
    ->Args({800, 500})
    ->Args({800, 2000})
    ->Args({800, 8000})
    ->Args({100, 32000})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TerrainHostile)
    ->Args({316, 0})
    ->Args({632, 0})
    ->Args({316, 1})
    ->Args({632, 1})
    ->Args({316, 2})
    ->Args({632, 2})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
