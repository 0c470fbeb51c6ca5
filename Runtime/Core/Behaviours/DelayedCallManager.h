#pragma once
// Callbacks run later on behalf of an object: the start of a script, the continuation of a
// coroutine, a delayed destruction, per-frame polling. Each call belongs to an object (by
// instance ID), is due at a time of the time manager's clock and carries mode bits that say
// at which points of the frame it may run. The player loop runs one pass per such point.
// Main thread only; no locks.
#include <cstddef>
#include <cstdint>
#include <set>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/TransferFlags.h"

enum DelayedCallMode : int32_t
{
    kCallAfterFixedStep = 1,
    kCallAfterUpdate = 2, // after the per-frame update and after the late update
    kCallAtFrameStart = 4,
    // A modifier, never a pass: the call waits for the next frame.
    kCallNotBeforeNextFrame = 8,
    kCallAtEndOfFrame = 32,
};

typedef void DelayedCallFunction(Object* owner, void* payload);
typedef void DelayedCallReleaseFunction(void* payload);
// Answers true for the calls a cancel should remove.
typedef bool DelayedCallMatchFunction(void* payload, void* matchData);

struct DelayedCall
{
    float dueTime;
    int32_t notBeforeFrame; // -1, or the earliest frame count at which the call may run
    float interval;         // added to dueTime after each run of a repeating call
    bool repeats;
    void* payload;
    DelayedCallFunction* function;
    DelayedCallReleaseFunction* releasePayload; // may be null
    int32_t ownerID;
    int32_t modeBits;
    int32_t queuedInPass;

    bool operator<(const DelayedCall& other) const { return dueTime < other.dueTime; }
};

// Tree nodes of the queue come from one fixed-block pool, so that queuing a call per
// coroutine step does not reach the general allocator.
template <class T> class DelayedCallNodeAllocator
{
  public:
    typedef T value_type;
    DelayedCallNodeAllocator() = default;
    template <class U> DelayedCallNodeAllocator(const DelayedCallNodeAllocator<U>&) {}
    T* allocate(size_t count);
    void deallocate(T* p, size_t count);
    template <class U> bool operator==(const DelayedCallNodeAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const DelayedCallNodeAllocator<U>&) const { return false; }
};

void* AllocateDelayedCallNode(size_t size);
void FreeDelayedCallNode(void* node, size_t size);

template <class T> T* DelayedCallNodeAllocator<T>::allocate(size_t count)
{
    return static_cast<T*>(AllocateDelayedCallNode(count * sizeof(T)));
}
template <class T> void DelayedCallNodeAllocator<T>::deallocate(T* p, size_t count)
{
    FreeDelayedCallNode(p, count * sizeof(T));
}

class DelayedCallManager : public GlobalGameManager
{
    VANTU_OBJECT_CLASS(DelayedCallManager, GlobalGameManager)
  public:
    // Ordered by due time; an insertion goes after the entries of equal time.
    typedef std::multiset<DelayedCall, std::less<DelayedCall>, DelayedCallNodeAllocator<DelayedCall>>
        Container;

    explicit DelayedCallManager(MemoryLabel label);
    ~DelayedCallManager() override;

    // A delay of exactly 0 makes the call due at once (one second in the past); an interval
    // other than 0 makes it repeat.
    void QueueDelayedCall(DelayedCallFunction* function, PPtr<Object> owner, float delay, void* payload,
                          float interval, DelayedCallReleaseFunction* releasePayload, int32_t modeBits);
    // Every call of the object with that function (and, given a match function, a matching
    // payload). Safe inside a function run by a pass.
    void CancelDelayedCalls(PPtr<Object> owner, DelayedCallFunction* function,
                            DelayedCallMatchFunction* match, void* matchData);
    // Every call of the object whose function is A or B.
    void CancelDelayedCallsOfEither(PPtr<Object> owner, DelayedCallFunction* functionA,
                                    DelayedCallFunction* functionB);
    // The same operation under the name the coroutine code calls it by; both names are part
    // of the manager's interface.
    void CancelDelayedCallsWithCallbacks(PPtr<Object> owner, DelayedCallFunction* functionA,
                                         DelayedCallFunction* functionB)
    {
        CancelDelayedCallsOfEither(owner, functionA, functionB);
    }
    // One pass: runs the due calls whose mode bits meet the mask.
    void Update(int32_t modeMask);
    // Releases every payload and forgets every call.
    void DropAllCalls();

    size_t GetPendingCallCount() const { return m_PendingCalls.size(); }

    // The manager has no serialized fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    Container m_PendingCalls;
    // The entry the running pass visits next; every removal that hits it advances it.
    Container::iterator m_PassCursor;
    // Incremented at the start of every pass.
    int32_t m_PassCounter;

  private:
    template <class Matches> void CancelWhere(int32_t ownerID, Matches matches);
    void Remove(Container::iterator entry);
};

// The manager in its global-manager slot, or null before the managers exist.
DelayedCallManager* GetDelayedCallManager();

// Class-list stub.
void RegisterClass_DelayedCallManager();
