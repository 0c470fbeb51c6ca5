// Short-lived blocks from the temporary stack against malloc/free: each round takes four
// blocks of mixed sizes, touches them and gives them back newest first, as temporary users do.
// "speedup" is malloc's time over the stack's, both measured in the same iteration; once for
// a stack used directly and once through the memory manager's "TempAlloc" label.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
constexpr int kRounds = 10000;
constexpr size_t kSizes[] = {48, 200, 1000, 24, 3000, 96, 512, 64, 160, 2048, 32, 700};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

template <typename Alloc, typename Free> double Rounds(Alloc alloc, Free release)
{
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
    {
        void* blocks[4];
        for (int i = 0; i < 4; ++i)
        {
            blocks[i] = alloc(kSizes[(round + i * 5) % kSizeCount]);
            static_cast<char*>(blocks[i])[0] = char(i);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 3; i >= 0; --i)
            release(blocks[i]);
    }
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MallocRounds()
{
    return Rounds([](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

template <typename Run> void CompareWithMalloc(benchmark::State& state, Run run)
{
    double stackSeconds = 0, mallocSeconds = 0;
    for (auto _ : state)
    {
        mallocSeconds += MallocRounds();
        const double seconds = run();
        stackSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double pairs = double(state.iterations()) * kRounds * 4;
    state.counters["stack_ns_per_pair"] = stackSeconds * 1e9 / pairs;
    state.counters["malloc_ns_per_pair"] = mallocSeconds * 1e9 / pairs;
    state.counters["speedup"] = mallocSeconds / stackSeconds;
}

void StackAllocatorVersusMalloc(benchmark::State& state)
{
    StackAllocator stack(65536, "ALLOC_TEMP_BENCH");
    CompareWithMalloc(state,
                      [&]
                      {
                          return Rounds([&](size_t size) { return stack.Allocate(size, 16); },
                                        [&](void* p) { stack.Deallocate(p); });
                      });
}
BENCHMARK(StackAllocatorVersusMalloc)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void TempAllocLabelVersusMalloc(benchmark::State& state)
{
    CompareWithMalloc(state,
                      []
                      {
                          return Rounds(
                              [](size_t size)
                              { return MemoryAllocate(size, 16, kMemTempAlloc, 0, __FILE__, __LINE__); },
                              [](void* p) { MemoryFree(p, kMemTempAlloc); });
                      });
}
BENCHMARK(TempAllocLabelVersusMalloc)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

