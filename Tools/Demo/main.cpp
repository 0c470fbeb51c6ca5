// Runs the engine core on its own: starts the memory manager and the runtime statics, logs
// through the engine's log channel, runs a batch of jobs on the job scheduler's workers and
// shuts everything down again in the reverse order.
#include <cstdio>

#include "Platform/Console/SystemLog.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
int SystemLogHook(int, const char* format, va_list args)
{
    Platform::SystemLogV(format, args);
    return 1;
}

int32_t SumOfSquares(void* userData)
{
    const int32_t n = *static_cast<int32_t*>(userData);
    int32_t sum = 0;
    for (int32_t i = 1; i <= n; ++i)
        sum += i * i;
    return sum;
}
} // namespace

int main()
{
    // Console lines also go to the system log when standard output cannot be positioned.
    fputc('\n', stdout);
    if (!Platform::IsStandardOutputPositionable())
        SetConsolePrintHook(SystemLogHook);

    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    LogString("Vantu engine core started");

    CreateJobScheduler();
    JobScheduler* scheduler = GetJobScheduler();
    constexpr int kJobs = 8;
    int32_t inputs[kJobs];
    int32_t results[kJobs] = {};
    const int group = scheduler->CreateJobGroup(kJobs);
    for (int i = 0; i < kJobs; ++i)
    {
        inputs[i] = 10 * (i + 1);
        scheduler->SubmitJob(group, SumOfSquares, &inputs[i], &results[i]);
    }
    scheduler->WaitForJobGroup(group);
    std::string line = FormatString("Ran %d jobs on %d workers:", kJobs, scheduler->GetWorkerCount());
    for (int32_t r : results)
        line += FormatString(" %d", r);
    LogString(line.c_str());
    DestroyJobScheduler();

    LogString("Vantu engine core shutting down");
    DestroyRuntimeStatics();
    GetProcessAllocator().ThreadCleanup();
    return 0;
}
