/*
 * Stores function pointers in fixed slot arrays, where null marks a free slot, and calls them list
 * by list. Registration fills the first gap, so after a removal the call order can differ from the
 * order of registration.
 */
#include "Runtime/Core/Utilities/GlobalCallbacks.h"

void GlobalCallbacks::Register(int list, Callback callback)
{
    if (list < 0 || list >= kListCount || !callback)
        return;
    for (Callback& slot : m_Lists[list])
        if (!slot)
        {
            // A function registered twice takes two slots and runs twice per Invoke; one
            // Unregister removes both.
            slot = callback;
            return;
        }
}

void GlobalCallbacks::Unregister(int list, Callback callback)
{
    if (list < 0 || list >= kListCount)
        return;
    for (Callback& slot : m_Lists[list])
        if (slot == callback)
            slot = nullptr;
}

void GlobalCallbacks::Invoke(int list) const
{
    if (list < 0 || list >= kListCount)
        return;
    // A copy: a callback may unregister itself or another one.
    Callback slots[kSlotCount];
    // Functions unregistered by an earlier callback still run in this pass, because the copy keeps
    // them.
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = m_Lists[list][i];
    for (Callback callback : slots)
        if (callback)
            callback();
}

void GlobalCallbacks::Clear()
{
    for (auto& list : m_Lists)
        for (Callback& slot : list)
            slot = nullptr;
}

GlobalCallbacks& GetGlobalCallbacks()
{
    static GlobalCallbacks callbacks;
    return callbacks;
}
