/*
 * Exercises the job scheduler, from the choice of its worker count to the life of its job groups.
 * The usual path is CreateJobGroup, one SubmitJob per input, then WaitForJobGroup, which waits for
 * the results and also frees the group for reuse. A job is a function with a data pointer, and its
 * return value goes to the result pointer if there is one, so inputs and results must stay in
 * place until the wait returns. LogCapture shows which wrong calls are reported and that correct
 * use logs nothing.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <vector>

#include "Platform/System/SystemInfo.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "LogCapture.h"

namespace
{
// No integer input gives -1 within the range used here, so that value can mark a result that was
// not written.
int32_t TripleAndAddOne(void* data)
{
    return *static_cast<int32_t*>(data) * 3 + 1;
}

struct JobSchedulerTest : ::testing::Test
{
    LogCapture log;

    // Submits one job per input and waits; results[i] receives inputs[i] * 3 + 1.
    static void RunBatch(JobScheduler& scheduler, std::vector<int32_t>& inputs, std::vector<int32_t>& results)
    {
        // Sized before an address is taken: growing the vector after the first submit could move
        // the slots that workers write to.
        results.assign(inputs.size(), -1);
        const int group = scheduler.CreateJobGroup(int(inputs.size()));
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(group, -1);
        for (size_t i = 0; i < inputs.size(); ++i)
            ASSERT_TRUE(scheduler.SubmitJob(group, TripleAndAddOne, &inputs[i], &results[i]));
        scheduler.WaitForJobGroup(group);
    }

    // Consecutive values make a result stored in the wrong slot visible: Iota(3, 5) gives 5, 6, 7.
    static std::vector<int32_t> Iota(int count, int first = 0)
    {
        std::vector<int32_t> values(count);
        for (int i = 0; i < count; ++i)
            values[i] = first + i;
        return values;
    }
};
} // namespace

TEST(JobSchedulerWorkers, OneProcessorIsLeftToTheMainThread)
{
    // The count is one less than the processors, kept between 0 and 128: 129 gives 128, 200 is cut
    // to 128, and -3 gives 0.
    const int cases[][2] = {{200, 128}, {129, 128}, {128, 127}, {8, 7}, {2, 1}, {1, 0}, {0, 0}, {-3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(JobScheduler::WorkerCountForProcessors(c[0]), c[1]) << c[0] << " processors";
}

// A CPU mask (taskset, a container's limit) leaves the process fewer processors than are
// online: the count, and so the process scheduler's workers, follow the mask.
TEST(JobSchedulerWorkers, ProcessorCountFollowsTheCpuMask)
{
    // The mask is saved here and put back at the end, because threads started later inherit the
    // mask of their creator.
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(Platform::GetProcessorCount(), CPU_COUNT(&before));
    int first = 0;
    // CPU 0 may not be in the mask, so the first allowed one is searched for; with CPUs 2 and 3
    // allowed this stops at 2.
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(Platform::GetProcessorCount(), 1);
    // Has to happen while the narrow mask is in force, since the worker count follows from the
    // processor count: one processor gives 0 workers.
    CreateJobScheduler();
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(), 0);
    DestroyJobScheduler();
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
}

TEST_F(JobSchedulerTest, ProcessSchedulerLivesFromCreateToDestroy)
{
    ASSERT_EQ(GetJobScheduler(), nullptr);
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetJobScheduler()->GetWorkerCount(),
              JobScheduler::WorkerCountForProcessors(Platform::GetProcessorCount()));
    std::vector<int32_t> inputs = Iota(300), results;
    RunBatch(*GetJobScheduler(), inputs, results);
    // The last input is 299, and 299 * 3 + 1 is 898.
    EXPECT_EQ(results[299], 898);
    DestroyJobScheduler();
    EXPECT_EQ(GetJobScheduler(), nullptr);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(JobSchedulerTest, WithoutWorkersJobsRunInsideSubmit)
{
    JobScheduler scheduler(0, JobScheduler::kJobGroupCount, -1);
    EXPECT_EQ(scheduler.GetWorkerCount(), 0);
    const int group = scheduler.CreateJobGroup(2);
    ASSERT_NE(group, -1);
    int32_t input = 7, result = -1;
    EXPECT_TRUE(scheduler.SubmitJob(group, TripleAndAddOne, &input, &result));
    // Checked before the wait on purpose: with no worker to hand the job to, the submit itself
    // must have stored 7 * 3 + 1.
    EXPECT_EQ(result, 22);
    // The result pointer may be null; the return value is then dropped.
    EXPECT_TRUE(scheduler.SubmitJob(group, TripleAndAddOne, &input, nullptr));
    scheduler.WaitForJobGroup(group);
    EXPECT_EQ(scheduler.CreateJobGroup(1), group); // free again
    scheduler.WaitForJobGroup(group);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(JobSchedulerTest, BadGroupIDsAreRefused)
{
    JobScheduler scheduler(1, JobScheduler::kJobGroupCount, -1);
    int32_t input = 1, result = -1;
    // Group IDs run from 0 to 15, so -1 and 16 lie just outside the two ends.
    EXPECT_FALSE(scheduler.SubmitJob(-1, TripleAndAddOne, &input, &result));
    EXPECT_FALSE(scheduler.SubmitJob(16, TripleAndAddOne, &input, &result));
    scheduler.WaitForJobGroup(-1);
    scheduler.WaitForJobGroup(16);
    // A group that is not open would take a job no one waits for, or wait forever.
    EXPECT_FALSE(scheduler.SubmitJob(3, TripleAndAddOne, &input, &result));
    scheduler.WaitForJobGroup(3);
    // Had one of the refused jobs run, this would be 4.
    EXPECT_EQ(result, -1);
    const std::vector<std::string> lines = log.Take();
    // Three submits and three waits were refused, with one message each.
    ASSERT_EQ(lines.size(), 6u);
    // rfind from position 0 matches only at the start, so text that follows the message does not
    // matter.
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Invalid job group ID\n", 0), 0u) << line;

    // The refused calls left the groups usable.
    std::vector<int32_t> inputs = Iota(10), results;
    RunBatch(scheduler, inputs, results);
    EXPECT_EQ(results[9], 28);
}

TEST_F(JobSchedulerTest, SeventeenthGroupIsRefusedUntilOneIsWaitedFor)
{
    JobScheduler scheduler(1, JobScheduler::kJobGroupCount, -1);
    // A new scheduler hands out the IDs in order, and an open group takes up its place even
    // without jobs.
    for (int i = 0; i < JobScheduler::kJobGroupCount; ++i)
        ASSERT_EQ(scheduler.CreateJobGroup(1), i);
    EXPECT_EQ(scheduler.CreateJobGroup(1), -1);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("JobScheduler: too many job groups\n", 0), 0u) << lines[0];

    // Frees only group 5, so the next group must get that ID while the other fifteen are still
    // open.
    scheduler.WaitForJobGroup(5);
    EXPECT_EQ(scheduler.CreateJobGroup(1), 5);
    for (int i = 0; i < JobScheduler::kJobGroupCount; ++i)
        scheduler.WaitForJobGroup(i);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(JobSchedulerTest, GroupWithoutJobsIsFreeAfterTheWait)
{
    JobScheduler scheduler(2, JobScheduler::kJobGroupCount, -1);
    // Room is asked for ten jobs but none is submitted. The wait must go by the jobs submitted, or
    // it would not return.
    const int group = scheduler.CreateJobGroup(10);
    ASSERT_NE(group, -1);
    scheduler.WaitForJobGroup(group);
    EXPECT_EQ(scheduler.CreateJobGroup(10), group);
    scheduler.WaitForJobGroup(group);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(JobSchedulerTest, SubmittingBeyondTheGroupsRoomIsRefused)
{
    JobScheduler scheduler(1, JobScheduler::kJobGroupCount, -1);
    // One more than the group takes: index 255 is the last job accepted and index 256 the first
    // refused.
    std::vector<int32_t> inputs = Iota(257), results(257, -1);
    const int group = scheduler.CreateJobGroup(1); // room for 256
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(scheduler.SubmitJob(group, TripleAndAddOne, &inputs[i], &results[i]));
    // Room is counted in submissions, not in unfinished jobs: the worker may have completed some
    // by now, and this one is refused all the same.
    EXPECT_FALSE(scheduler.SubmitJob(group, TripleAndAddOne, &inputs[256], &results[256]));
    scheduler.WaitForJobGroup(group);
    EXPECT_EQ(results[255], 766);
    EXPECT_EQ(results[256], -1);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("JobScheduler: more jobs submitted than the job group was created for", 0), 0u);
}

TEST_F(JobSchedulerTest, ManyJobsOnWorkersAllStoreTheirResults)
{
    JobScheduler scheduler(3, JobScheduler::kJobGroupCount, -1);
    // Repeated batches reuse groups that workers have just left.
    for (int round = 0; round < 20; ++round)
    {
        // The inputs move on by 1000 each round, so a job that ran with an earlier round's data
        // would show: job 0 of round 1 must give 3001.
        std::vector<int32_t> inputs = Iota(1000, round * 1000), results;
        RunBatch(scheduler, inputs, results);
        for (size_t i = 0; i < inputs.size(); ++i)
            ASSERT_EQ(results[i], inputs[i] * 3 + 1) << "round " << round << " job " << i;
    }

    // Two groups open at once, waited for in the other order.
    std::vector<int32_t> inputsA = Iota(600), inputsB = Iota(600, 5000);
    // The results of the two groups cannot overlap: those of A end at 1798 and those of B start at
    // 15001. A mix-up between the groups would therefore be noticed.
    std::vector<int32_t> resultsA(600, -1), resultsB(600, -1);
    const int a = scheduler.CreateJobGroup(600), b = scheduler.CreateJobGroup(600);
    ASSERT_NE(a, b);
    for (int i = 0; i < 600; ++i)
    {
        ASSERT_TRUE(scheduler.SubmitJob(a, TripleAndAddOne, &inputsA[i], &resultsA[i]));
        ASSERT_TRUE(scheduler.SubmitJob(b, TripleAndAddOne, &inputsB[i], &resultsB[i]));
    }
    scheduler.WaitForJobGroup(b);
    scheduler.WaitForJobGroup(a);
    for (int i = 0; i < 600; ++i)
    {
        ASSERT_EQ(resultsA[i], inputsA[i] * 3 + 1);
        ASSERT_EQ(resultsB[i], inputsB[i] * 3 + 1);
    }
    EXPECT_TRUE(log.Take().empty());
}

namespace
{
// Written by the thread that runs the job and read by the test only after the wait has returned.
struct SleepingJob
{
    pthread_t ranOn;
};

int32_t SleepAndRecordThread(void* data)
{
    // The sleep gives the workers time to wake and take jobs before the waiting thread has run all
    // 64 itself.
    Thread::Sleep(0.001);
    static_cast<SleepingJob*>(data)->ranOn = pthread_self();
    return 0;
}
} // namespace

TEST_F(JobSchedulerTest, WorkersTakePartWhileTheWaiterHelps)
{
    JobScheduler scheduler(2, JobScheduler::kJobGroupCount, -1);
    std::vector<SleepingJob> jobs(64);
    const int group = scheduler.CreateJobGroup(int(jobs.size()));
    for (SleepingJob& job : jobs)
        ASSERT_TRUE(scheduler.SubmitJob(group, SleepAndRecordThread, &job, nullptr));
    scheduler.WaitForJobGroup(group);

    int onWaiter = 0;
    for (const SleepingJob& job : jobs)
        onWaiter += pthread_equal(job.ranOn, pthread_self()) ? 1 : 0;
    // One job on a worker is enough, as the exact split is up to the operating system: 63 on the
    // waiter passes, 64 fails.
    EXPECT_LT(onWaiter, int(jobs.size())) << "no job ran on a worker";
}
