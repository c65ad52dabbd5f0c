// The 3DS reader on a large generated model, beside one plain pass over the
// same bytes: the reader's cost per byte against the floor of touching them.
#include "host_bytes.hpp"
#include "package/chunk_writer_3ds.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "readers/3ds/chunk_names_3ds.hpp"
#include "readers/3ds/reader_3ds.hpp"
#include "sim/control.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace id = chunk_id_3ds;

constexpr int mesh_count = 8;
constexpr int vertices_per_mesh = 65535;
constexpr int faces_per_mesh = 62500;   // 500,000 triangles in all
constexpr int material_count = 8;

std::string material_name(int i)
{
    return "Material " + std::to_string(i);
}

// Eight materials with colours, percentages and a texture map; eight meshes
// of 65,535 vertices on a grid, with texture coordinates and two material
// groups each.
QZ::HostVector<std::uint8_t> large_model()
{
    qpkg::ChunkWriter3ds w;
    w.begin(0x4D4D).begin(id::mdata);
    for (int m = 0; m < material_count; ++m) {
        w.begin(id::mat_entry).chunk_name(id::mat_name, material_name(m));
        w.begin(id::mat_ambient).chunk_rgb_bytes(id::color_24, 40, 40, 40).end();
        w.begin(id::mat_diffuse).chunk_rgb_floats(id::color_f, 0.8f, 0.5f, 0.2f).end();
        w.begin(id::mat_specular).chunk_rgb_bytes(id::lin_color_24, 255, 255, 255).end();
        w.begin(id::mat_transparency).chunk_u16(id::int_percentage, 10).end();
        w.begin(id::mat_texmap).chunk_name(id::mat_mapname, "texture_" + std::to_string(m) + ".jpg");
        w.chunk_f32(id::mat_map_uscale, 1.0f).chunk_f32(id::mat_map_vscale, 1.0f).end();
        w.end();
    }
    for (int k = 0; k < mesh_count; ++k) {
        w.begin(id::named_object).name("mesh " + std::to_string(k)).begin(id::tri_object);
        w.begin(id::point_array).u16(vertices_per_mesh);
        for (int v = 0; v < vertices_per_mesh; ++v) {
            w.f32(static_cast<float>(v % 256)).f32(static_cast<float>(v / 256)).f32(static_cast<float>(k));
        }
        w.end();
        w.begin(id::face_array).u16(faces_per_mesh);
        for (int f = 0; f < faces_per_mesh; ++f) {
            const auto a = static_cast<std::uint16_t>(f / 2 + (f / 2) / 255);
            w.u16(a).u16(static_cast<std::uint16_t>(a + 1)).u16(static_cast<std::uint16_t>(a + 256)).u16(7);
        }
        for (int g = 0; g < 2; ++g) {
            w.begin(id::msh_mat_group).name(material_name((2 * k + g) % material_count)).u16(faces_per_mesh / 2);
            for (int f = g; f < faces_per_mesh; f += 2) w.u16(static_cast<std::uint16_t>(f));
            w.end();
        }
        w.end();
        w.begin(id::tex_verts).u16(vertices_per_mesh);
        for (int v = 0; v < vertices_per_mesh; ++v) w.f32(static_cast<float>(v % 256) / 255.0f).f32(0.5f);
        w.end();
        w.end().end();
    }
    w.end().end();
    return host_bytes(w.bytes());
}

const QZ::HostVector<std::uint8_t>& model_bytes()
{
    static const QZ::HostVector<std::uint8_t> bytes = large_model();
    return bytes;
}

void BM_read_3ds_model(benchmark::State& state)
{
    const auto& bytes = model_bytes();
    const auto trace_path = std::filesystem::temp_directory_path() / "bench_read_3ds_trace.txt";
    std::ofstream trace(trace_path, std::ios::trunc);
    for (auto _ : state) {
        model_3ds model;
        const bool ok = read_3ds_model(model, bytes, trace);
        if (!ok || model.meshes.size() != mesh_count) state.SkipWithError("the model was not read whole");
        benchmark::DoNotOptimize(model.meshes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    trace.close();
    std::filesystem::remove(trace_path);
}

// The floor: every byte loaded once, eight at a time, and folded into a sum.
void BM_one_pass_over_bytes(benchmark::State& state)
{
    const auto& bytes = model_bytes();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            sum += word;
        }
        for (; i < bytes.size(); ++i) sum += bytes[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

// `objects` named objects of one triangle object and one list of three
// vertices each. Nested: the list inside the triangle object. Overlapping:
// the list after the object in the editor chunk, and the triangle object
// reaching to the end of the buffer, over all later lists. Both files have
// the same size.
QZ::HostVector<std::uint8_t> objects_file(int objects, bool overlapping)
{
    qpkg::ChunkWriter3ds w;
    w.begin(0x4D4D).begin(id::mdata);
    std::vector<std::size_t> tri_starts;
    const auto vertex_list = [&w](float x) {
        w.begin(id::point_array).u16(3);
        for (int v = 0; v < 3; ++v) w.f32(x).f32(static_cast<float>(v)).f32(0.0f);
        w.end();
    };
    for (int i = 0; i < objects; ++i) {
        w.begin(id::named_object).name("o");
        tri_starts.push_back(w.size());
        w.begin(id::tri_object);
        if (!overlapping) vertex_list(static_cast<float>(i));
        w.end().end();
        if (overlapping) vertex_list(static_cast<float>(i));
    }
    w.end().end();
    if (overlapping) {
        for (const std::size_t start : tri_starts) w.reach_to_end(start);
    }
    return host_bytes(w.bytes());
}

// `objects` named objects of one triangle object and one vertex list each.
// Short: every list holds nothing but its count, 65,535, and a skipped chunk
// after the objects holds the bytes of as many vertices, which every list
// announces as its own. Honest: the 65,535 vertices shared out among the
// lists. Both files have about the same size.
QZ::HostVector<std::uint8_t> short_lists_file(int objects, bool short_lists)
{
    constexpr int vertices = 65535;
    qpkg::ChunkWriter3ds w;
    w.begin(0x4D4D).begin(id::mdata);
    const int per_object = vertices / objects;
    for (int i = 0; i < objects; ++i) {
        w.begin(id::named_object).name("o").begin(id::tri_object);
        w.begin(id::point_array).u16(static_cast<std::uint16_t>(short_lists ? vertices : per_object));
        if (!short_lists) {
            for (int v = 0; v < per_object; ++v) w.f32(static_cast<float>(i)).f32(static_cast<float>(v)).f32(0.0f);
        }
        w.end().end().end();
    }
    if (short_lists) w.begin(0x0002).raw(std::vector<std::uint8_t>(std::size_t{vertices} * 12, 0)).end();
    w.end().end();
    return host_bytes(w.bytes());
}

// Reads `bytes`; counts the vertices kept, the host memory the model holds
// and the trace's bytes. The read may answer false when `must_succeed` is not
// set.
void read_counting(benchmark::State& state, const QZ::HostVector<std::uint8_t>& bytes, bool must_succeed)
{
    const auto trace_path = std::filesystem::temp_directory_path() / "bench_read_3ds_objects_trace.txt";
    std::ofstream trace(trace_path, std::ios::trunc);
    std::size_t vertices = 0;
    std::size_t model_bytes = 0;
    for (auto _ : state) {
        trace.seekp(0);
        const std::size_t live_before = sim::memory::counts().live_bytes;
        model_3ds model;
        if (!read_3ds_model(model, bytes, trace) && must_succeed) state.SkipWithError("the model was not read");
        model_bytes = sim::memory::counts().live_bytes - live_before;
        vertices = 0;
        for (const mesh_3ds& mesh : model.meshes) vertices += mesh.vertices.size();
        benchmark::DoNotOptimize(model.meshes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.counters["vertices_kept"] = static_cast<double>(vertices);
    state.counters["model_bytes"] = static_cast<double>(model_bytes);
    state.counters["trace_bytes"] = static_cast<double>(trace.tellp());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    trace.close();
    std::filesystem::remove(trace_path);
}

void BM_read_3ds_nested_objects(benchmark::State& state)
{
    read_counting(state, objects_file(static_cast<int>(state.range(0)), false), true);
}

void BM_read_3ds_overlapping_objects(benchmark::State& state)
{
    read_counting(state, objects_file(static_cast<int>(state.range(0)), true), true);
}

void BM_read_3ds_honest_lists(benchmark::State& state)
{
    read_counting(state, short_lists_file(static_cast<int>(state.range(0)), false), true);
}

// The first short list breaks the read off.
void BM_read_3ds_short_lists(benchmark::State& state)
{
    read_counting(state, short_lists_file(static_cast<int>(state.range(0)), true), false);
}

BENCHMARK(BM_read_3ds_model)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_3ds_nested_objects)->Arg(1500)->Arg(3000)->Arg(6000)->Arg(12000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_3ds_overlapping_objects)->Arg(1500)->Arg(3000)->Arg(6000)->Arg(12000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_3ds_honest_lists)->Arg(100)->Arg(400)->Arg(1600)->Arg(6400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_3ds_short_lists)->Arg(100)->Arg(400)->Arg(1600)->Arg(6400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_one_pass_over_bytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    init_chunk_name_table();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    free_chunk_name_table();
    return 0;
}
