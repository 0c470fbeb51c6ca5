// Per-frame objects from a chunk allocator against the memory manager: each round takes 256
// small blocks of mixed sizes, touches them and then drops them all, as a renderer's per-frame
// objects are (a reset keeping the first chunk, against freeing each block). "speedup" is the
// memory manager's time over the chunk allocator's, both measured in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/Utilities/ChunkAllocator.h"

namespace
{
constexpr int kRounds = 200;
constexpr int kBlocks = 256;
constexpr size_t kSizes[] = {48, 24, 96, 64, 160, 32, 72, 40};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ChunkRounds(ChunkAllocator& allocator)
{
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            char* block = static_cast<char*>(allocator.Allocate(kSizes[(round + i) % kSizeCount], 16));
            block[0] = char(i);
            benchmark::DoNotOptimize(block);
        }
        allocator.Reset(true);
    }
    benchmark::ClobberMemory();
    return Seconds(start);
}

double ManagerRounds()
{
    void* blocks[kBlocks];
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] =
                MemoryAllocate(kSizes[(round + i) % kSizeCount], 16, kMemRenderer, 0, __FILE__, __LINE__);
            static_cast<char*>(blocks[i])[0] = char(i);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 0; i < kBlocks; ++i)
            MemoryFree(blocks[i], kMemRenderer);
    }
    benchmark::ClobberMemory();
    return Seconds(start);
}

void ChunkAllocatorVersusMemoryManager(benchmark::State& state)
{
    ChunkAllocator allocator(32 * 1024, kMemRenderer);
    double chunkSeconds = 0, managerSeconds = 0;
    for (auto _ : state)
    {
        managerSeconds += ManagerRounds();
        const double seconds = ChunkRounds(allocator);
        chunkSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double blocks = double(state.iterations()) * kRounds * kBlocks;
    state.counters["chunk_ns_per_block"] = chunkSeconds * 1e9 / blocks;
    state.counters["manager_ns_per_block"] = managerSeconds * 1e9 / blocks;
    state.counters["speedup"] = managerSeconds / chunkSeconds;
}
BENCHMARK(ChunkAllocatorVersusMemoryManager)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

