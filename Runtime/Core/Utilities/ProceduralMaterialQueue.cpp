/*
 * Carries procedural materials from a request to an uploaded texture. QueueLink, QueueInputValue
 * and QueueRegeneration fill the lists; a generator sleeps in WaitForWake, links materials between
 * GetMaterialsToLink and FinishLinking, and takes one entry at a time from BeginNextRegeneration
 * to FinishCurrentEntry. Update wakes it and uploads what has reached the results. An entry is a
 * heap object owned by the place that holds it, so each move between pending, regeneration,
 * current and results hands on the duty to delete it. Atomic counts beside the lists let emptiness
 * be polled without a lock.
 */
#include "Runtime/Core/Utilities/ProceduralMaterialQueue.h"

#include <algorithm>

#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/LoadProgress.h"
#include "Runtime/Core/Utilities/Log.h"

static_assert(kMemSubstance == 66, "generated images live under the Substance label");

namespace
{
// Finished entries integrated per Update beyond the first one.
constexpr int kIntegrationBudget = 40;
// Pause between two looks at the shared state in WaitForEpoch and WaitWhileGeneratorUses, which
// poll instead of blocking on a signal.
constexpr double kPollInterval = 0.001;

ProceduralMaterialInterface& Materials()
{
    return GetProceduralMaterialInterface();
}

// True when at least one bit of the mask is set, so a combined mask matches on a single one of its
// flags.
bool HasFlag(ProceduralMaterial& material, uint32_t flag)
{
    return (Materials().GetFlags(material) & flag) != 0;
}

// A material counts as linked once it has a Substance handle; the queueing methods choose between
// linking and regenerating by this test.
bool IsLinked(ProceduralMaterial& material)
{
    return Materials().GetSubstanceHandle(material) != nullptr;
}

// Null is refused with an error; a broken material is quietly left out of the queue.
bool IsQueueable(ProceduralMaterial* material, const char* operation)
{
    if (!material)
    {
        ErrorString(FormatString("ProceduralMaterialQueue::%s: no material given", operation).c_str());
        return false;
    }
    return !HasFlag(*material, kProceduralMaterialBroken);
}
} // namespace

ProceduralMaterialQueue* g_ProceduralMaterialQueue = nullptr;

ProceduralMaterialQueue* GetProceduralMaterialQueue()
{
    return g_ProceduralMaterialQueue;
}

void SetProceduralMaterialQueue(ProceduralMaterialQueue* queue)
{
    // Neither deletes the previous queue nor takes ownership of the new one.
    g_ProceduralMaterialQueue = queue;
}

// ---- EntryList ----------------------------------------------------------------------------

void ProceduralMaterialQueue::EntryList::PushBack(ProceduralQueueEntry* entry)
{
    m_Entries.push_back(entry);
    // Relaxed order is enough here: a reader without the lock learns only a number from the count,
    // and takes the lock before it touches an entry.
    m_Count.store(m_Entries.size(), std::memory_order_relaxed);
}

// Unlinks the node but leaves the entry alive; the caller deletes it or passes it on.
void ProceduralMaterialQueue::EntryList::Erase(Iterator it)
{
    m_Entries.erase(it);
    m_Count.store(m_Entries.size(), std::memory_order_relaxed);
}

ProceduralQueueEntry* ProceduralMaterialQueue::EntryList::PopFront()
{
    if (m_Entries.empty())
        return nullptr;
    ProceduralQueueEntry* entry = m_Entries.front();
    Erase(m_Entries.begin());
    return entry;
}

// The list keeps the entry, so the pointer holds good only while the list's lock stops others from
// taking it out.
ProceduralQueueEntry* ProceduralMaterialQueue::EntryList::Find(ProceduralMaterial* material)
{
    for (ProceduralQueueEntry* entry : m_Entries)
        if (entry->material == material)
            return entry;
    return nullptr;
}

ProceduralQueueEntry* ProceduralMaterialQueue::EntryList::Remove(ProceduralMaterial* material)
{
    for (Iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if ((*it)->material == material)
        {
            ProceduralQueueEntry* entry = *it;
            // The erase invalidates the iterator, so the pointer is read out first and the loop
            // ends here.
            Erase(it);
            return entry;
        }
    }
    return nullptr;
}

void ProceduralMaterialQueue::EntryList::Remove(ProceduralQueueEntry* entry)
{
    // Compares the entry pointer and not the material, so other entries of the same material stay.
    // An entry that is not in the list is ignored.
    Iterator it = std::find(m_Entries.begin(), m_Entries.end(), entry);
    if (it != m_Entries.end())
        Erase(it);
}

void ProceduralMaterialQueue::EntryList::DeleteEntriesOf(ProceduralMaterial* material)
{
    for (Iterator it = m_Entries.begin(); it != m_Entries.end();)
    {
        // Erasing from a std::list invalidates only the erased node's iterator, so a successor
        // taken beforehand stays usable.
        Iterator next = std::next(it);
        if ((*it)->material == material)
        {
            delete *it;
            Erase(it);
        }
        it = next;
    }
}

// Deletes the entries alone. Entries that may hold generated images go through DeleteWithImages
// instead, or their pixel data would leak.
void ProceduralMaterialQueue::EntryList::DeleteAll(bool lastFirst)
{
    while (!m_Entries.empty())
    {
        Iterator it = lastFirst ? std::prev(m_Entries.end()) : m_Entries.begin();
        delete *it;
        Erase(it);
    }
}

// Reads the epoch through each entry's material, so those materials must still be alive, and the
// caller holds the list's lock.
bool ProceduralMaterialQueue::EntryList::HoldsEpoch(int32_t epoch) const
{
    for (ProceduralQueueEntry* entry : m_Entries)
        if (Materials().GetLoadEpoch(*entry->material) == epoch)
            return true;
    return false;
}

// ---- Queue --------------------------------------------------------------------------------

ProceduralMaterialQueue::ProceduralMaterialQueue() : m_LinkQueue(kMemSubstance), m_Animated(kMemSubstance) {}

ProceduralMaterialQueue::~ProceduralMaterialQueue()
{
    // No locks are taken, since no other thread may use the queue by now. Entries in these two
    // lists have not reached the generator and hold no images, so a plain delete is enough.
    m_PendingInputs.DeleteAll(true);
    m_Regenerations.DeleteAll(true);
    while (ProceduralQueueEntry* entry = m_Results.PopFront())
        DeleteWithImages(entry);
    DeleteWithImages(m_CurrentEntry.exchange(nullptr));
}

// Leaves the freed pointers standing in the entry, so the entry must be deleted straight
// afterwards, as DeleteWithImages does.
void ProceduralMaterialQueue::FreeImages(ProceduralQueueEntry& entry)
{
    for (auto& output : entry.outputs)
        if (output.second.pixelData)
            MemoryFree(output.second.pixelData, kMemSubstance);
}

void ProceduralMaterialQueue::DeleteWithImages(ProceduralQueueEntry* entry)
{
    if (!entry)
        return;
    FreeImages(*entry);
    delete entry;
}

void ProceduralMaterialQueue::Wake()
{
    // Only the caller that turns 0 into 1 signals. Ten calls before the generator gets to run give
    // one signal, so the semaphore's count does not pile up.
    int32_t expected = 0;
    // At most one wake-up outstanding; a failed signal leaves the flag set (the semaphore
    // reports the failure), so no further signal is tried until the generator clears it.
    if (m_WakePending.compare_exchange_strong(expected, 1, std::memory_order_seq_cst))
        m_WakeSemaphore.Signal();
}

void ProceduralMaterialQueue::WaitForWake()
{
    // The flag is cleared only after the wait. A Wake that falls between the two steps sends no
    // signal, so the generator has to look for work after this method returns, not before.
    m_WakeSemaphore.Wait();
    m_WakePending.store(0, std::memory_order_seq_cst);
}

void ProceduralMaterialQueue::Update(bool flush)
{
    if (!IsIdle())
        Wake();

    {
        // Input changes that no regeneration request took along are dropped.
        MutexLock hold(m_PendingInputLock);
        // A value queued for a linked material therefore lives until the next Update at the
        // longest; QueueRegeneration has to follow before that to carry it to the generator.
        m_PendingInputs.DeleteAll(true);
    }

    // WaitForEpoch on the main thread calls Update once per poll; without the waiting test the
    // animation code would run on every one of those polls.
    if (!IsWaiting() && !flush)
        UpdateAnimatedMaterials();

    IntegrateResults();

    // Comes after the integration, so finished results are still uploaded. An entry that is
    // already current is not touched and reaches the results later.
    if (flush)
    {
        MutexLock hold(m_RegenerationLock);
        m_Regenerations.DeleteAll(false);
    }
}

void ProceduralMaterialQueue::UpdateAnimatedMaterials()
{
    // Without a time manager there is no game time to follow.
    TimeManager* timeManager = GetTimeManager();
    if (!timeManager)
        return;
    const float time = float(timeManager->GetCurTime());
    MutexLock hold(m_AnimatedLock);
    // The size is read again each step: the list is ours while the lock is held, but an
    // animation update runs material code.
    for (size_t i = 0; i < m_Animated.size(); ++i)
        Materials().UpdateAnimation(*m_Animated[i], time);
}

void ProceduralMaterialQueue::IntegrateResults()
{
    // The budget counts down after each entry and stops at 0: 41 entries at most; the rest
    // wait for the next frame, in order.
    for (int budget = kIntegrationBudget;; --budget)
    {
        ProceduralQueueEntry* entry;
        {
            // Covers only the pop, so the generator can append further results while the images of
            // this entry are uploaded.
            MutexLock hold(m_ResultsLock);
            entry = m_Results.PopFront();
        }
        if (!entry)
            return;
        for (auto& output : entry->outputs)
            Materials().UploadGeneratedImage(*output.first, output.second);
        // Frees the pixel data at once, so an upload must be done with the buffer when it returns.
        DeleteWithImages(entry);
        // The look at the count takes no lock; a result appended just after it is picked up by a
        // later Update.
        if (budget == 0 || m_Results.IsEmptyUnlocked())
            return;
    }
}

bool ProceduralMaterialQueue::IsIdle() const
{
    // These loads are not one snapshot, so an entry that moves between two places meanwhile can be
    // missed. IsEpochDone takes the locks because a wait depends on its answer.
    return m_LinkQueueCount.load(std::memory_order_relaxed) == 0 && m_PendingInputs.IsEmptyUnlocked() &&
           m_Regenerations.IsEmptyUnlocked() && m_Results.IsEmptyUnlocked() &&
           m_CurrentEntry.load(std::memory_order_relaxed) == nullptr;
}

bool ProceduralMaterialQueue::IsEpochDone()
{
    // Read once, so that every list is compared with the same epoch.
    const int32_t epoch = GetLoadEpoch();
    // The order follows a material's way through the queue, so one that moves on while we
    // look is seen again further on.
    {
        MutexLock hold(m_LinkLock);
        for (ProceduralMaterial* material : m_LinkQueue)
            if (Materials().GetLoadEpoch(*material) == epoch)
                return false;
    }
    {
        MutexLock hold(m_PendingInputLock);
        if (m_PendingInputs.HoldsEpoch(epoch))
            return false;
    }
    {
        MutexLock hold(m_RegenerationLock);
        if (m_Regenerations.HoldsEpoch(epoch))
            return false;
    }
    {
        // The lock, not the atomic, keeps the entry from being finished, integrated and deleted
        // while its material is read here.
        MutexLock hold(m_CurrentEntryLock);
        ProceduralQueueEntry* current = m_CurrentEntry.load(std::memory_order_relaxed);
        if (current && Materials().GetLoadEpoch(*current->material) == epoch)
            return false;
    }
    MutexLock hold(m_ResultsLock);
    return !m_Results.HoldsEpoch(epoch);
}

void ProceduralMaterialQueue::WaitForEpoch(LoadProgress* progress)
{
    m_Waiting.store(true, std::memory_order_relaxed);
    int32_t remaining = int32_t(m_LinkQueueCount.load(std::memory_order_relaxed));
    if (progress)
        progress->AddToTotal(remaining);
    // Off the main thread this loop only polls. Results of this epoch then leave their list only
    // if the main thread keeps calling Update.
    while (!IsEpochDone())
    {
        // On the main thread nobody else would integrate the results we wait for.
        if (CurrentThread::IsMainThread())
            Update(false);
        if (progress)
        {
            // Moves by the materials that left the link queue since the last poll (back when
            // more arrived).
            const int32_t now = int32_t(m_LinkQueueCount.load(std::memory_order_relaxed));
            // With 5 materials at the last poll and 3 now, the record advances by 2; if 2 more
            // arrive before the next poll, 3 - 5 moves it by -2.
            progress->Advance(remaining - now);
            remaining = now;
        }
        Thread::Sleep(kPollInterval);
    }
    m_Waiting.store(false, std::memory_order_relaxed);
}

// The caller holds the link lock, because another thread may be changing the array that is
// searched here.
bool ProceduralMaterialQueue::IsMaterialInLinkQueue(ProceduralMaterial* material) const
{
    return std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material) != m_LinkQueue.end();
}

// Expects the link lock to be held. A material that is not in the queue is ignored, so removing
// one twice does no harm.
void ProceduralMaterialQueue::RemoveFromLinkQueue(ProceduralMaterial* material)
{
    ProceduralMaterial** position = std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material);
    if (position == m_LinkQueue.end())
        return;
    m_LinkQueue.erase(position);
    m_LinkQueueCount.store(m_LinkQueue.size(), std::memory_order_relaxed);
}

// Puts the value where it will be picked up: in the material itself while it is unlinked, else in
// its regeneration entry, its pending entry or, if it waits to be linked, the material again.
// Failing all of these, it starts a new pending entry. Of two values queued under one name, the
// second replaces the first.
void ProceduralMaterialQueue::QueueInputValue(ProceduralMaterial* material, const std::string& name,
                                              const SubstanceValue& value)
{
    if (!IsQueueable(material, "QueueInputValue"))
        return;
    if (!IsLinked(*material))
    {
        Materials().ApplyInputValue(*material, name, value);
        return;
    }
    {
        MutexLock hold(m_RegenerationLock);
        // The map is changed under the lock, since BeginNextRegeneration could otherwise hand the
        // entry to the generator in the middle of the write. An entry that is already current is
        // not found here, so a later value goes to the pending inputs instead.
        if (ProceduralQueueEntry* entry = m_Regenerations.Find(material))
        {
            entry->queuedInputs[name] = value;
            return;
        }
    }
    {
        MutexLock hold(m_PendingInputLock);
        if (ProceduralQueueEntry* entry = m_PendingInputs.Find(material))
        {
            entry->queuedInputs[name] = value;
            return;
        }
    }
    {
        // A material waiting to be linked takes the value now; linking picks it up.
        MutexLock hold(m_LinkLock);
        if (IsMaterialInLinkQueue(material))
        {
            Materials().ApplyInputValue(*material, name, value);
            return;
        }
    }
    // This entry starts no generation by itself; it waits for QueueRegeneration to move it on.
    ProceduralQueueEntry* entry = new ProceduralQueueEntry(material);
    entry->queuedInputs[name] = value;
    MutexLock hold(m_PendingInputLock);
    m_PendingInputs.PushBack(entry);
}

void ProceduralMaterialQueue::QueueRegeneration(ProceduralMaterial* material)
{
    if (!IsQueueable(material, "QueueRegeneration"))
        return;
    // An unlinked material gets no regeneration entry at all, only a place in the link queue.
    if (!IsLinked(*material))
    {
        QueueLink(material);
        return;
    }
    // The count saves taking the lock for an empty list. Entries are added only by this method, so
    // on its own thread a count of zero cannot hide one.
    if (!m_Regenerations.IsEmptyUnlocked())
    {
        // One request is enough.
        MutexLock hold(m_RegenerationLock);
        if (m_Regenerations.Find(material))
            return;
    }
    if (!m_PendingInputs.IsEmptyUnlocked())
    {
        MutexLock holdPending(m_PendingInputLock);
        if (ProceduralQueueEntry* entry = m_PendingInputs.Find(material))
        {
            // The collected input changes go along with the regeneration.
            MutexLock holdRegeneration(m_RegenerationLock);
            // Added to the new list before it leaves the old one, with both locks held.
            // IsEpochDone visits the pending inputs first and the regenerations next, so it cannot
            // miss the entry on its way.
            m_Regenerations.PushBack(entry);
            // Unlinks without deleting, as the regeneration list now owns the entry.
            m_PendingInputs.Remove(entry);
            return;
        }
    }
    // With no collected changes, the request goes in with an empty input map.
    ProceduralQueueEntry* entry = new ProceduralQueueEntry(material);
    MutexLock hold(m_RegenerationLock);
    m_Regenerations.PushBack(entry);
}

void ProceduralMaterialQueue::QueueLink(ProceduralMaterial* material)
{
    // The order of the two tests matters: IsQueueable turns null away before IsLinked dereferences
    // the pointer.
    if (!IsQueueable(material, "QueueLink") || IsLinked(*material))
        return;
    {
        MutexLock hold(m_PendingInputLock);
        // Collected values are written into the material before it enters the link queue, so they
        // are in place when the generator fetches it. The entry has then done its work and is
        // deleted.
        if (ProceduralQueueEntry* entry = m_PendingInputs.Remove(material))
        {
            for (const auto& input : entry->queuedInputs)
                Materials().ApplyInputValue(*material, input.first, input.second);
            delete entry;
        }
    }
    MutexLock hold(m_LinkLock);
    if (IsMaterialInLinkQueue(material))
        return;
    // On failure the count stays as it was and the material remains unlinked until it is queued
    // again.
    if (!m_LinkQueue.push_back(material))
    {
        ErrorString("ProceduralMaterialQueue::QueueLink: no room in the link queue");
        return;
    }
    m_LinkQueueCount.store(m_LinkQueue.size(), std::memory_order_relaxed);
}

void ProceduralMaterialQueue::RegisterAnimated(ProceduralMaterial* material)
{
    if (!material)
    {
        ErrorString("ProceduralMaterialQueue::RegisterAnimated: no material given");
        return;
    }
    // The flag has to be set before the material is registered; this call does not add one that
    // becomes animated later.
    if (!HasFlag(*material, kProceduralMaterialAnimated))
        return;
    // The lock costs nothing on the main thread and keeps the list whole while a destroying
    // thread removes a material.
    MutexLock hold(m_AnimatedLock);
    if (std::find(m_Animated.begin(), m_Animated.end(), material) != m_Animated.end())
        return;
    if (!m_Animated.push_back(material))
        ErrorString("ProceduralMaterialQueue::RegisterAnimated: no room in the animated list");
}

// The order of the steps matters. Queued requests go first, so that the generator cannot start on
// them; then the current entry is waited out; only then are the results searched, because
// finishing an entry puts it there. The mark at the end makes later calls return early.
void ProceduralMaterialQueue::UnregisterMaterial(ProceduralMaterial* material)
{
    if (!material)
    {
        ErrorString("ProceduralMaterialQueue::UnregisterMaterial: no material given");
        return;
    }
    // If a material's three textures are destroyed one by one, the first call does the work and
    // the other two end here.
    if (HasFlag(*material, kProceduralMaterialUnregistered))
        return;

    if (HasFlag(*material, kProceduralMaterialAnimated))
    {
        MutexLock hold(m_AnimatedLock);
        ProceduralMaterial** position = std::find(m_Animated.begin(), m_Animated.end(), material);
        if (position != m_Animated.end())
            m_Animated.erase(position);
    }
    {
        // The processing lock makes us wait while the generator links the material.
        MutexLock holdAnimated(m_AnimatedLock);
        MutexLock holdProcessing(m_ProcessingLock);
        MutexLock holdLink(m_LinkLock);
        RemoveFromLinkQueue(material);
    }
    {
        MutexLock hold(m_RegenerationLock);
        m_Regenerations.DeleteEntriesOf(material);
    }
    {
        // A pending-input entry would otherwise outlive the material until the next Update,
        // and an epoch check would read the destroyed material.
        MutexLock hold(m_PendingInputLock);
        m_PendingInputs.DeleteEntriesOf(material);
    }
    WaitWhileGeneratorUses(material);
    {
        MutexLock hold(m_ResultsLock);
        // The finished entry owns its pixel data, which is freed here without an upload.
        if (ProceduralQueueEntry* entry = m_Results.Remove(material))
            DeleteWithImages(entry);
    }
    {
        MutexLock hold(m_WorkerMaterialLock);
        // Clears the pointer only on a match, as the worker may be busy with another material.
        if (m_WorkerMaterial == material)
            m_WorkerMaterial = nullptr;
    }
    Materials().MarkUnregistered(*material);
}

void ProceduralMaterialQueue::WaitWhileGeneratorUses(ProceduralMaterial* material)
{
    // The caller releases the material's linked data right after we return.
    SubstanceLinkedData* linkedData = Materials().GetSubstanceLinkedData(*material);
    m_CurrentEntryLock.Lock();
    for (;;)
    {
        ProceduralQueueEntry* current = m_CurrentEntry.load(std::memory_order_relaxed);
        // Compares the linked data and not the material, so an entry of another material that
        // shares the data is waited for as well.
        if (!current || Materials().GetSubstanceLinkedData(*current->material) != linkedData)
            break;
        // FinishCurrentEntry needs this lock to clear the entry; keeping it during the sleep would
        // make the wait endless.
        m_CurrentEntryLock.Unlock();
        Thread::Sleep(kPollInterval);
        m_CurrentEntryLock.Lock();
    }
    m_CurrentEntryLock.Unlock();
}

void ProceduralMaterialQueue::UnregisterTexture(ProceduralTexture* texture)
{
    if (!texture)
    {
        ErrorString("ProceduralMaterialQueue::UnregisterTexture: no texture given");
        return;
    }
    // A texture without an owning material has nothing in the queue, so nothing is done for it.
    if (ProceduralMaterial* material = Materials().GetOwningMaterial(*texture))
        UnregisterMaterial(material);
}

// ---- Generator side -----------------------------------------------------------------------

void ProceduralMaterialQueue::GetMaterialsToLink(dynamic_array<ProceduralMaterial*>& materials)
{
    // Copies the pointers and leaves the queue unchanged. The output array is not cleared first,
    // so whatever it already held stays in front.
    MutexLock hold(m_LinkLock);
    for (ProceduralMaterial* material : m_LinkQueue)
        materials.push_back(material);
}

void ProceduralMaterialQueue::FinishLinking(const dynamic_array<ProceduralMaterial*>& materials)
{
    // Removes the given materials one by one instead of emptying the queue, because others may
    // have been queued while these were being linked.
    MutexLock hold(m_LinkLock);
    for (ProceduralMaterial* material : materials)
        RemoveFromLinkQueue(material);
}

ProceduralQueueEntry* ProceduralMaterialQueue::BeginNextRegeneration()
{
    // Taken and published under both locks, so that an epoch check sees the entry in one
    // place or the other.
    MutexLock holdRegeneration(m_RegenerationLock);
    MutexLock holdCurrent(m_CurrentEntryLock);
    // Storing a new entry over an unfinished one would lose the only pointer to it, so the call is
    // refused and the regeneration list stays as it is.
    if (m_CurrentEntry.load(std::memory_order_relaxed))
    {
        ErrorString("ProceduralMaterialQueue::BeginNextRegeneration: the current entry is not finished");
        return nullptr;
    }
    // An empty list gives null, and storing that simply leaves the current entry clear.
    ProceduralQueueEntry* entry = m_Regenerations.PopFront();
    // Pairs with the acquire load in GetCurrentEntry, so a reader without the lock sees the
    // entry's contents as they were before it was published.
    m_CurrentEntry.store(entry, std::memory_order_release);
    return entry;
}

void ProceduralMaterialQueue::FinishCurrentEntry()
{
    // Results first, then the current entry cleared: an epoch check or a destroyed material
    // waiting on the current entry finds the entry in the results afterwards.
    MutexLock holdCurrent(m_CurrentEntryLock);
    ProceduralQueueEntry* entry = m_CurrentEntry.load(std::memory_order_relaxed);
    // Without a current entry the call does nothing, so null never gets into the results.
    if (!entry)
        return;
    {
        MutexLock holdResults(m_ResultsLock);
        m_Results.PushBack(entry);
    }
    m_CurrentEntry.store(nullptr, std::memory_order_release);
}

void ProceduralMaterialQueue::SetWorkerMaterial(ProceduralMaterial* material)
{
    MutexLock hold(m_WorkerMaterialLock);
    m_WorkerMaterial = material;
}

// The answer can be out of date as soon as the lock is released.
ProceduralMaterial* ProceduralMaterialQueue::GetWorkerMaterial()
{
    MutexLock hold(m_WorkerMaterialLock);
    return m_WorkerMaterial;
}

// ---- Introspection ------------------------------------------------------------------------

int ProceduralMaterialQueue::GetLinkQueueCount()
{
    MutexLock hold(m_LinkLock);
    // Takes the size from the array itself, which the lock allows, and not from the atomic copy.
    return int(m_LinkQueue.size());
}

int ProceduralMaterialQueue::GetPendingInputCount()
{
    MutexLock hold(m_PendingInputLock);
    return m_PendingInputs.Count();
}

int ProceduralMaterialQueue::GetRegenerationCount()
{
    MutexLock hold(m_RegenerationLock);
    return m_Regenerations.Count();
}

int ProceduralMaterialQueue::GetResultsCount()
{
    MutexLock hold(m_ResultsLock);
    return m_Results.Count();
}

int ProceduralMaterialQueue::GetAnimatedCount()
{
    MutexLock hold(m_AnimatedLock);
    return int(m_Animated.size());
}

const ProceduralQueueEntry* ProceduralMaterialQueue::FindPendingInput(ProceduralMaterial* material)
{
    MutexLock hold(m_PendingInputLock);
    // The lock covers only the lookup. The next Update deletes pending entries, so the pointer
    // must not be kept across frames.
    return m_PendingInputs.Find(material);
}

const ProceduralQueueEntry* ProceduralMaterialQueue::FindRegeneration(ProceduralMaterial* material)
{
    MutexLock hold(m_RegenerationLock);
    return m_Regenerations.Find(material);
}
