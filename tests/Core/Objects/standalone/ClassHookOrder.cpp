// The class hooks run on a fresh hook table: running the clean-up hooks tears down what the
// object model's classes set up, so this needs a process of its own.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/Thread.h"

TEST(ClassHookOrder, HooksRunInAscendingClassIDAndTheTableMayGrowMeanwhile)
{
    static std::vector<int> order;
    RegisterClassCallbacks(
        9, nullptr, nullptr, [] { order.push_back(9); }, nullptr);
    RegisterClassCallbacks(
        3, nullptr, nullptr,
        []
        {
            order.push_back(3);
            RegisterClassCallbacks(
                200, nullptr, nullptr, [] { order.push_back(200); }, nullptr);
        },
        nullptr);
    CallClassPostInitializationHooks();
    EXPECT_EQ(order, (std::vector<int>{3, 9, 200}));
    CallClassCleanupHooks();
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
