// The registry of memory allocated outside the heaps (graphics buffers and the like): who
// registered which key, with what size, from where. Registering a key twice is reported and
// keeps the first record.
#include <map>

#include "Runtime/Core/Memory/LabelledAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
struct AllocationSite
{
    int size;
    uintptr_t owner;
    const char* file;
    int line;
};

// Map nodes are allocated under a label of their own.
typedef std::map<uintptr_t, AllocationSite, std::less<uintptr_t>,
                 LabelledAllocator<std::pair<const uintptr_t, AllocationSite>, kMemMemoryProfiler>>
    SiteMap;

Mutex g_SiteMutex;
SiteMap* g_Sites = nullptr; // allocated with operator new ("NewDelete") on first use
} // namespace

void RegisterAllocationSite(uintptr_t key, int size, uintptr_t owner, const char* file, int line)
{
    if (!file)
        file = "";
    MutexLock lock(g_SiteMutex);
    if (!g_Sites)
        g_Sites = new SiteMap();
    auto found = g_Sites->find(key);
    if (found != g_Sites->end())
    {
        const AllocationSite& first = found->second;
        ErrorString(
            FormatString(
                "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                reinterpret_cast<void*>(key), first.file, first.line, first.size, file, line, size)
                .c_str());
        return;
    }
    g_Sites->emplace(key, AllocationSite{size, owner ? owner : key, file, line});
}

void UnregisterAllocationSite(uintptr_t key)
{
    if (key == 0)
        return;
    MutexLock lock(g_SiteMutex);
    if (g_Sites)
        g_Sites->erase(key);
}
