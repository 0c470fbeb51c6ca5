// Test entry: starts the memory manager on the main thread as the engine's first-time set-up
// does, so that suites run with the labelled allocators active.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
