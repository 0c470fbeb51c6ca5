/*
 * Runs release callbacks on the main thread, parking those that come from other threads in a list
 * guarded by one mutex. A main-thread release of a record drains that list first, so older records
 * go before the new one.
 */
#include "Runtime/Mono/HostBindings/HandleReleaseQueue.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"

namespace
{
std::mutex g_Mutex;
std::vector<std::pair<HandleRecordRelease, void*>> g_Pending;
} // namespace

void ReleaseHandleRecordOnMainThread(HandleRecordRelease release, void* record)
{
    if (!record)
        return;
    if (!CurrentThread::IsMainThread())
    {
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Pending.emplace_back(release, record);
        return;
    }
    ProcessDeferredHandleReleases();
    release(record);
}

void ProcessDeferredHandleReleases()
{
    std::vector<std::pair<HandleRecordRelease, void*>> pending;
    {
        // Swapping the list out keeps the lock short and leaves it free while callbacks run, so a
        // callback may itself release or queue records.
        std::lock_guard<std::mutex> lock(g_Mutex);
        pending.swap(g_Pending);
    }
    for (auto& [release, record] : pending)
        release(record);
}

void* TakeHandleRecord(MonoObject* handle)
{
    void* record = GetHandleRecord(handle);
    if (record)
        SetHandleRecord(handle, nullptr);
    return record;
}

void SetHandleRecord(MonoObject* handle, void* record)
{
    if (handle)
        std::memcpy(reinterpret_cast<char*>(handle) + sizeof(MonoObject), &record, sizeof(record));
}
