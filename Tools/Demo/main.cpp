// Starts the memory manager, logs through the engine's log channel and shuts down cleanly.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"

int main()
{
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    LogString("Vantu engine core started");
    GetProcessAllocator().ThreadCleanup();
    return 0;
}
