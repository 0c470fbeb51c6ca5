#pragma once
// The one process-wide queue between procedural materials and the background generator that
// links them and fills their textures: materials waiting to be linked, input changes and
// regeneration requests, the entry being generated, finished results and the animated
// materials. The main thread integrates finished results once a frame; a level load waits
// until every material created by that load has been processed; a destroyed material is taken
// out of everything.
//
// While no generation runs, GetProceduralMaterialQueue answers null and every caller skips its
// queue step. Whoever installs one must also run a generator on it (the generator-side
// operations below).
//
// Threads: Update on the main thread; WaitForEpoch on the loading thread or the main thread;
// QueueLink on either; QueueRegeneration, QueueInputValue and RegisterAnimated on the main
// thread; the unregister operations on the thread that destroys the object. Each list has its
// own lock. Nestings, always in this order: pending-input then regeneration; animated then
// processing then link; regeneration then current-entry; current-entry then results.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Utilities/ProceduralMaterialInterface.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class LoadProgress;

// A material's queued work. Deleting an entry does not free the pixel data of its images.
struct ProceduralQueueEntry
{
    explicit ProceduralQueueEntry(ProceduralMaterial* owner) : material(owner) {}

    ProceduralMaterial* material;
    // One value per input name (byte-wise order), the last one queued.
    std::map<std::string, SubstanceValue> queuedInputs;
    // Filled by the generator.
    std::map<ProceduralTexture*, GeneratedImage> outputs;
};

class ProceduralMaterialQueue
{
  public:
    // Locks, the wake semaphore (count 0), zero flags and epoch, no Substance context.
    ProceduralMaterialQueue();
    // The generator must have stopped. Deletes every entry still held, freeing the pixel data
    // of finished results.
    ~ProceduralMaterialQueue();
    ProceduralMaterialQueue(const ProceduralMaterialQueue&) = delete;
    ProceduralMaterialQueue& operator=(const ProceduralMaterialQueue&) = delete;

    // The per-frame step, main thread only: wakes the generator when there is work, drops input
    // changes that no regeneration request followed, advances the animated materials (not while
    // a wait runs, not when flushing), integrates up to 41 finished entries; with flush, drops
    // every queued regeneration afterwards.
    void Update(bool flush);
    // Reads the lists without their locks; the answer only decides whether to wake.
    bool IsIdle() const;
    // True when no queued, current or finished material carries the current load epoch.
    bool IsEpochDone();
    // Returns when IsEpochDone; on the main thread it runs Update meanwhile. With a progress
    // record, the materials of the link queue are added to its total and counted off as they
    // leave.
    void WaitForEpoch(LoadProgress* progress);

    void QueueInputValue(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value);
    void QueueRegeneration(ProceduralMaterial* material);
    void QueueLink(ProceduralMaterial* material);
    void RegisterAnimated(ProceduralMaterial* material);
    // For a material being destroyed: takes it out of every list, waits while the generator
    // works on an entry sharing its linked data, frees its finished images unseen. Once only.
    void UnregisterMaterial(ProceduralMaterial* material);
    // Destroying any texture of a material takes the whole material out.
    void UnregisterTexture(ProceduralTexture* texture);

    // Advanced on the loading thread when a level load starts; new materials are stamped
    // with it.
    int32_t GetLoadEpoch() const { return m_LoadEpoch.load(std::memory_order_relaxed); }
    void AdvanceLoadEpoch() { m_LoadEpoch.fetch_add(1, std::memory_order_relaxed); }
    bool IsWaiting() const { return m_Waiting.load(std::memory_order_relaxed); }

    // The Substance kit's context, in which materials get their handles.
    void* GetSubstanceContext() const { return m_SubstanceContext; }
    void SetSubstanceContext(void* context) { m_SubstanceContext = context; }

    // Generator side.
    // Signals the wake semaphore unless a wake-up is already outstanding.
    void Wake();
    // Blocks until woken, then allows the next wake-up.
    void WaitForWake();
    // Linking: hold the processing lock from GetMaterialsToLink until FinishLinking, so that a
    // destroyed material waits for its link to finish. The materials stay in the link queue
    // until they are linked, so that a wait for their epoch does not end before.
    // Appends the link queue's materials, in order.
    void GetMaterialsToLink(dynamic_array<ProceduralMaterial*>& materials);
    // Takes the linked materials out of the link queue.
    void FinishLinking(const dynamic_array<ProceduralMaterial*>& materials);
    // Makes the first regeneration entry the current entry and answers it (null when there is
    // none). The generator applies its queued inputs and fills its outputs.
    ProceduralQueueEntry* BeginNextRegeneration();
    // Appends the current entry to the results and clears it.
    void FinishCurrentEntry();
    Mutex& GetProcessingLock() { return m_ProcessingLock; }
    void SetWorkerMaterial(ProceduralMaterial* material);
    ProceduralMaterial* GetWorkerMaterial();

    // Introspection, each under its list's lock.
    int GetLinkQueueCount();
    int GetPendingInputCount();
    int GetRegenerationCount();
    int GetResultsCount();
    int GetAnimatedCount();
    ProceduralQueueEntry* GetCurrentEntry() const { return m_CurrentEntry.load(std::memory_order_acquire); }
    // The first entry of the material, looked up under the list's lock (the generator may take
    // it once the lock is released), or null.
    const ProceduralQueueEntry* FindPendingInput(ProceduralMaterial* material);
    const ProceduralQueueEntry* FindRegeneration(ProceduralMaterial* material);

  private:
    // A list of entries whose emptiness can be read without its lock.
    class EntryList
    {
      public:
        typedef std::list<ProceduralQueueEntry*>::iterator Iterator;

        bool IsEmptyUnlocked() const { return m_Count.load(std::memory_order_relaxed) == 0; }
        int Count() const { return int(m_Count.load(std::memory_order_relaxed)); }
        void PushBack(ProceduralQueueEntry* entry);
        ProceduralQueueEntry* PopFront();
        ProceduralQueueEntry* Find(ProceduralMaterial* material);
        // Unlinks the first entry of the material and answers it, or null.
        ProceduralQueueEntry* Remove(ProceduralMaterial* material);
        void Remove(ProceduralQueueEntry* entry);
        // Deletes every entry of the material.
        void DeleteEntriesOf(ProceduralMaterial* material);
        void DeleteAll(bool lastFirst);
        bool HoldsEpoch(int32_t epoch) const;
        std::list<ProceduralQueueEntry*>& Entries() { return m_Entries; }

      private:
        void Erase(Iterator it);

        std::list<ProceduralQueueEntry*> m_Entries;
        std::atomic<size_t> m_Count{0};
    };

    bool IsMaterialInLinkQueue(ProceduralMaterial* material) const;
    void RemoveFromLinkQueue(ProceduralMaterial* material);
    void UpdateAnimatedMaterials();
    // Polls while the current entry's material shares the material's linked data.
    void WaitWhileGeneratorUses(ProceduralMaterial* material);
    void IntegrateResults();
    static void FreeImages(ProceduralQueueEntry& entry);
    static void DeleteWithImages(ProceduralQueueEntry* entry);

    void* m_SubstanceContext = nullptr;
    std::atomic<int32_t> m_LoadEpoch{0};
    EntryList m_PendingInputs;
    EntryList m_Regenerations;
    EntryList m_Results;
    dynamic_array<ProceduralMaterial*> m_LinkQueue;
    std::atomic<size_t> m_LinkQueueCount{0};
    Mutex m_RegenerationLock;
    Mutex m_ResultsLock;
    Mutex m_CurrentEntryLock;
    Mutex m_LinkLock;
    Mutex m_PendingInputLock;
    std::atomic<ProceduralQueueEntry*> m_CurrentEntry{nullptr};
    ProceduralMaterial* m_WorkerMaterial = nullptr;
    Mutex m_WorkerMaterialLock;
    dynamic_array<ProceduralMaterial*> m_Animated;
    Mutex m_ProcessingLock;
    Mutex m_AnimatedLock;
    std::atomic<bool> m_Waiting{false};
    Semaphore m_WakeSemaphore;
    std::atomic<int32_t> m_WakePending{0};
};

// Null until procedural generation starts (StartProceduralGeneration, with the shaders).
ProceduralMaterialQueue* GetProceduralMaterialQueue();
// The queue a generator serves; null when generation stops.
void SetProceduralMaterialQueue(ProceduralMaterialQueue* queue);
