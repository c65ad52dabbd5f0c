// The DXF reader on the large generated drawing (dxf_drawing.hpp), beside
// the floor of one pass over the same bytes.
#include "readers/dxf/reader.hpp"

#include "dxf_drawing.hpp"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <span>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using dxf_bench::drawingBytes;

void BM_ReadDxf(benchmark::State& state)
{
    const std::span<const std::uint8_t> bytes = drawingBytes();
    std::size_t entities = 0;
    for (auto _ : state) {
        SimpleDxf::Reader reader;
        if (!reader.read(bytes)) state.SkipWithError("the drawing was not read");
        entities = reader.entities.size();
        benchmark::DoNotOptimize(reader.entities.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.counters["entities"] = static_cast<double>(entities);
}
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond);

// The same read with the freeing of the drawing left out of the time.
void BM_ReadDxfWithoutFreeing(benchmark::State& state)
{
    const std::span<const std::uint8_t> bytes = drawingBytes();
    for (auto _ : state) {
        auto reader = QZ::make_host<SimpleDxf::Reader>();
        if (!reader || !reader->read(bytes)) state.SkipWithError("the drawing was not read");
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadDxfWithoutFreeing)->Unit(benchmark::kMillisecond);

// The floor: one pass that looks at every byte once, finding the line ends.
void BM_OnePassOverTheBytes(benchmark::State& state)
{
    const std::span<const std::uint8_t> bytes = drawingBytes();
    for (auto _ : state) {
        std::size_t lines = 0;
        for (const std::uint8_t c : bytes) lines += (c == '\n') | (c == '\r');
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OnePassOverTheBytes)->Unit(benchmark::kMillisecond);

// The copy of the input that the reader keeps.
void BM_CopyTheBytes(benchmark::State& state)
{
    const std::span<const std::uint8_t> bytes = drawingBytes();
    for (auto _ : state) {
        QZ::HostVector<std::uint8_t> copy(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CopyTheBytes)->Unit(benchmark::kMillisecond);

} // namespace

// A host that runs for hours keeps the memory it has had in its pools; so
// must the benchmark's heap between iterations, or every read would pay the
// system for fresh pages that a running host already holds (and the figure
// would depend on how the allocator trims, not on the reader). A fresh
// process shows the first read's cost.
int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
