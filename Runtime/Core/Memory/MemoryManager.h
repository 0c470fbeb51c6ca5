#pragma once
// The process-wide memory manager: every allocation of the engine carries a label and goes
// through here. Works from the first static initialiser on, before the engine starts.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Memory/MemoryLabels.h"

class BaseAllocator;

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

class MemoryManager
{
public:
    void* Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                     const char* file, int line);
    void Deallocate(void* ptr, MemoryLabel label);

    BaseAllocator* GetAllocator(MemoryLabel label);
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);

    // Per-thread temporary stacks: called at the start and end of every engine thread.
    void ThreadInitialize(size_t stackSize);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);

    // No effect; bracket the asset-unloading collector's object scan.
    void StartObjectScan() {}
    void EndObjectScan() {}

    bool IsActive() const { return m_Active; }

    // Implementation state is private to MemoryManager.cpp.
    struct State;

private:
    friend MemoryManager& GetProcessAllocator();
    MemoryManager() = default;
    // Set by every thread that starts: atomic, so concurrent thread starts do not race.
    std::atomic<bool> m_Active{false};
};

MemoryManager& GetProcessAllocator();

void* MemoryAllocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
void* MemoryAllocateNoOptions(size_t size, MemoryLabel label, size_t alignment, const char* file, int line);
void* MemoryReallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int line);
void MemoryFree(void* ptr, MemoryLabel label);

// Registry of memory allocated outside the heaps (graphics objects), keyed by address or handle.
void RegisterAllocationSite(uint32_t key, int size, uint32_t owner, const char* file, int line);
void UnregisterAllocationSite(uint32_t key);

#define VANTU_MALLOC(label, size) MemoryAllocate((size), 16, (label), 0, __FILE__, __LINE__)
#define VANTU_MALLOC_ALIGNED(label, size, align) MemoryAllocate((size), (align), (label), 0, __FILE__, __LINE__)
#define VANTU_REALLOC(label, ptr, size) MemoryReallocate((ptr), (size), 16, (label), 0, __FILE__, __LINE__)
#define VANTU_FREE(label, ptr) MemoryFree((ptr), (label))
