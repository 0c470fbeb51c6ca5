// The TLSF pool against the C library's malloc/free on the same mixed-size workload: random
// allocations and releases over 1024 slots, sizes mostly small with a tail of larger blocks.
// "speedup" is malloc's time over the pool's, both measured in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/TlsfPool.h"

namespace
{
// Replays one fixed list of operations through either allocator and reports the cost per
// operation. The list is generated once from a constant seed, so both allocators see identical
// slots and sizes. An operation toggles its slot: an empty one receives a block, a filled one
// gives its block back. Every run ends by releasing what is left, so a pool can be reused by the
// next iteration.
constexpr size_t kSlots = 1024;
constexpr size_t kOperations = 200000;
constexpr size_t kPoolBytes = size_t(64) << 20;

struct Operation
{
    uint32_t slot;
    uint32_t size;
};

const std::vector<Operation>& Workload()
{
    static const std::vector<Operation> operations = []
    {
        std::mt19937 random(42);
        std::vector<Operation> ops(kOperations);
        for (Operation& op : ops)
        {
            // Out of 100 draws about 75 give 8 to 255 bytes, 20 give 256 to 4095 and 5 give 4096
            // to 32767. Even 1024 slots of the largest size need under 32 MiB, half of the pool.
            const unsigned kind = random() % 100;
            const uint32_t size = kind < 75   ? 8 + random() % 248
                                  : kind < 95 ? 256 + random() % 3840
                                              : 4096 + random() % 28672;
            // The size goes unused when the slot turns out to be occupied at replay.
            op = {uint32_t(random() % kSlots), size};
        }
        return ops;
    }();
    return operations;
}

template <typename Alloc, typename Free> double RunWorkload(Alloc alloc, Free release)
{
    void* slots[kSlots] = {};
    const auto start = std::chrono::steady_clock::now();
    for (const Operation& op : Workload())
    {
        void*& slot = slots[op.slot];
        if (slot)
        {
            release(slot);
            slot = nullptr;
        }
        else
        {
            slot = alloc(op.size);
            // Touches the block, so alloc must not return null.
            static_cast<char*>(slot)[0] = 1;
        }
    }
    for (void* p : slots)
        if (p)
            release(p);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The member order matters, as the pool is created inside the memory initialised before it. Pass
// it by reference: a copy would free the same memory again.
struct Pool
{
    void* memory = LowLevelAllocator::Malloc(kPoolBytes);
    tlsf_pool pool = tlsf_create(memory, kPoolBytes);
    ~Pool() { LowLevelAllocator::Free(memory); }
};

double RunTlsf(Pool& pool)
{
    return RunWorkload([&](size_t size) { return tlsf_malloc(pool.pool, size); },
                       [&](void* p) { tlsf_free(pool.pool, p); });
}

double RunMalloc()
{
    return RunWorkload([](size_t size) { return malloc(size); }, [](void* p) { free(p); });
}

void TlsfPoolVersusMalloc(benchmark::State& state)
{
    Pool pool;
    double tlsfSeconds = 0, mallocSeconds = 0;
    for (auto _ : state)
    {
        mallocSeconds += RunMalloc();
        const double tlsf = RunTlsf(pool);
        tlsfSeconds += tlsf;
        // Reports the pool's share alone, so the malloc half does not count towards the
        // benchmark's time or its minimum of two seconds.
        state.SetIterationTime(tlsf);
    }
    const double operations = double(state.iterations()) * double(kOperations);
    state.counters["tlsf_ns_per_op"] = tlsfSeconds * 1e9 / operations;
    state.counters["malloc_ns_per_op"] = mallocSeconds * 1e9 / operations;
    state.counters["speedup"] = mallocSeconds / tlsfSeconds;
}
BENCHMARK(TlsfPoolVersusMalloc)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void MallocFree(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(RunMalloc());
}
BENCHMARK(MallocFree)->UseManualTime()->Unit(benchmark::kMillisecond);

void TlsfMallocFree(benchmark::State& state)
{
    Pool pool;
    for (auto _ : state)
        state.SetIterationTime(RunTlsf(pool));
}
BENCHMARK(TlsfMallocFree)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

