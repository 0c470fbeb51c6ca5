// The delayed-call queue's node pool and the input event queue are tied to the runtime
// statics, which only a process of its own may create and destroy.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputEvent.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
void FillAndEmpty()
{
    DelayedCallManager::Container queue;
    for (int i = 0; i < 5000; ++i)
    {
        DelayedCall call = {};
        call.dueTime = float(i % 7);
        queue.insert(call);
    }
    queue.erase(queue.begin(), queue.end());
}
} // namespace

TEST(DelayedCallNodePool, LivesWithTheRuntimeStaticsAndIsMadeAgainAfterThem)
{
    EXPECT_EQ(GetInputEventQueue(), nullptr);
    LogCapture log;
    CreateRuntimeStatics();
    ASSERT_NE(GetInputEventQueue(), nullptr);
    InputEvent event;
    event.type = kInputEventRepaint;
    GetInputEventQueue()->Push(event);
    EXPECT_EQ(GetInputEventQueue()->GetCount(), 1);

    FillAndEmpty(); // the pool is registered with the allocator registry: no complaint
    EXPECT_TRUE(log.Take().empty());
    DestroyRuntimeStatics(); // frees the registered pool
    EXPECT_EQ(GetInputEventQueue(), nullptr);

    // A later queue makes a fresh pool instead of using the freed one; without a registry
    // it says so and keeps the pool.
    FillAndEmpty();
    EXPECT_TRUE(log.Saw("RegisterFixedBlockAllocator: the allocator registry does not exist"));
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
