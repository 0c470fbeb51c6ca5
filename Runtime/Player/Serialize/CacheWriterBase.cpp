/*
 * Supplies the default for sinks without one memory range: log an error, return null.
 */
#include "Runtime/Player/Serialize/CacheWriterBase.h"

#include "Runtime/Core/Utilities/Log.h"

void* CacheWriterBase::GetAddressOfMemory()
{
    ReportLogMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", 0, "",
                     __LINE__, LogModeError, 0, 0);
    return nullptr;
}
