// Test entry: starts the memory manager on the main thread as the engine's first-time set-up
// does, so that suites run with the labelled allocators active and the runtime statics created.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

// Out-of-memory paths are tested with requests the system cannot serve: the sanitizers'
// allocators must answer null for them instead of ending the process.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    DestroyRuntimeStatics();
    return result;
}
