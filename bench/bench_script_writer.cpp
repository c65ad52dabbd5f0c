// The library-part creator on a large generated model: a grid of triangles
// over several materials, read, converted into its five sections and saved,
// against a host that only counts what it receives.
#include "generation/libpart_creator.hpp"
#include "support/host_table.hpp"
#include "host/host_version.hpp"
#include "host/library_records.hpp"
#include "host/libpart_records.hpp"
#include "package/chunk_writer_3ds.hpp"
#include "readers/3ds/chunk_ids_3ds.hpp"
#include "host/uni_string.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Sums the lengths passed to the section write over all iterations of a run. It is global because
// the write callback has no argument that could carry the benchmark's state.
std::int64_t script_bytes = 0;

// The project library into whose "QUORVIK Library" the parts are written.
std::filesystem::path& library_folder()
{
    static std::filesystem::path folder;
    return folder;
}

host_error counting_write(std::int32_t length, const char*)
{
    script_bytes += length;
    return NoError;
}

host_error report_write(void*, std::int32_t, const QZ::UniString*, ...) { return NoError; }
// Only the library request is answered with data: one library and index 0, which passes the range
// check of the folder search. Other requests report success and leave their arguments as they
// were.
host_error env_request(void*, std::uint32_t code, void* first, void* second, void*)
{
    if (code == host_request::GetLibraries) {
        API_LibraryInfo library{};
        library.location = QF::Location(QZ::UniString(library_folder().string().c_str(), CC_UTF8));
        static_cast<QZ::Array<API_LibraryInfo>*>(first)->Push(library);
        if (second != nullptr) *static_cast<std::int32_t*>(second) = 0;
    }
    return NoError;
}
host_error with_part(void*, host_libpart_record*) { return NoError; }
host_error section_new(const host_libpart_section_header*) { return NoError; }
host_error section_end(void*) { return NoError; }
host_error section_add(void*, const host_libpart_section_header*, QWHandle, const QZ::UniString*) { return NoError; }
host_error details_set(void*, const host_libpart_record*, QWHandle, const host_libpart_details_record*)
{
    return NoError;
}

host_error params_build(void*, const host_libpart_record*, QWHandle params, double*, double*, void*, QWHandle* data,
                        void*)
{
    return QWHandleToHandle(params, data);
}

// host_call casts each entry back to its slot's signature, so a stub with other parameters would
// compile here and yet be called wrongly. Slots left unfilled stay null and answer
// APIERR_NOTSUPPORTED.
const void* counting_table()
{
    static std::array<void*, host_build::function_table_entries> table{};
    table[std::size_t(host_slot::report_write)] = reinterpret_cast<void*>(&report_write);
    table[std::size_t(host_slot::env_request)] = reinterpret_cast<void*>(&env_request);
    table[std::size_t(host_slot::libpart_create)] = reinterpret_cast<void*>(&with_part);
    table[std::size_t(host_slot::libpart_section_new)] = reinterpret_cast<void*>(&section_new);
    table[std::size_t(host_slot::libpart_section_write)] = reinterpret_cast<void*>(&counting_write);
    table[std::size_t(host_slot::libpart_section_end)] = reinterpret_cast<void*>(&section_end);
    table[std::size_t(host_slot::libpart_section_add)] = reinterpret_cast<void*>(&section_add);
    table[std::size_t(host_slot::libpart_params_build)] = reinterpret_cast<void*>(&params_build);
    table[std::size_t(host_slot::libpart_details_set)] = reinterpret_cast<void*>(&details_set);
    table[std::size_t(host_slot::libpart_save)] = reinterpret_cast<void*>(&with_part);
    return table.data();
}

constexpr int material_count = 4;

// A wavy grid of side x side vertices, its triangles in material stripes.
std::vector<std::uint8_t> grid_model(int side)
{
    namespace id = chunk_id_3ds;
    // Counts and indices are written as 16 bits, which caps side at 182: 2 * 181 * 181 = 65,522
    // faces still fit, while side 183 would give 66,248.
    qpkg::ChunkWriter3ds w;
    w.begin(id::m3d_magic).begin(id::mdata);
    for (int m = 0; m < material_count; ++m) {
        w.begin(id::mat_entry).chunk_name(id::mat_name, "Material" + std::to_string(m));
        w.begin(id::mat_ambient).chunk_rgb_floats(id::color_f, 0.2f, 0.3f, 0.4f).end();
        if (m % 2 == 0) w.begin(id::mat_texmap).chunk_name(id::mat_mapname, "TEX.JPG").end();
        w.end();
    }
    w.begin(id::named_object).name("Grid").begin(id::tri_object);
    w.begin(id::point_array).u16(static_cast<std::uint16_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            w.f32(static_cast<float>(x)).f32(static_cast<float>(y)).f32(std::sin(x * 0.3f) * std::cos(y * 0.2f));
    w.end();
    const int quads = (side - 1) * (side - 1);
    w.begin(id::face_array).u16(static_cast<std::uint16_t>(2 * quads));
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            // Vertices are numbered row by row. With side 40, the cell at x = 3, y = 2 has v = 83,
            // right = 84, up = 123 and diagonal = 124; its triangles 83, 84, 124 and 83, 124, 123
            // share the diagonal and turn the same way.
            const auto v = static_cast<std::uint16_t>(y * side + x);
            const auto right = static_cast<std::uint16_t>(v + 1);
            const auto up = static_cast<std::uint16_t>(v + side);
            const auto diagonal = static_cast<std::uint16_t>(up + 1);
            w.u16(v).u16(right).u16(diagonal).u16(0);
            w.u16(v).u16(diagonal).u16(up).u16(0);
        }
    // The groups go inside the face array, which is still open here, and refer to the materials by
    // the names written above.
    for (int m = 0; m < material_count; ++m) {
        // Multiplying before dividing leaves no face out when the count is not a multiple of four:
        // 3,042 faces are cut at 0, 760, 1,521, 2,281 and 3,042, each stripe starting where the
        // last one ended.
        const int from = 2 * quads * m / material_count;
        const int to = 2 * quads * (m + 1) / material_count;
        w.begin(id::msh_mat_group).name("Material" + std::to_string(m)).u16(static_cast<std::uint16_t>(to - from));
        for (int f = from; f < to; ++f) w.u16(static_cast<std::uint16_t>(f));
        w.end();
    }
    w.end().end().end().end().end();   // faces, triangle object, named object, editor, main
    return w.bytes();
}

void BM_CreateFromGrid(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench-script-writer";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / ("grid" + std::to_string(side) + ".3ds");
    const std::vector<std::uint8_t> bytes = grid_model(side);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // The table and the library folder must be in place before the creator runs: its host calls go
    // through the one, and the library request reads the other.
    host_table::set(counting_table());
    library_folder() = folder;
    const QF::Location model(QZ::UniString(file.string().c_str(), CC_UTF8));
    // 179 is the last grid coordinate at side 180; the heights, a sine times a cosine, stay
    // between -1 and 1.
    constexpr std::array<double, 6> box = {0.0, 0.0, -1.0, 179.0, 179.0, 1.0};

    // The 3DS reader's trace goes to standard output; it is dropped while timing.
    std::ofstream dropped("/dev/null");
    // The old buffer is kept and put back after the loop, before dropped is destroyed; otherwise
    // std::cout would be left with a dead buffer.
    std::streambuf* const console = std::cout.rdbuf(dropped.rdbuf());
    // Each run starts from zero, since the benchmark library may call this function several times
    // with different iteration counts.
    script_bytes = 0;
    std::int32_t failed = 0;
    for (auto _ : state) {
        host_libpart_record part{};
        part.name[0] = u'G';
        const std::int32_t result = libpart_creator::instance().create_from_3ds(model, part, box, 1, 2, 3, 4, 5);
        benchmark::DoNotOptimize(result);
        // The byte count runs on across iterations, so the zero test catches a creator that has
        // written nothing so far in this run.
        if (result != 0 || script_bytes == 0) failed = 1;
    }
    std::cout.rdbuf(console);
    if (failed != 0) state.SkipWithError("the part could not be made");
    // Already a total over all iterations, so it is not multiplied by their number.
    state.SetBytesProcessed(script_bytes);
    state.counters["faces"] = 2.0 * (side - 1) * (side - 1);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_CreateFromGrid)->Arg(40)->Arg(180)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
