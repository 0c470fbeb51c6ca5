#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/Threads/MainQueue.h"
#include "Platform/UI/Application.h"

TEST(MainQueue, CallsFromOtherThreadsRunOnceInOrderOnTheRunLoop)
{
    std::vector<int> ran;
    std::vector<std::thread> senders;
    for (int sender = 0; sender < 4; ++sender)
        senders.emplace_back(
            [sender, &ran]
            {
                for (int i = 0; i < 50; ++i)
                    Platform::PostToMainThread([sender, i, &ran] { ran.push_back(sender * 1000 + i); });
            });
    for (std::thread& sender : senders)
        sender.join();
    // A call posted while the queue runs waits for the next run.
    Platform::PostToMainThread([&ran] { Platform::PostToMainThread([&ran] { ran.push_back(-1); }); });
    Platform::Application::Shared().RunLoopTurn();
    ASSERT_EQ(ran.size(), 200u);
    for (int sender = 0; sender < 4; ++sender)
    {
        int last = -1;
        for (int value : ran)
            if (value / 1000 == sender)
            {
                EXPECT_EQ(value % 1000, last + 1);
                last = value % 1000;
            }
    }
    EXPECT_TRUE(Platform::WaitForMainThreadCalls(0));
    EXPECT_EQ(Platform::RunMainThreadCalls(), 1u);
    EXPECT_EQ(ran.back(), -1);
    EXPECT_FALSE(Platform::WaitForMainThreadCalls(0.01));
    Platform::Application::Shared().Reset();
}

TEST(MainQueue, ARunTakesABoundedShareInOrder)
{
    // However much other threads post, one run does a bounded amount of work: the turn (and the
    // frame after it) comes, and the rest follows in order in the next runs.
    std::vector<size_t> ran;
    const size_t posted = Platform::kMainThreadCallsPerRun * 3 + 7;
    for (size_t i = 0; i < posted; ++i)
        Platform::PostToMainThread([i, &ran] { ran.push_back(i); });
    EXPECT_EQ(Platform::RunMainThreadCalls(), Platform::kMainThreadCallsPerRun);
    size_t runs = 1;
    while (Platform::WaitForMainThreadCalls(0))
    {
        EXPECT_LE(Platform::RunMainThreadCalls(), Platform::kMainThreadCallsPerRun);
        ++runs;
    }
    EXPECT_EQ(runs, 4u);
    ASSERT_EQ(ran.size(), posted);
    for (size_t i = 0; i < posted; ++i)
        EXPECT_EQ(ran[i], i);
}
