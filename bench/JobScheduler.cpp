// Cost of handing one empty job to the scheduler (open a group, submit, wait) against calling
// the same function inline. The job figure carries its ratio to the inline call.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Platform/System/SystemInfo.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/JobScheduler.h"

namespace
{
int32_t EmptyJob(void*)
{
    return 0;
}

// Read through a volatile pointer so the inline call is not folded away.
JobFunction volatile g_Job = EmptyJob;
double g_InlineNanoseconds = 0;

template <typename Body> double NanosecondsPerIteration(benchmark::State& state, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return state.iterations() ? elapsed.count() / double(state.iterations()) : 0;
}

void InlineCall(benchmark::State& state)
{
    g_InlineNanoseconds = NanosecondsPerIteration(state,
                                                  []
                                                  {
                                                      int32_t result = g_Job(nullptr);
                                                      benchmark::DoNotOptimize(result);
                                                  });
}

void SubmitAndWait(benchmark::State& state, int workers)
{
    JobScheduler scheduler(workers, JobScheduler::kJobGroupCount, -1);
    state.counters["workers"] = workers;
    const double job = NanosecondsPerIteration(state,
                                               [&]
                                               {
                                                   int32_t result = -1;
                                                   const int group = scheduler.CreateJobGroup(1);
                                                   scheduler.SubmitJob(group, g_Job, nullptr, &result);
                                                   scheduler.WaitForJobGroup(group);
                                                   benchmark::DoNotOptimize(result);
                                               });
    if (g_InlineNanoseconds > 0)
        state.counters["x_inline"] = job / g_InlineNanoseconds;
}

void JobOnScheduler(benchmark::State& state)
{
    SubmitAndWait(state, JobScheduler::WorkerCountForProcessors(Platform::GetProcessorCount()));
}

void JobWithoutWorkers(benchmark::State& state)
{
    SubmitAndWait(state, 0);
}
} // namespace

// The inline baseline runs first: the others divide by its figure.
BENCHMARK(InlineCall);
BENCHMARK(JobOnScheduler)->UseRealTime();
BENCHMARK(JobWithoutWorkers);

