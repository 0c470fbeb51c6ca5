/*
 * Times FormatString formatting one integer and supplies the benchmark program's main function.
 */
#include <benchmark/benchmark.h>
#include "Runtime/Core/Utilities/FormatString.h"
static void FormatStringInt(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatString("%d", 42));
}
BENCHMARK(FormatStringInt);
BENCHMARK_MAIN();
