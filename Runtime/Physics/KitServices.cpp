/*
 * Passes the physics kit's memory requests and messages on to the engine's memory manager and log;
 * null strings from the kit become empty ones before they reach the log.
 */
#include "Runtime/Physics/KitServices.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/Log.h"

void* NovodexAllocator::Allocate(size_t size, int alignment)
{
    // 16 bytes, or more when the kit asks for more: its data would be misaligned otherwise.
    return MemoryAllocate(size, size_t(alignment < 16 ? 16 : alignment), kMemPhysics, 0, __FILE__, __LINE__);
}

void NovodexAllocator::Free(void* block)
{
    // Must name the same label as Allocate, since the block was taken from the memory manager
    // under it.
    MemoryFree(block, kMemPhysics);
}

void ErrorStream::ReportError(int code, const char* message, const char* file, int line)
{
    if (code == kDroppedErrorCode)
        return;
    ReportLogMessage(message ? message : "", 0, file ? file : "", line, LogModeError, 0, 0);
}

int ErrorStream::ReportAssertViolation(const char* message, const char* file, int line)
{
    ReportLogMessage(message ? message : "", 0, file ? file : "", line, LogModeAssert, 0, 0);
    return 0;
}

void ErrorStream::Print(const char* message)
{
    ReportLogMessage(message ? message : "", 0, "", 0, LogModeLog, 0, 0);
}
