/*
 * Frees loaded objects that nothing reaches, by mark and sweep over one flat array of candidates.
 * FindLiveObjects fills the array and marks the roots, CreateObjectMapping makes instance IDs lead
 * to array indices, MarkObjects drains a work list of reached objects that still have to be
 * walked, and DeleteObjects destroys those left without the reached bit. References found by a
 * transfer, a direct walk or the managed scan all end in MarkInstanceID. The phases share indices
 * into the array, so they must run in this order and the array must keep its layout after the
 * first.
 */
#include "Runtime/Player/Loading/UnusedAssetCollector.h"

#include "Platform/Time/Ticks.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/PersistentManagerInterface.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Core/Utilities/UnloadUnusedAssetsInterface.h"

using Vantu::Component;
using Vantu::GameObject;

namespace
{
constexpr int32_t kScriptComponentClassID = 114;
constexpr int32_t kAssetBundleClassID = 142;
constexpr uint32_t kHideFlagKeptByCollector = 4;
constexpr uint32_t kWalkerTransferOptions = 0x2002000;
// Fills the gaps of the direct index, where 0 would be a valid candidate index.
constexpr uint32_t kNoCandidate = 0xFFFFFFFFu;

// MeshRenderer, MeshFilter, BoxCollider and MeshCollider.
constexpr int kMaxDirectWalks = 8;
struct DirectWalkEntry
{
    int32_t classID;
    UnusedAssetDirectWalk walk;
};
DirectWalkEntry g_DirectWalks[kMaxDirectWalks] = {};
int g_DirectWalkCount = 0;

UnusedAssetDirectWalk FindDirectWalk(int32_t classID)
{
    for (int i = 0; i < g_DirectWalkCount; ++i)
        if (g_DirectWalks[i].classID == classID)
            return g_DirectWalks[i].walk;
    return nullptr;
}

uint64_t NowNanoseconds()
{
    // Computed in double because ticks times 1e9 can exceed 64 bits. 3,000,000 ticks at 24,000,000
    // per second give 125,000,000 ns.
    return uint64_t(double(Platform::GetTicks()) * 1e9 / double(Platform::GetTicksPerSecond()));
}

// The console shows milliseconds from a single-precision number of seconds.
double ToMilliseconds(uint64_t nanoseconds)
{
    return double(float(double(nanoseconds) * 1e-9)) * 1000.0;
}

int LoadedObjectCount()
{
    const IDToObjectMap* map = Object::GetIDToObjectMap();
    return map ? int(map->size()) : 0;
}

int32_t CandidateClassID(const GenericSlowGarbageCollector::Candidate& candidate)
{
    // The mask strips the reached and persistent bits, so the result is the same before and after
    // marking.
    return int32_t(candidate.bits & GenericSlowGarbageCollector::kClassIDMask);
}
} // namespace

GenericSlowGarbageCollector::GenericSlowGarbageCollector(bool scanManaged)
    : m_Candidates(kMemTempAlloc), m_DirectIndex(kMemTempAlloc), m_Pending(kMemTempAlloc),
      m_ReferenceWalker(kWalkerTransferOptions, false), m_ScanManaged(scanManaged)
{
    // Makes the walker pass the references it meets to MapInstanceID, which returns them
    // unchanged. A transfer built to rewrite references thus serves to read them.
    m_ReferenceWalker.SetGenerateIDFunctor(this);
}

GenericSlowGarbageCollector::~GenericSlowGarbageCollector()
{
    // Never leave the managed world stopped.
    if (m_LivenessState)
        GetScriptingHostInterface().LivenessStateFree(m_LivenessState);
}

// Objects of these classes are marked but not queued for walking, so nothing stays loaded on their
// account. A class may be listed only if its references need not keep their targets alive.
bool GenericSlowGarbageCollector::IsLeafClass(int32_t classID)
{
    switch (classID)
    {
    case 27:
    case 28:
    case 43:
    case 78:
    case 84:
    case 89:
    case 94:
    case 115:
    case 117:
    // This is kAssetBundleClassID: a bundle is itself a root, but it does not keep the objects it
    // refers to.
    case 142:
    case 147:
    case 149:
    case 150:
    case 158:
    case 171:
        return true;
    default:
        return false;
    }
}

void GenericSlowGarbageCollector::FindLiveObjects()
{
    if (const IDToObjectMap* map = Object::GetIDToObjectMap())
    {
        m_Candidates.reserve(map->size());
        for (const auto& entry : *map)
        {
            Object* object = entry.second;
            uint32_t bits = uint32_t(object->GetClassIDFromFlags()) & kClassIDMask;
            if (object->IsPersistent())
                bits |= kPersistentBit;
            m_Candidates.push_back(Candidate{object, bits});
        }
    }

    // j advances only past a candidate that stays. Removal moves the last element into slot j, and
    // that one must be examined in turn: from A, B, C, dropping A puts C in slot 0. Slots below j
    // are not touched, so indices already in m_Pending remain valid.
    uint32_t j = 0;
    while (j < m_Candidates.size())
    {
        Candidate& candidate = m_Candidates[j];
        const int32_t classID = CandidateClassID(candidate);
        const bool persistent = (candidate.bits & kPersistentBit) != 0;
        // Scene game objects and transforms stay; the scene's components reach them.
        if (!persistent && (classID == ClassID_GameObject || classID == ClassID_Transform))
        {
            // Dropped rather than marked: DeleteObjects never sees the object, and a reference to
            // it finds no index and is not followed further.
            candidate = m_Candidates.back();
            m_Candidates.pop_back();
            continue;
        }

        bool root = false;
        // A script component whose game object ID is 0 belongs to no game object, so it is not a
        // root here and survives only through the hide flag or a reference. This case must precede
        // the general component test, which would keep it.
        if (!persistent && classID == kScriptComponentClassID)
            root = static_cast<Component*>(candidate.object)->GetGameObjectInstanceID() != 0;
        else if (!persistent && Object::IsDerivedFrom(classID, ClassID_Component))
            root = true;
        else if (classID == kAssetBundleClassID)
            root = true;
        if (!root && (candidate.object->GetHideFlags() & kHideFlagKeptByCollector))
            root = true;
        if (root)
            MarkRoot(j);
        ++j;
    }
}

void GenericSlowGarbageCollector::MarkRoot(uint32_t index)
{
    // Serves roots and objects reached later alike. The bit is set as the index is queued, and
    // MarkInstanceID skips marked candidates, so an index enters m_Pending at most once and
    // reference cycles end.
    Candidate& candidate = m_Candidates[index];
    candidate.bits |= kReachedBit;
    if (!IsLeafClass(CandidateClassID(candidate)))
        m_Pending.push_back(index);
}

// Indexes only candidates not yet reached. A reference to a root therefore finds no entry, which
// has the same effect as finding it already marked.
void GenericSlowGarbageCollector::CreateObjectMapping()
{
    // dense_hash_map needs its empty key before the first insertion or lookup. It reserves both
    // values, so no candidate may have the ID -1 or -2.
    m_HashedIndex.set_empty_key(-1);
    m_HashedIndex.set_deleted_key(-2);

    // The first pass hashes the IDs below 1 and finds the largest positive one, which must be
    // known before the form of the positive index can be chosen.
    int32_t largest = 0;
    for (uint32_t i = 0; i < m_Candidates.size(); ++i)
    {
        if (m_Candidates[i].bits & kReachedBit)
            continue;
        const int32_t id = m_Candidates[i].object->GetInstanceID();
        if (id < 1)
            m_HashedIndex[id] = i;
        else if (id > largest)
            largest = id;
    }
    if (largest == 0)
        return; // no positive ID to index

    // The largest ID decides for all positive ones: 63999 gives a table of 64000 entries with slot
    // 0 unused, while 64000 sends every positive ID to the hash table.
    const bool direct = largest < kDirectIndexLimit;
    if (direct)
    {
        m_DirectIndex.resize(size_t(largest) + 1);
        for (uint32_t& entry : m_DirectIndex)
            entry = kNoCandidate;
    }
    for (uint32_t i = 0; i < m_Candidates.size(); ++i)
    {
        if (m_Candidates[i].bits & kReachedBit)
            continue;
        const int32_t id = m_Candidates[i].object->GetInstanceID();
        if (id < 1)
            continue;
        if (direct)
            m_DirectIndex[id] = i;
        else
            m_HashedIndex[id] = i;
    }
}

void RegisterUnusedAssetDirectWalk(int32_t classID, UnusedAssetDirectWalk walk)
{
    for (int i = 0; i < g_DirectWalkCount; ++i)
        if (g_DirectWalks[i].classID == classID)
        {
            // Registering a class again replaces its walk and takes no second slot.
            g_DirectWalks[i].walk = walk;
            return;
        }
    if (g_DirectWalkCount == kMaxDirectWalks)
    {
        // The refused class is still collected correctly, since WalkCandidate falls back to its
        // transfer.
        ErrorString("RegisterUnusedAssetDirectWalk: too many classes");
        return;
    }
    g_DirectWalks[g_DirectWalkCount++] = {classID, walk};
}

int32_t GenericSlowGarbageCollector::MapInstanceID(int32_t instanceID, uint32_t)
{
    MarkInstanceID(instanceID);
    return instanceID;
}

void GenericSlowGarbageCollector::MarkInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return;
    uint32_t index = kNoCandidate;
    if (instanceID > 0 && HasDirectIndex())
    {
        // The table ends at the largest ID that was unreached when it was built, so larger IDs are
        // misses and must not be read from it.
        if (size_t(instanceID) < m_DirectIndex.size())
            index = m_DirectIndex[instanceID];
    }
    else
    {
        HashedIndex::const_iterator found = m_HashedIndex.find(instanceID);
        if (found != m_HashedIndex.end())
            index = found->second;
    }
    // A miss is normal: the object may not be loaded, may have been a root before the mapping was
    // built, or may be a scene game object or transform. Nothing is loaded to find out.
    if (index == kNoCandidate || (m_Candidates[index].bits & kReachedBit))
        return;
    MarkRoot(index);
}

void GenericSlowGarbageCollector::MarkObject(Object* object)
{
    if (object)
        MarkInstanceID(object->GetInstanceID());
}

void GenericSlowGarbageCollector::MarkObjects()
{
    // The managers are marked here and not with the other roots because MarkObject goes through
    // the ID mapping, which did not exist then. Empty slots are skipped.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        MarkObject(GlobalManagerTable::GetSlot(slot));

    ScriptingHostInterface& host = GetScriptingHostInterface();
    MemoryManager& memory = GetProcessAllocator();
    // Paired with EndObjectScan at the end of the method, so no early return may be added in
    // between.
    memory.StartObjectScan();
    if (m_ScanManaged)
    {
        m_LivenessState = host.LivenessStateNew(host.GetClassForClassID(ClassID_Object),
                                                int(m_Candidates.size()), &ScanCallback, this);
        // Objects reported from managed statics join m_Pending through ScanCallback, and the loop
        // below then walks them like the others. If the host returned no state, marking goes on
        // with native references alone.
        if (m_LivenessState)
            host.LivenessScanStatics(m_LivenessState);
    }

    // A walk may append to m_Pending, so the loop runs until nothing new turns up, taking the
    // latest index first.
    while (!m_Pending.empty())
    {
        const uint32_t index = m_Pending.back();
        m_Pending.pop_back();
        WalkCandidate(index);
    }

    if (m_LivenessState)
    {
        // Freed before DeleteObjects, whose calls into scripts need the managed world running
        // again. Clearing the pointer keeps the destructor from freeing the state twice.
        host.LivenessStateFree(m_LivenessState);
        m_LivenessState = nullptr;
    }
    memory.EndObjectScan();
}

void GenericSlowGarbageCollector::WalkCandidate(uint32_t index)
{
    Object& object = *m_Candidates[index].object;
    switch (CandidateClassID(m_Candidates[index]))
    {
    case ClassID_GameObject:
        for (const GameObject::ComponentPair& pair : static_cast<GameObject&>(object).GetComponentList())
            MarkInstanceID(pair.component.GetInstanceID());
        break;
    case ClassID_Transform:
    {
        Transform& transform = static_cast<Transform&>(object);
        // The parent is marked as well as the children and the game object, so reaching one node
        // of a persistent hierarchy keeps the whole of it.
        MarkInstanceID(transform.GetGameObjectInstanceID());
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            MarkObject(transform.GetChild(i));
        MarkObject(transform.GetParent());
        break;
    }
    case kScriptComponentClassID:
        // Without the managed scan, only the references that the component's transfer visits are
        // followed.
        if (m_ScanManaged)
            WalkScriptComponent(object);
        else
            TransferRemap(object);
        break;
    default:
        if (UnusedAssetDirectWalk walk = FindDirectWalk(CandidateClassID(m_Candidates[index])))
            walk(object, *this);
        else
            TransferRemap(object);
        break;
    }
}

void GenericSlowGarbageCollector::WalkScriptComponent(Object& object)
{
    ScriptingHostInterface& host = GetScriptingHostInterface();
    Component& component = static_cast<Component&>(object);
    // The transfer is not run in this mode, so the game object and the script are marked by hand.
    // The remaining references come from scanning the managed roots.
    MarkInstanceID(component.GetGameObjectInstanceID());
    MarkInstanceID(host.GetScriptInstanceID(component));
    if (!m_LivenessState)
        return;
    dynamic_array<ScriptingObject*> roots(kMemTempAlloc);
    host.GetManagedRoots(component, roots);
    for (ScriptingObject* root : roots)
        host.LivenessScanFromRoot(m_LivenessState, root);
}

void GenericSlowGarbageCollector::TransferRemap(Object& object)
{
    object.TransferRemap(m_ReferenceWalker);
}

void GenericSlowGarbageCollector::ScanCallback(void** values, int count, void* self)
{
    GenericSlowGarbageCollector& collector = *static_cast<GenericSlowGarbageCollector*>(self);
    ScriptingHostInterface& host = GetScriptingHostInterface();
    for (int i = 0; i < count; ++i)
    {
        // Bit 0 is a tag, free because objects are aligned: 0x1001 stands for the object at
        // 0x1000, whose references the host reports one by one. An untagged value is an object
        // that is marked by its own instance ID.
        const uintptr_t value = reinterpret_cast<uintptr_t>(values[i]);
        if (value & 1)
            host.ReportStyleReferences(reinterpret_cast<ScriptingObject*>(value & ~uintptr_t(1)), collector);
        else
            collector.MarkInstanceID(
                host.GetInstanceIDOfManagedObject(reinterpret_cast<ScriptingObject*>(value)));
    }
}

void GenericSlowGarbageCollector::DeleteObjects()
{
    // The IDs are gathered before any script runs, because the callbacks below may destroy
    // candidates and leave their pointers dangling.
    dynamic_array<int32_t> unreached(kMemDynamicArray);
    dynamic_array<int32_t> scriptComponents(kMemDynamicArray);
    for (const Candidate& candidate : m_Candidates)
    {
        if (candidate.bits & kReachedBit)
            continue;
        const int32_t id = candidate.object->GetInstanceID();
        unreached.push_back(id);
        if (CandidateClassID(candidate) == kScriptComponentClassID)
            scriptComponents.push_back(id);
    }

    // An earlier script's disable callbacks may have destroyed a later one: look each up again.
    ScriptingHostInterface& host = GetScriptingHostInterface();
    for (int32_t id : scriptComponents)
        if (Object* object = Object::IDToPointerUnlocked(id))
            host.WillUnloadScriptComponent(static_cast<Component&>(*object));

    // Comes after the last script notification, so each script is told before this batch removes
    // anything.
    DestroyObjectsByInstanceID(unreached.data(), int(unreached.size()));
}

void CollectUnusedAssets(bool scanManaged)
{
    const uint64_t t0 = NowNanoseconds();
    const int loadedBefore = LoadedObjectCount();
    uint64_t t1, t2, t3, t4, t5, t6, t7, t8;
    int loadedAfter;
    {
        // The block ends the collector's life, and with it the temporary arrays, before files are
        // closed and callbacks run.
        GenericSlowGarbageCollector collector(scanManaged);
        t1 = NowNanoseconds();
        collector.FindLiveObjects();
        t2 = NowNanoseconds();

        t3 = NowNanoseconds();
        collector.CreateObjectMapping();
        t4 = NowNanoseconds();

        t5 = NowNanoseconds();
        collector.MarkObjects();
        t6 = NowNanoseconds();
        // Marking should only follow references to loaded objects. A changed count shows that a
        // walk loaded or destroyed something.
        if (LoadedObjectCount() != loadedBefore)
            ReportLogMessage("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause "
                             "deadlocks or crashes.",
                             0, __FILE__, __LINE__, LogModeError, 0, 0);

        t7 = NowNanoseconds();
        collector.DeleteObjects();
        t8 = NowNanoseconds();
        // Read before the callbacks run, so the first number printed covers the collection alone:
        // 1200 before and 950 after gives 250. The second number is counted afresh and includes
        // what the callbacks did.
        loadedAfter = LoadedObjectCount();
    }

    GetPersistentManagerInterface().CloseUnusedFiles();
    GetGlobalCallbacks().Invoke(GlobalCallbacks::kAfterUnloadUnusedAssets);
    const uint64_t t9 = NowNanoseconds();
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 loadedBefore - loadedAfter, LoadedObjectCount());
    // The four phases add up to less than the total, which also covers setting up the collector,
    // closing files and the callbacks.
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                 "DeleteObjects: %f ms)\n\n",
                 ToMilliseconds(t9 - t0), ToMilliseconds(t2 - t1), ToMilliseconds(t4 - t3),
                 ToMilliseconds(t6 - t5), ToMilliseconds(t8 - t7));
}

void RegisterObjectForAssetGarbageCollection(ScriptingObject* object)
{
    if (object)
        GetScriptingHostInterface().LivenessMarkClassAlwaysReported(object);
}

namespace
{
class UnusedAssetCollectorUnloader : public UnloadUnusedAssetsInterface
{
  public:
    void UnloadUnusedAssets() override { CollectUnusedAssets(true); }
};
// Static, so that the address given to the loading code stays valid while the program runs.
UnusedAssetCollectorUnloader g_Collector;
} // namespace

void InstallUnusedAssetCollector()
{
    SetUnloadUnusedAssetsInterface(&g_Collector);
}
