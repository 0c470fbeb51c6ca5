#include "Runtime/Core/Objects/EventManager.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
EventManager* g_EventManager = nullptr;
// Blocks start past the chunk's link, kept at the block size so every block stays aligned.
constexpr size_t kChunkHeader = EventManager::kBlockSize;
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

EventManager::~EventManager()
{
    while (m_Chunks)
    {
        Chunk* next = m_Chunks->next;
        MemoryFree(m_Chunks, kMemPoolAlloc);
        m_Chunks = next;
    }
}

bool EventManager::AddChunk()
{
    char* memory =
        static_cast<char*>(MemoryAllocateNoOptions(kChunkSize, kMemPoolAlloc, 16, __FILE__, __LINE__));
    if (!memory)
        return false;
    Chunk* chunk = reinterpret_cast<Chunk*>(memory);
    chunk->next = m_Chunks;
    m_Chunks = chunk;
    ++m_ChunkCount;
    for (size_t offset = kChunkHeader; offset + kBlockSize <= kChunkSize; offset += kBlockSize)
    {
        FreeBlock* block = reinterpret_cast<FreeBlock*>(memory + offset);
        block->next = m_FreeList;
        m_FreeList = block;
    }
    return true;
}

ObjectEventEntry* EventManager::AllocateEntry()
{
    if (!m_FreeList && !AddChunk())
        return nullptr;
    FreeBlock* block = m_FreeList;
    m_FreeList = block->next;
    ++m_InUse;
    return reinterpret_cast<ObjectEventEntry*>(block);
}

void EventManager::FreeEntry(ObjectEventEntry* entry)
{
    if (!entry)
        return;
    FreeBlock* block = reinterpret_cast<FreeBlock*>(entry);
    block->next = m_FreeList;
    m_FreeList = block;
    --m_InUse;
}

void Object::AddEventCallback(void* userData, ObjectEventCallback callback)
{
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
        if (entry->userData != userData || entry->callback != callback)
            continue;
        (previous ? previous->next : m_EventIndex) = entry->next;
        g_EventManager->FreeEntry(entry);
        return;
    }
}

bool Object::HasEventCallback(void* userData, ObjectEventCallback callback) const
{
    for (const ObjectEventEntry* entry = m_EventIndex; entry; entry = entry->next)
        if (entry->userData == userData && entry->callback == callback)
            return true;
    return false;
}

void Object::InvokeEventCallbacks(int32_t eventType)
{
    // The link is read before the call, so a callback may remove its own entry.
    for (ObjectEventEntry* entry = m_EventIndex; entry;)
    {
        ObjectEventEntry* next = entry->next;
        entry->callback(entry->userData, this, eventType);
        entry = next;
    }
}

void Object::ReleaseEventCallbacks()
{
    while (m_EventIndex)
    {
        ObjectEventEntry* next = m_EventIndex->next;
        g_EventManager->FreeEntry(m_EventIndex);
        m_EventIndex = next;
    }
}
