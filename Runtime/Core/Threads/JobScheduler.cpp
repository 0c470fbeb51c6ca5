#include "Runtime/Core/Threads/JobScheduler.h"

#include <algorithm>

#include "Platform/System/SystemInfo.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
JobScheduler* g_JobScheduler = nullptr;
constexpr int64_t kJobArrayStep = 256;
} // namespace

int JobScheduler::WorkerCountForProcessors(int processorCount)
{
    return std::clamp(processorCount - 1, 0, kMaxWorkers);
}

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_GroupCount(std::max(groupCount, 0)), m_WorkerCount(std::max(workerCount, 0))
{
    m_Groups = new JobGroup[m_GroupCount];
    if (m_WorkerCount < 1)
        return;
    m_Workers = new Thread[m_WorkerCount];
    for (int i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].SetName("VantuWorker");
        m_Workers[i].Run(WorkerLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + i);
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        m_Quit = true;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // One signal per worker: each sleeps at most once more before it sees the flag.
        for (int i = 0; i < m_WorkerCount; ++i)
            m_WorkAvailable.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        delete[] m_Workers;
    }
    delete[] m_Groups;
}

void* JobScheduler::WorkerLoop(void* self)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(self);
    int currentGroup = -1;
    Job job;
    while (!scheduler.m_Quit)
    {
        if (scheduler.FetchNextJob(currentGroup, job))
        {
            RunJob(scheduler.m_Groups[currentGroup], job);
            continue;
        }
        scheduler.m_IdleWorkers.fetch_add(1);
        scheduler.m_WorkAvailable.Wait();
    }
    return nullptr;
}

bool JobScheduler::FetchNextJob(int& currentGroup, Job& job)
{
    // Staying on the preferred group needs no lock: this worker is still counted on it.
    if (currentGroup != -1 && currentGroup == m_PreferredGroup.load() &&
        ClaimJob(m_Groups[currentGroup], job))
        return true;

    m_Lock.Lock();
    if (currentGroup != -1)
        --m_Groups[currentGroup].activeWorkers;
    const int start = m_PreferredGroup.load();
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const int group = (start + i) % m_GroupCount;
        if (ClaimJob(m_Groups[group], job))
        {
            ++m_Groups[group].activeWorkers;
            m_PreferredGroup = group;
            currentGroup = group;
            m_Lock.Unlock();
            return true;
        }
    }
    currentGroup = -1;
    m_Lock.Unlock();
    return false;
}

bool JobScheduler::ClaimJob(JobGroup& group, Job& job)
{
    int32_t next = group.nextJob.load();
    while (next < group.jobCount.load())
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1))
        {
            job = group.jobs[next];
            return true;
        }
    }
    return false;
}

void JobScheduler::RunJob(JobGroup& group, const Job& job)
{
    const int32_t result = job.function(job.userData);
    if (job.result)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        *job.result = result;
    }
    if (group.state.fetch_sub(1) - 1 == 0)
        group.done.Signal();
}

bool JobScheduler::SubmitJob(int group, JobFunction function, void* userData, int32_t* result)
{
    if (m_WorkerCount < 1)
    {
        const int32_t value = function(userData);
        if (result)
            *result = value;
        return true;
    }
    // A group that is not open is refused too: a job put into a free group is one no one waits
    // for, and its finishing would drive the free state below -1 so the group is never handed out.
    if (!IsValidGroup(group) || m_Groups[group].state.load() < 0)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& target = m_Groups[group];
    // Only this thread submits to the group, so the count read here is the slot to fill.
    const int32_t index = target.jobCount.load();
    // A job past the room the group was created with would be written beyond the job array.
    if (size_t(index) >= target.jobs.size())
    {
        ErrorString("JobScheduler: more jobs submitted than the job group was created for");
        return false;
    }
    target.state.fetch_add(1);
    target.jobs[index] = Job{function, userData, result};
    target.jobCount.fetch_add(1);
    WakeWorkers(target.jobCount.load() - target.nextJob.load());
    return true;
}

void JobScheduler::WakeWorkers(int unclaimedJobs)
{
    for (int i = 0; i < unclaimedJobs && m_IdleWorkers.load() > 0; ++i)
    {
        if (m_IdleWorkers.fetch_sub(1) - 1 < 0)
        {
            m_IdleWorkers.fetch_add(1);
            return;
        }
        m_WorkAvailable.Signal();
    }
}

int JobScheduler::CreateJobGroup(int jobCount)
{
    // Prefer a group no worker is counted on, so that the creation need not wait.
    int group = TryCreateJobGroup(jobCount, true);
    if (group == -1)
        group = TryCreateJobGroup(jobCount, false);
    if (group == -1)
        ErrorString("JobScheduler: too many job groups");
    return group;
}

int JobScheduler::TryCreateJobGroup(int jobCount, bool skipGroupsWithWorkers)
{
    m_Lock.Lock();
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& group = m_Groups[i];
        if (group.state.load() != -1 || (skipGroupsWithWorkers && group.activeWorkers != 0))
            continue;
        group.state = 1;
        // A worker still counted here may yet try a lock-free claim: let it leave first.
        while (group.activeWorkers != 0)
        {
            m_Lock.Unlock();
            m_Lock.Lock();
        }
        group.nextJob = 0;
        group.jobCount = 0;
        const int64_t room =
            (std::max<int64_t>(jobCount, 0) + kJobArrayStep - 1) / kJobArrayStep * kJobArrayStep;
        if (group.jobs.size() < size_t(room))
            group.jobs.resize(size_t(room));
        m_Lock.Unlock();
        return i;
    }
    m_Lock.Unlock();
    return -1;
}

void JobScheduler::WaitForJobGroup(int group)
{
    // A group that is not open is refused too: its state would drop below -1 and the wait would
    // block for ever on a semaphore that no job will signal.
    if (!IsValidGroup(group) || m_Groups[group].state.load() < 0)
    {
        ErrorString("Invalid job group ID");
        return;
    }
    JobGroup& target = m_Groups[group];
    if (target.state.fetch_sub(1) - 1 != 0)
    {
        // Help with our own group instead of sleeping while jobs are left.
        m_PreferredGroup = group;
        Job job;
        while (ClaimJob(target, job))
            RunJob(target, job);
        target.done.Wait();
    }
    target.state.fetch_sub(1);
}

void CreateJobScheduler()
{
    if (g_JobScheduler)
        return;
    const int workers = JobScheduler::WorkerCountForProcessors(Platform::GetProcessorCount());
    g_JobScheduler = new JobScheduler(workers, JobScheduler::kJobGroupCount, -1);
}

void DestroyJobScheduler()
{
    delete g_JobScheduler;
    g_JobScheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}
