#pragma once
// The process-wide memory manager: every allocation of the engine carries a label and goes
// through here. Works from the first static initialiser on, before the engine starts: until
// the main thread's first ThreadInitialize (and again after its ThreadCleanup) every request
// is served by the fallback allocator. The manager and its built-in allocators live in a
// static arena and are never freed.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

class BaseAllocator;
class StackAllocator;
struct LowLevelAllocator;
template <class T> class TLSAllocator;
template <class T> class DynamicHeapAllocator;

enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    // A failed request answers null silently instead of printing the out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

class MemoryManager
{
  public:
    static constexpr int kMaxAllocators = 16;
    // Stack sizes of the main thread and of every other thread.
    static constexpr size_t kMainThreadTempSize = 128 * 1024;
    static constexpr size_t kThreadTempSize = 64 * 1024;

    void* Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                   int line);
    void* Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                     const char* file, int line);
    void Deallocate(void* ptr, MemoryLabel label);

    // The allocator serving a label 0..85; null for any other label.
    BaseAllocator* GetAllocator(MemoryLabel label);
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);

    // Per-thread temporary stacks: called at the start and end of every engine thread. The
    // main thread's first ThreadInitialize creates the built-in allocators; its ThreadCleanup
    // shuts the manager down for good.
    void ThreadInitialize(size_t stackSize);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);

    // No effect; bracket the asset-unloading collector's object scan.
    void StartObjectScan() {}
    void EndObjectScan() {}

    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
    bool AreDefaultsInitialized() const { return m_DefaultsInitialized; }
    // The listed allocators, in list order (the memory overview's order).
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAt(int index) const;
    BaseAllocator* GetFallbackAllocator() const;
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator; }

    // "Could not allocate memory: System out of memory!" with the request and the memory overview.
    void OutOfMemoryError(size_t size, size_t alignment, MemoryLabel label, int line, const char* file);

  private:
    friend MemoryManager& GetProcessAllocator();
    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* AllocateSlow(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                       int line);
    void* AllocateFromLabel(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                            const char* file, int line);
    void DeallocateSlow(void* ptr, MemoryLabel label);
    void InitializeDefaultAllocators();
    void AddAllocator(BaseAllocator* allocator);
    void SetLabelAllocator(MemoryLabel label, BaseAllocator* allocator);
    void Shutdown();
    void FreeThroughSearch(void* ptr);
    void* MoveToLabel(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                      const char* file, int line);

    int m_NumAllocators = 0;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    bool m_DefaultsInitialized = false;
    std::atomic<bool> m_Active{false};
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    // Read without a lock on every request; written only on the main thread at start and exit.
    std::atomic<BaseAllocator*> m_LabelAllocators[kMemLabelCount];
};

MemoryManager& GetProcessAllocator();

void* MemoryAllocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                     int line);
void* MemoryAllocateNoOptions(size_t size, MemoryLabel label, size_t alignment, const char* file, int line);
void* MemoryReallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                       const char* file, int line);
void MemoryFree(void* ptr, MemoryLabel label);

// Registry of memory allocated outside the heaps (graphics objects), keyed by address or
// handle. Keys and owners are pointer-sized so that an address fits.
void RegisterAllocationSite(uintptr_t key, int size, uintptr_t owner, const char* file, int line);
void UnregisterAllocationSite(uintptr_t key);

#define VANTU_MALLOC(label, size) MemoryAllocate((size), 16, (label), 0, __FILE__, __LINE__)
#define VANTU_MALLOC_ALIGNED(label, size, align)                                                             \
    MemoryAllocate((size), (align), (label), 0, __FILE__, __LINE__)
#define VANTU_REALLOC(label, ptr, size) MemoryReallocate((ptr), (size), 16, (label), 0, __FILE__, __LINE__)
#define VANTU_FREE(label, ptr) MemoryFree((ptr), (label))
