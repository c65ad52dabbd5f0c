// The stand-in host's polygon split ('REPO') on large outlines that are not
// simple, at map coordinates, each at 20,000 and 80,000 corners: the ratio of
// the two times is the growth for 4x the corners (n log n allows about 4.5x).
//
// Three shapes: the area outline of big_import.py (a ring with seven lobes),
// a ring whose corners alternate between two radii (a local minimum at every
// other corner on its sides), and a comb (a tooth at every other corner, all
// crossed by one line). Each has two neighbouring corners swapped, so its
// edges cross once.
#include "polygon_split.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double east = 600'000.0;
constexpr double north = 6'600'000.0;
constexpr double side = 999.0;

using outline = std::vector<plan_point>;

outline lobed_ring(int n)
{
    outline points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = side * (0.45 + 0.02 * std::sin(7 * a));
        points.push_back({east + side / 2 + r * std::cos(a), north + side / 2 + r * std::sin(a)});
    }
    return points;
}

outline jagged_ring(int n)
{
    outline points;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r = side * (i % 2 == 0 ? 0.45 : 0.451);
        points.push_back({east + side / 2 + r * std::cos(a), north + side / 2 + r * std::sin(a)});
    }
    return points;
}

outline comb(int n)
{
    outline points;
    const int teeth = n / 2 - 1;
    for (int i = 0; i < teeth; ++i) {
        points.push_back({east + i, north});
        points.push_back({east + i + 0.5, north + 1.0});
    }
    points.push_back({east + teeth, north + 10.0});
    points.push_back({east, north + 10.0});
    return points;
}

template <outline (*make)(int)>
void BM_SplitIntoSimplePieces(benchmark::State& state)
{
    outline points = make(static_cast<int>(state.range(0)));
    std::swap(points[points.size() / 3], points[points.size() / 3 + 1]);
    const std::vector<std::int32_t> ends{static_cast<std::int32_t>(points.size())};
    std::size_t pieces = 0;
    for (auto _ : state) {
        const std::vector<polygon_piece> split = split_into_simple_pieces(points, ends);
        pieces = split.size();
        benchmark::DoNotOptimize(split.data());
    }
    state.counters["corners"] = static_cast<double>(points.size());
    state.counters["pieces"] = static_cast<double>(pieces);
}

} // namespace

// The lobed ring also at the size of a large area outline.
BENCHMARK(BM_SplitIntoSimplePieces<lobed_ring>)
    ->Arg(20'000)
    ->Arg(80'000)
    ->Arg(1'300'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitIntoSimplePieces<jagged_ring>)->Arg(20'000)->Arg(80'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitIntoSimplePieces<comb>)->Arg(20'000)->Arg(80'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
