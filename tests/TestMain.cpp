// Test entry: starts the memory manager on the main thread as the engine's first-time set-up
// does, so that suites run with the labelled allocators active and the runtime statics created.
#include <gtest/gtest.h>

#include <cstdlib>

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
    // The software rasterizer's worker threads are still winding down when the leak check runs at
    // exit, and the leak checker's thread tracer can crash on them; the tests read pixels back, so
    // drawing on the calling thread gives the same images. A value set by the caller is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    // An audio manager that a test starts makes its sound on SDL2's dummy driver, never on a
    // device of the machine.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    DestroyRuntimeStatics();
    return result;
}
