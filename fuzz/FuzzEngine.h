#pragma once
// What every fuzz target starts once per process: the main thread, the memory manager and the
// runtime statics, with log lines discarded (reports are the expected answer to most inputs).
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

// True on the first call only, so that a target can add its own one-time set-up.
inline bool StartFuzzEngineOnce()
{
    static bool started = false;
    if (started)
        return false;
    started = true;
    SetConsolePrintHook([](int, const char*, va_list) { return 0; });
    CurrentThread::RecordMainThread();
    GetProcessAllocator().ThreadInitialize(0);
    CreateRuntimeStatics();
    return true;
}
