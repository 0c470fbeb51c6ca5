#pragma once
// Pool of worker threads ("VantuWorker") and a fixed table of job groups. A caller opens a
// group for a number of jobs, submits up to that many, then waits for the group exactly once,
// running the group's remaining jobs itself while it waits; afterwards the group is free.
// One thread submits to and waits for a given group. Without workers every job runs inside
// SubmitJob.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Threads/LightweightMutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

typedef int32_t (*JobFunction)(void* userData);

struct Job
{
    JobFunction function;
    void* userData;
    int32_t* result; // may be null
};

struct JobGroup
{
    // -1 when free; otherwise 1 for the waiter plus 1 per submitted job not yet finished.
    std::atomic<int32_t> state{-1};
    // Workers that may still claim from this group lock-free; changed under the scheduler's
    // lock. A group is not reset while this is non-zero, so a stale claim cannot succeed.
    int32_t activeWorkers = 0;
    std::atomic<int32_t> nextJob{0};
    std::atomic<int32_t> jobCount{0};
    // Grows in steps of 256 jobs and keeps its memory between batches.
    dynamic_array<Job> jobs{kMemDynamicArray};
    // Signalled when the last job of the group finishes.
    Semaphore done;
};

class JobScheduler
{
  public:
    static constexpr int kMaxWorkers = 128;
    static constexpr int kJobGroupCount = 16;

    // Workers for a processor count: one processor is left to the main thread.
    static int WorkerCountForProcessors(int processorCount);

    // Processor -1 lets every worker run anywhere; otherwise worker i is recorded for
    // firstProcessor + i.
    JobScheduler(int workerCount, int groupCount, int firstProcessor);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Group ID, or -1 when every group is in use.
    int CreateJobGroup(int jobCount);
    bool SubmitJob(int group, JobFunction function, void* userData, int32_t* result);
    void WaitForJobGroup(int group);

    int GetWorkerCount() const { return m_WorkerCount; }

  private:
    static void* WorkerLoop(void* self);
    bool FetchNextJob(int& currentGroup, Job& job);
    static bool ClaimJob(JobGroup& group, Job& job);
    static void RunJob(JobGroup& group, const Job& job);
    bool IsValidGroup(int group) const { return group >= 0 && group < m_GroupCount; }
    int TryCreateJobGroup(int jobCount, bool skipGroupsWithWorkers);
    void WakeWorkers(int unclaimedJobs);

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_WorkerCount = 0;
    Thread* m_Workers = nullptr;
    std::atomic<bool> m_Quit{false};
    // Guards group selection, active-worker counts and group creation.
    LightweightMutex m_Lock;
    // Idle workers sleep here.
    Semaphore m_WorkAvailable;
    std::atomic<int32_t> m_IdleWorkers{0};
    // The group workers look at first; changed without the lock by the waiting thread.
    std::atomic<int32_t> m_PreferredGroup{0};
};

// The process's scheduler: created at engine graphics start, destroyed at shutdown.
void CreateJobScheduler();
void DestroyJobScheduler();
JobScheduler* GetJobScheduler();
