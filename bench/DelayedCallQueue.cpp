// Queue churn of the delayed-call manager, as coroutines cause it: a call queued per step and
// removed when it runs. The manager's queue takes its tree nodes from a fixed-block pool; the
// baseline is the same ordered multiset on the general allocator.
#include <benchmark/benchmark.h>

#include <chrono>
#include <set>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
constexpr int kPendingCalls = 256;
constexpr int kStepsPerRound = 4096;

template <class Container> void Churn(Container& queue, float& time)
{
    for (int i = 0; i < kStepsPerRound; ++i)
    {
        DelayedCall call = {};
        call.dueTime = time + float(i % 17) * 0.01f;
        queue.insert(call);
        queue.erase(queue.begin());
    }
    time += 1.0f;
}

template <class Container> void Fill(Container& queue)
{
    for (int i = 0; i < kPendingCalls; ++i)
    {
        DelayedCall call = {};
        call.dueTime = float(i) * 0.001f;
        queue.insert(call);
    }
}

typedef std::multiset<DelayedCall> GeneralQueue;

void PooledQueue(benchmark::State& state)
{
    DelayedCallManager::Container queue;
    Fill(queue);
    float time = 0.0f;
    for (auto _ : state)
        Churn(queue, time);
}
BENCHMARK(PooledQueue)->Unit(benchmark::kMicrosecond);

void GeneralAllocatorQueue(benchmark::State& state)
{
    GeneralQueue queue;
    Fill(queue);
    float time = 0.0f;
    for (auto _ : state)
        Churn(queue, time);
}
BENCHMARK(GeneralAllocatorQueue)->Unit(benchmark::kMicrosecond);

// Both in one run: the speed-up of the pooled queue, as a counter.
void PooledSpeedup(benchmark::State& state)
{
    DelayedCallManager::Container pooled;
    GeneralQueue general;
    Fill(pooled);
    Fill(general);
    float pooledTime = 0.0f, generalTime = 0.0f;
    double pooledSeconds = 0, generalSeconds = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        Churn(pooled, pooledTime);
        auto middle = std::chrono::steady_clock::now();
        Churn(general, generalTime);
        auto end = std::chrono::steady_clock::now();
        pooledSeconds += std::chrono::duration<double>(middle - start).count();
        generalSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["speedup_vs_general_allocator"] = generalSeconds / pooledSeconds;
}
BENCHMARK(PooledSpeedup)->Unit(benchmark::kMicrosecond);
} // namespace

// The pool registers with the allocator registry, a runtime static.
