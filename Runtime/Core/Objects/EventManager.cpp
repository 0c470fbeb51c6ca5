#include "Runtime/Core/Objects/EventManager.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"

namespace
{
EventManager* g_EventManager = nullptr;

// Created with the engine's runtime statics and freed with all its chunks when they are
// destroyed, unless objects still alive at exit hold entries, which would then point into
// freed chunks.
void DestroyEventManagerStatic()
{
    if (g_EventManager && g_EventManager->GetEntriesInUse() == 0)
        EventManager::StaticDestroy();
}
void* const g_EventManagerStatic = RegisterRuntimeStaticObject(
    &g_EventManager, &EventManager::StaticInitialize, &DestroyEventManagerStatic, 0);

// The objects whose callbacks are being called, innermost first; each record lives on the
// stack of its InvokeEventCallbacks. While an object is listed, a removed entry is only
// marked (its callback cleared) and stays linked, so a walk never follows a freed entry;
// the outermost walk of that object unlinks the marked entries when it ends.
struct EventInvocation
{
    const Object* object;
    EventInvocation* outer;
    bool objectReleased; // the object's entries were freed by a callback (it was destroyed)
};
EventInvocation* g_Invocations = nullptr;

bool IsBeingInvoked(const Object* object)
{
    for (const EventInvocation* invocation = g_Invocations; invocation; invocation = invocation->outer)
        if (invocation->object == object)
            return true;
    return false;
}
} // namespace

EventManager* GetEventManager()
{
    return g_EventManager;
}

void EventManager::StaticInitialize()
{
    if (!g_EventManager)
        g_EventManager =
            new (MemoryAllocateNoOptions(sizeof(EventManager), kMemManager, 16, __FILE__, __LINE__))
                EventManager();
}

void EventManager::StaticDestroy()
{
    if (!g_EventManager)
        return;
    g_EventManager->~EventManager();
    MemoryFree(g_EventManager, kMemManager);
    g_EventManager = nullptr;
}

EventManager::EventManager()
    : m_Blocks("EventManager", uint32_t(kBlockSize), uint32_t(kChunkSize), kMemPoolAlloc)
{
}

ObjectEventEntry* EventManager::AllocateEntry()
{
    void* block = m_Blocks.Allocate();
    if (!block)
        return nullptr;
    ++m_InUse;
    return static_cast<ObjectEventEntry*>(block);
}

void EventManager::FreeEntry(ObjectEventEntry* entry)
{
    if (!entry)
        return;
    m_Blocks.Deallocate(entry);
    --m_InUse;
}

void Object::AddEventCallback(void* userData, ObjectEventCallback callback)
{
    // A cleared callback marks a removed entry.
    if (!callback)
        return;
    ObjectEventEntry* entry = g_EventManager->AllocateEntry();
    if (!entry)
        return;
    entry->callback = callback;
    entry->userData = userData;
    entry->next = m_EventIndex;
    m_EventIndex = entry;
}

void Object::RemoveEventCallback(void* userData, ObjectEventCallback callback)
{
    ObjectEventEntry* previous = nullptr;
    for (ObjectEventEntry* entry = m_EventIndex; entry; previous = entry, entry = entry->next)
    {
        if (entry->userData != userData || entry->callback != callback || !callback)
            continue;
        if (IsBeingInvoked(this))
        {
            entry->callback = nullptr;
            return;
        }
        (previous ? previous->next : m_EventIndex) = entry->next;
        g_EventManager->FreeEntry(entry);
        return;
    }
}

bool Object::HasEventCallback(void* userData, ObjectEventCallback callback) const
{
    for (const ObjectEventEntry* entry = m_EventIndex; entry; entry = entry->next)
        if (entry->userData == userData && entry->callback == callback && callback)
            return true;
    return false;
}

void Object::InvokeEventCallbacks(int32_t eventType)
{
    EventInvocation invocation = {this, g_Invocations, false};
    g_Invocations = &invocation;
    // Entries added by a callback go in front and are not called by this walk.
    for (ObjectEventEntry* entry = m_EventIndex; entry && !invocation.objectReleased;)
    {
        ObjectEventEntry* next = entry->next;
        if (entry->callback)
            entry->callback(entry->userData, this, eventType);
        entry = next;
    }
    g_Invocations = invocation.outer;
    if (invocation.objectReleased || IsBeingInvoked(this))
        return;
    for (ObjectEventEntry** link = &m_EventIndex; *link;)
    {
        ObjectEventEntry* entry = *link;
        if (entry->callback)
        {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        g_EventManager->FreeEntry(entry);
    }
}

void Object::ReleaseEventCallbacks()
{
    // A walk over these entries that is still running stops where it is.
    for (EventInvocation* invocation = g_Invocations; invocation; invocation = invocation->outer)
        if (invocation->object == this)
            invocation->objectReleased = true;
    while (m_EventIndex)
    {
        ObjectEventEntry* next = m_EventIndex->next;
        g_EventManager->FreeEntry(m_EventIndex);
        m_EventIndex = next;
    }
}
