// Placeholder routing straight to the C heap; replaced by the labelled allocators.
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>

static const char* const kLabelNames[] = {
#define VANTU_LABEL_NAME(name) #name,
    VANTU_MEMORY_LABELS(VANTU_LABEL_NAME)
#undef VANTU_LABEL_NAME
};

const char* GetMemoryLabelName(MemoryLabel label)
{
    return (label >= 0 && label < kMemLabelCount) ? kLabelNames[label] : "Custom";
}

MemoryManager& GetProcessAllocator()
{
    static MemoryManager manager;
    return manager;
}

void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel, uint32_t, const char*, int)
{
    alignment = ((alignment - 1) | 15) + 1;
    return aligned_alloc(alignment, (size + alignment - 1) & ~(alignment - 1));
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t, MemoryLabel, uint32_t, const char*, int)
{
    return realloc(ptr, size);
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel) { free(ptr); }
BaseAllocator* MemoryManager::GetAllocator(MemoryLabel) { return nullptr; }
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void*) { return nullptr; }
void MemoryManager::ThreadInitialize(size_t) { m_Active = true; }
void MemoryManager::ThreadCleanup() {}
void MemoryManager::FrameMaintenance(bool) {}

void* MemoryAllocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    return GetProcessAllocator().Allocate(size, alignment, label, options, file, line);
}
void* MemoryAllocateNoOptions(size_t size, MemoryLabel label, size_t alignment, const char* file, int line)
{
    return GetProcessAllocator().Allocate(size, alignment, label, 0, file, line);
}
void* MemoryReallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int line)
{
    return GetProcessAllocator().Reallocate(ptr, size, alignment, label, options, file, line);
}
void MemoryFree(void* ptr, MemoryLabel label) { GetProcessAllocator().Deallocate(ptr, label); }
void RegisterAllocationSite(uint32_t, int, uint32_t, const char*, int) {}
void UnregisterAllocationSite(uint32_t) {}
