#include "Runtime/Core/Memory/MemoryManager.h"

#include <malloc.h>
#include <sched.h>

#include <cstring>
#include <new>
#include <string>

#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/VantuDefaultAllocator.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
typedef VantuDefaultAllocator<LowLevelAllocator> DefaultHeap;
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackHeap;
typedef TLSAllocator<StackAllocator> TempAllocator;

constexpr size_t kFallbackPoolSize = 1048576;
constexpr size_t kMemoryManagerLargestAlignment = size_t(1) << 30;

const char* const kLabelNames[] = {
#define VANTU_LABEL_NAME(name) #name,
    VANTU_MEMORY_LABELS(VANTU_LABEL_NAME)
#undef VANTU_LABEL_NAME
};

// The manager and the built-in allocators are placed here, never on the heap, so that the
// first allocation works during static initialisation. Only zero-initialised statics are used:
// they exist before any initialiser runs.
alignas(64) unsigned char g_Arena[16384];
size_t g_ArenaUsed;
std::atomic<MemoryManager*> g_Manager;
std::atomic<int> g_ManagerCreation;

void* ArenaTake(size_t size)
{
    size = (size + 63) & ~size_t(63);
    if (g_ArenaUsed + size > sizeof(g_Arena))
        __builtin_trap(); // the built-in set is fixed: running out is a programming error
    void* place = g_Arena + g_ArenaUsed;
    g_ArenaUsed += size;
    return place;
}

template <typename T, typename... Args> T* ArenaNew(Args... args)
{
    return new (ArenaTake(sizeof(T))) T(args...);
}

// Powers of two are raised to a multiple of 16 (at least 16); anything else first goes up to
// the next power of two.
size_t EffectiveAlignment(size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    if (alignment & (alignment - 1))
        alignment = size_t(1) << (64 - __builtin_clzll(uint64_t(alignment)));
    return ((alignment - 1) | 15) + 1;
}

inline bool IsValidLabel(MemoryLabel label)
{
    return label >= 0 && label < kMemLabelCount;
}

void ReportInvalidLabel(MemoryLabel label)
{
    ErrorString(FormatString("Invalid memory label %d: no allocator serves it", int(label)).c_str());
}

void ReportUnknownPointer(const void* ptr)
{
    ErrorString(FormatString("Trying to free a pointer no allocator owns: %p (ignored)", ptr).c_str());
}

// A report that runs out of memory itself must not start another one.
thread_local bool t_ReportingOutOfMemory = false;
} // namespace

const char* GetMemoryLabelName(MemoryLabel label)
{
    return IsValidLabel(label) ? kLabelNames[label] : "Custom";
}

namespace
{
// The first use normally comes from one static initialiser; a second thread arriving at the
// same moment waits for the first to finish.
__attribute__((noinline)) MemoryManager& CreateProcessAllocator(MemoryManager* (*create)())
{
    int expected = 0;
    if (g_ManagerCreation.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
    {
        MemoryManager* manager = create();
        g_Manager.store(manager, std::memory_order_release);
        return *manager;
    }
    while (!g_Manager.load(std::memory_order_acquire))
        sched_yield();
    return *g_Manager.load(std::memory_order_acquire);
}
} // namespace

MemoryManager& GetProcessAllocator()
{
    if (MemoryManager* manager = g_Manager.load(std::memory_order_acquire))
        return *manager;
    return CreateProcessAllocator([] { return new (ArenaTake(sizeof(MemoryManager))) MemoryManager(); });
}

MemoryManager::MemoryManager()
{
    // The C library's heap under the engine's allocators is one arena for every thread. A
    // block is freed into the arena it came from: with an arena per thread, what the loading
    // thread reads and the main thread destroys goes back to the loading thread's arena, and
    // the main thread faults fresh pages in for its next objects; the idle arenas of the
    // driver's and the runtime's threads stay resident besides. Set here, during static
    // initialisation, before any thread but the first has made an arena.
    mallopt(M_ARENA_MAX, 1);
    m_FallbackAllocator = ArenaNew<FallbackHeap>(kFallbackPoolSize, size_t(0), true, "ALLOC_FALLBACK");
    for (auto& entry : m_LabelAllocators)
        entry.store(m_FallbackAllocator, std::memory_order_relaxed);
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_NumAllocators < kMaxAllocators)
        m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::SetLabelAllocator(MemoryLabel label, BaseAllocator* allocator)
{
    m_LabelAllocators[label].store(allocator, std::memory_order_relaxed);
}

void MemoryManager::InitializeDefaultAllocators()
{
    m_TempAllocator = ArenaNew<TempAllocator>("ALLOC_TEMP_THREAD");
    BaseAllocator* defaultHeap = ArenaNew<DefaultHeap>("ALLOC_DEFAULT");
    AddAllocator(defaultHeap);
    for (MemoryLabel label = 0; label < kMemLabelCount; ++label)
        SetLabelAllocator(label, defaultHeap);
    SetLabelAllocator(kMemTempAlloc, m_TempAllocator);
    SetLabelAllocator(kMemStaticString, m_FallbackAllocator);

    BaseAllocator* newDelete = ArenaNew<IphoneNewLabelAllocator>("IOS new_delete");
    AddAllocator(newDelete);
    SetLabelAllocator(kMemNewDelete, newDelete);
    BaseAllocator* gameObjects = ArenaNew<DefaultHeap>("ALLOC_GAMEOBJECT");
    AddAllocator(gameObjects);
    BaseAllocator* gfx = ArenaNew<DefaultHeap>("ALLOC_GFX");
    AddAllocator(gfx);
    BaseAllocator* profiler = ArenaNew<DefaultHeap>("ALLOC_PROFILER");
    AddAllocator(profiler);

    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture})
        SetLabelAllocator(label, gfx);
    SetLabelAllocator(kMemBaseObject, gameObjects);
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        SetLabelAllocator(label, profiler);

    m_DefaultsInitialized = true;
    m_Active.store(true, std::memory_order_release);
}

BaseAllocator* MemoryManager::GetAllocatorAt(int index) const
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label)
{
    return IsValidLabel(label) ? m_LabelAllocators[label].load(std::memory_order_relaxed) : nullptr;
}

// Temporary memory on a thread that has a stack is the common short-lived case: it is served
// before any of the routing below.
void* MemoryManager::Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                              const char* file, int line)
{
    if (label == kMemTempAlloc && alignment <= 16 && IsActive())
    {
        if (StackAllocator* stack = TempAllocator::GetCurrentAllocator())
        {
            if (void* p = stack->Allocate(size, 16))
                return p;
            return AllocateFromLabel(size, 16, kMemDefault, options, file, line);
        }
    }
    return AllocateSlow(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void* MemoryManager::AllocateSlow(size_t size, size_t alignment, MemoryLabel label,
                                                            uint32_t options, const char* file, int line)
{
    alignment = EffectiveAlignment(alignment);
    const int allocatorAlignment = int(alignment > kMemoryManagerLargestAlignment ? 0 : alignment);
    if (!IsActive())
        return allocatorAlignment ? m_FallbackAllocator->Allocate(size, allocatorAlignment) : nullptr;

    if (label == kMemTempAlloc)
    {
        if (m_TempAllocator && allocatorAlignment)
            if (void* p = m_TempAllocator->Allocate(size, allocatorAlignment))
                return p;
        label = kMemDefault;
    }
    return AllocateFromLabel(size, alignment, label, options, file, line);
}

// The label's allocator serves the request (`alignment` is already the effective one).
__attribute__((noinline)) void* MemoryManager::AllocateFromLabel(size_t size, size_t alignment,
                                                                 MemoryLabel label, uint32_t options,
                                                                 const char* file, int line)
{
    BaseAllocator* allocator = GetAllocator(label);
    if (!allocator)
    {
        ReportInvalidLabel(label);
        return nullptr;
    }
    const int allocatorAlignment = int(alignment > kMemoryManagerLargestAlignment ? 0 : alignment);
    void* p = allocatorAlignment ? allocator->Allocate(size, allocatorAlignment) : nullptr;
    if (!p && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        OutOfMemoryError(size, alignment, label, line, file);
    return p;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    if (m_TempAllocator && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    return nullptr;
}

// A pointer no allocator claims is left alone: it may belong to anything in the process, and
// handing it to the C library could corrupt its heap. While active it is reported; before the
// start and after shutdown it is ignored silently.
void MemoryManager::FreeThroughSearch(void* ptr)
{
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (IsActive())
        ReportUnknownPointer(ptr);
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    // The newest block of the calling thread's stack: the common case of temporary memory.
    if (label == kMemTempAlloc && ptr && IsActive())
    {
        StackAllocator* stack = TempAllocator::GetCurrentAllocator();
        if (stack && ptr == stack->GetLastAlloc())
        {
            stack->Deallocate(ptr);
            return;
        }
    }
    DeallocateSlow(ptr, label);
}

__attribute__((noinline)) void MemoryManager::DeallocateSlow(void* ptr, MemoryLabel label)
{
    if (!ptr)
        return;
    if (IsActive())
    {
        if (label == kMemTempAlloc)
        {
            if (m_TempAllocator && m_TempAllocator->TryDeallocate(ptr))
                return;
        }
        else if (BaseAllocator* allocator = GetAllocator(label))
        {
            if (allocator->Contains(ptr))
            {
                allocator->Deallocate(ptr);
                return;
            }
        }
        else
            ReportInvalidLabel(label);
    }
    FreeThroughSearch(ptr);
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t alignment, MemoryLabel label, uint32_t options,
                                const char* file, int line)
{
    if (!ptr)
        return Allocate(size, alignment, label, options, file, line);
    alignment = EffectiveAlignment(alignment);
    const int allocatorAlignment = int(alignment > kMemoryManagerLargestAlignment ? 0 : alignment);
    if (!IsActive())
        return allocatorAlignment ? m_FallbackAllocator->Reallocate(ptr, size, allocatorAlignment) : nullptr;

    if (label == kMemTempAlloc)
    {
        if (m_TempAllocator && allocatorAlignment)
            if (void* p = m_TempAllocator->Reallocate(ptr, size, allocatorAlignment))
                return p;
        label = kMemDefault;
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (!allocator)
    {
        ReportInvalidLabel(label);
        return nullptr;
    }
    if (!allocator->Contains(ptr))
        return MoveToLabel(ptr, size, alignment, label, options, file, line);
    void* p = allocatorAlignment ? allocator->Reallocate(ptr, size, allocatorAlignment) : nullptr;
    if (!p && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        OutOfMemoryError(size, alignment, label, line, file);
    return p;
}

// The block belongs to another allocator than the label's: a new block of the label takes
// the data and the old one goes back to its owner.
void* MemoryManager::MoveToLabel(void* ptr, size_t size, size_t alignment, MemoryLabel label,
                                 uint32_t options, const char* file, int line)
{
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    if (!owner)
    {
        ReportUnknownPointer(ptr);
        return nullptr;
    }
    const size_t oldSize = owner->GetPtrSize(ptr);
    void* moved = Allocate(size, alignment, label, options, file, line);
    if (!moved)
        return nullptr;
    memcpy(moved, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return moved;
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
    size_t defaultSize = kThreadTempSize;
    if (CurrentThread::IsMainThread() && !m_DefaultsInitialized)
    {
        InitializeDefaultAllocators();
        defaultSize = kMainThreadTempSize;
    }
    // Before the defaults exist (another thread came first) or after shutdown there is no
    // temporary allocator to hand a stack to.
    if (!m_TempAllocator || !IsActive())
        return;
    void* place = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
    if (!place)
        return;
    StackAllocator* stack =
        new (place) StackAllocator(stackSize ? stackSize : defaultSize, "ALLOC_TEMP_THREAD");
    m_TempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (m_TempAllocator)
        m_TempAllocator->ThreadCleanup();
    if (CurrentThread::IsMainThread())
        Shutdown();
}

// From here on every request goes to the fallback allocator. The listed allocators are
// destroyed but stay in the arena; what they handed out is not returned.
void MemoryManager::Shutdown()
{
    m_TempAllocator = nullptr;
    m_Active.store(false, std::memory_order_release);
    for (int i = m_NumAllocators - 1; i >= 0; --i)
        m_Allocators[i]->~BaseAllocator();
    m_NumAllocators = 0;
    for (MemoryLabel label = 0; label < kMemLabelCount; ++label)
        SetLabelAllocator(label, m_FallbackAllocator);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    if (m_TempAllocator)
        m_TempAllocator->FrameMaintenance(cleanup);
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::OutOfMemoryError(size_t size, size_t alignment, MemoryLabel label, int line,
                                     const char* file)
{
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;
    std::string text;
    text.reserve(30720);
    text += FormatString("Could not allocate memory: System out of memory!\n");
    text += FormatString("Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                         int(alignment), GetMemoryLabelName(label));
    text += FormatString("Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    text += FormatString("Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        const BaseAllocator* allocator = m_Allocators[i];
        text += FormatString("\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                             allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                             allocator->GetReservedSizeTotal());
    }
    PrintConsole("%s", text.c_str());
    VANTU_REPORT(text.c_str(), kLogModeInternalError);
    t_ReportingOutOfMemory = false;
}

namespace
{
// The calling thread's stack while the manager routes by label; null otherwise. Calls into the
// manager's members are not inlined here, so the free functions check for it themselves.
inline StackAllocator* ActiveThreadStack()
{
    MemoryManager* manager = g_Manager.load(std::memory_order_acquire);
    return manager && manager->IsActive() ? TempAllocator::GetCurrentAllocator() : nullptr;
}

// The routed paths, kept out of line so that the fast paths above need no stack frame.
__attribute__((noinline)) void* RoutedAllocate(size_t size, size_t alignment, MemoryLabel label,
                                               uint32_t options, const char* file, int line)
{
    return GetProcessAllocator().Allocate(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void RoutedFree(void* ptr, MemoryLabel label)
{
    GetProcessAllocator().Deallocate(ptr, label);
}
} // namespace

void* MemoryAllocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file,
                     int line)
{
    if (label == kMemTempAlloc && alignment <= 16)
        if (StackAllocator* stack = ActiveThreadStack())
            if (void* p = stack->TryAllocateInBlock(size, 16))
                return p;
    return RoutedAllocate(size, alignment, label, options, file, line);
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

void MemoryFree(void* ptr, MemoryLabel label)
{
    if (label == kMemTempAlloc && ptr)
    {
        StackAllocator* stack = ActiveThreadStack();
        if (stack && ptr == stack->GetLastAlloc())
        {
            stack->Deallocate(ptr);
            return;
        }
    }
    RoutedFree(ptr, label);
}
