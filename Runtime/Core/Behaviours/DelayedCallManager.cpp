#include "Runtime/Core/Behaviours/DelayedCallManager.h"

#include <cmath>
#include <iterator>
#include <new>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

namespace
{
constexpr uint32_t kNodePoolChunkSize = 32768;

FixedBlockAllocator* s_NodePool = nullptr;
// Once registered, the allocator registry owns the pool and frees it with the statics.
bool s_NodePoolRegistered = false;

// Forgets the pool when the runtime statics go, so that a later first use makes a new one.
void* s_NodePoolStatic = RegisterRuntimeStaticObject(
    nullptr, nullptr,
    []
    {
        if (s_NodePool && !s_NodePoolRegistered)
        {
            s_NodePool->~FixedBlockAllocator();
            MemoryFree(s_NodePool, kFixedBlockAllocatorRegistryLabel);
        }
        s_NodePool = nullptr;
        s_NodePoolRegistered = false;
    },
    0);

FixedBlockAllocator* GetNodePool(size_t nodeSize)
{
    if (s_NodePool)
        return s_NodePool;
    void* memory = VANTU_MALLOC(kFixedBlockAllocatorRegistryLabel, sizeof(FixedBlockAllocator));
    if (!memory)
        return nullptr;
    s_NodePool = new (memory) FixedBlockAllocator("mempoolalloc", uint32_t(nodeSize), kNodePoolChunkSize,
                                                  kFixedBlockAllocatorRegistryLabel);
    s_NodePoolRegistered = RegisterFixedBlockAllocator(s_NodePool);
    return s_NodePool;
}

struct ClockReading
{
    double time = 0.0;
    int32_t frame = 0;
};

// Without a time manager every call sees time 0 of frame 0.
ClockReading ReadTimeManager()
{
    ClockReading reading;
    if (TimeManager* time = GetTimeManager())
    {
        reading.time = time->GetCurTime();
        reading.frame = time->GetFrameCount();
    }
    return reading;
}

void ReleasePayload(const DelayedCall& call)
{
    if (call.releasePayload && call.payload)
        call.releasePayload(call.payload);
}
} // namespace

void* AllocateDelayedCallNode(size_t size)
{
    FixedBlockAllocator* pool = GetNodePool(size);
    if (pool && size == pool->GetBlockSize())
        return pool->Allocate();
    return VANTU_MALLOC(kMemPoolAlloc, size);
}

void FreeDelayedCallNode(void* node, size_t size)
{
    if (s_NodePool && size == s_NodePool->GetBlockSize())
        s_NodePool->Deallocate(node);
    else
        MemoryFree(node, kMemPoolAlloc);
}

DelayedCallManager::DelayedCallManager(MemoryLabel label)
    : GlobalGameManager(label), m_PassCursor(m_PendingCalls.end()), m_PassCounter(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    DropAllCalls();
}

void DelayedCallManager::QueueDelayedCall(DelayedCallFunction* function, PPtr<Object> owner, float delay,
                                          void* payload, float interval,
                                          DelayedCallReleaseFunction* releasePayload, int32_t modeBits)
{
    const ClockReading now = ReadTimeManager();
    // A NaN would break the queue's order and stop every pass at this entry: it counts as no
    // delay, and a NaN interval as no repetition.
    if (std::isnan(delay))
        delay = 0.0f;
    if (std::isnan(interval))
        interval = 0.0f;

    DelayedCall call;
    call.dueTime = float(double(delay == 0.0f ? -1.0f : delay) + now.time);
    call.notBeforeFrame = (modeBits & kCallNotBeforeNextFrame) ? now.frame + 1 : -1;
    call.interval = interval;
    call.repeats = interval != 0.0f;
    call.payload = payload;
    call.function = function;
    call.releasePayload = releasePayload;
    call.ownerID = owner.GetInstanceID();
    call.modeBits = modeBits;
    call.queuedInPass = m_PassCounter;
    m_PendingCalls.insert(call);
}

void DelayedCallManager::Remove(Container::iterator entry)
{
    if (entry == m_PassCursor)
        ++m_PassCursor;
    m_PendingCalls.erase(entry);
}

void DelayedCallManager::Update(int32_t modeMask)
{
    const ClockReading reading = ReadTimeManager();
    const float now = float(reading.time);
    const int32_t frame = reading.frame;
    ++m_PassCounter;

    Container::iterator entry = m_PendingCalls.begin();
    while (entry != m_PendingCalls.end() && entry->dueTime <= now)
    {
        m_PassCursor = std::next(entry);
        const DelayedCall call = *entry;
        if ((call.modeBits & modeMask) == 0 || call.queuedInPass == m_PassCounter ||
            call.notBeforeFrame > frame)
        {
            entry = m_PassCursor;
            continue;
        }

        // Nothing is loaded for a call: an owner that is gone drops it.
        Object* owner = Object::IDToPointer(call.ownerID);
        if (!owner)
        {
            Remove(entry);
            ReleasePayload(call);
        }
        else if (!call.repeats)
        {
            // Out of the queue before the function runs, so that it may queue or cancel freely.
            Remove(entry);
            call.function(owner, call.payload);
            ReleasePayload(call);
        }
        else
        {
            DelayedCall next = call;
            next.dueTime = call.dueTime + call.interval;
            if (call.modeBits & kCallNotBeforeNextFrame)
                next.notBeforeFrame = ReadTimeManager().frame + 1;
            // A time that did not move on lands after the calls sharing it and would be met
            // again in this pass: it waits for the next pass like a call queued now.
            if (next.dueTime <= call.dueTime)
                next.queuedInPass = m_PassCounter;
            Container::iterator rescheduled = m_PendingCalls.insert(next);
            // A next time that is still due is met again in this pass. It lands between this
            // entry and the cursor when nothing else lies between; only a time that really
            // moved on is revisited, so an interval too small to change a float cannot spin.
            if (std::next(rescheduled) == m_PassCursor && next.dueTime > call.dueTime)
                m_PassCursor = rescheduled;
            Remove(entry);
            call.function(owner, call.payload);
        }
        entry = m_PassCursor;
    }
    m_PassCursor = m_PendingCalls.end();
}

template <class Matches> void DelayedCallManager::CancelWhere(int32_t ownerID, Matches matches)
{
    Container::iterator entry = m_PendingCalls.begin();
    while (entry != m_PendingCalls.end())
    {
        Container::iterator next = std::next(entry);
        if (entry->ownerID == ownerID && matches(*entry))
        {
            const DelayedCall call = *entry;
            Remove(entry);
            ReleasePayload(call);
        }
        entry = next;
    }
}

void DelayedCallManager::CancelDelayedCalls(PPtr<Object> owner, DelayedCallFunction* function,
                                            DelayedCallMatchFunction* match, void* matchData)
{
    CancelWhere(owner.GetInstanceID(), [&](const DelayedCall& call)
                { return call.function == function && (!match || match(call.payload, matchData)); });
}

void DelayedCallManager::CancelDelayedCallsOfEither(PPtr<Object> owner, DelayedCallFunction* functionA,
                                                    DelayedCallFunction* functionB)
{
    CancelWhere(owner.GetInstanceID(), [&](const DelayedCall& call)
                { return call.function == functionA || call.function == functionB; });
}

void DelayedCallManager::DropAllCalls()
{
    // Emptied first: a release function may reach the manager.
    dynamic_array<DelayedCall> dropped(kMemPoolAlloc);
    dropped.reserve(m_PendingCalls.size());
    for (const DelayedCall& call : m_PendingCalls)
        dropped.push_back(call);
    m_PendingCalls.clear();
    m_PassCursor = m_PendingCalls.end();
    for (const DelayedCall& call : dropped)
        ReleasePayload(call);
}

DelayedCallManager* GetDelayedCallManager()
{
    return static_cast<DelayedCallManager*>(GlobalManagerTable::GetSlot(kDelayedCallManagerSlot));
}

void RegisterClass_DelayedCallManager()
{
    RegisterClassCallbacks(ClassID_DelayedCallManager, &RegisterObjectClass<DelayedCallManager>, nullptr,
                           nullptr, nullptr);
}
