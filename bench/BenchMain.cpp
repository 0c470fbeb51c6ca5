// Entry of every benchmark program: the engine's first-time set-up on the main thread (its
// allocators and runtime statics), so that what is measured runs as it does in the player.
#include <benchmark/benchmark.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

int main(int argc, char** argv)
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyRuntimeStatics();
    return 0;
}
