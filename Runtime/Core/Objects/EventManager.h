#pragma once
// The pool that serves every object's list of event callbacks, so that adding and removing
// observers (renderers do so often) costs no general heap allocation. Main thread only.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FixedBlockAllocator.h"

// One observer of one object; the object's list starts at its event-callback field and the
// newest entry comes first.
struct ObjectEventEntry
{
    ObjectEventCallback callback;
    ObjectEventEntry* next;
    void* userData;
};

class EventManager
{
  public:
    static constexpr size_t kBlockSize = sizeof(ObjectEventEntry);
    static constexpr size_t kChunkSize = 4096;

    EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    ObjectEventEntry* AllocateEntry();
    void FreeEntry(ObjectEventEntry* entry);
    size_t GetChunkCount() const { return m_Blocks.GetChunkCount(); }
    size_t GetEntriesPerChunk() const { return m_Blocks.GetBlocksPerChunk(); }
    size_t GetEntriesInUse() const { return m_InUse; }

    // A runtime static: created with the engine's statics, freed with all its chunks.
    static void StaticInitialize();
    static void StaticDestroy();

  private:
    FixedBlockAllocator m_Blocks;
    size_t m_InUse = 0;
};

// Null before the statics are created.
EventManager* GetEventManager();
