#include "Runtime/Core/Objects/Object.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Objects/PersistentManagerInterface.h"
#include "Runtime/Core/Threads/Mutex.h"

IDToObjectMap* Object::ms_IDToObject = nullptr;

namespace
{
// Run-time IDs count down by 2 from here: the first is -12, then -14.
int32_t g_LowestInstanceID = -10;
bool g_DisallowDestroyImmediate = false;
// Raised under the object-registry lock, read without it.
std::atomic<uint32_t> g_DestroyedCount{0};

// Recursive, so that code holding it (batch deletion, mode-2 creation, shutdown) may call
// operations that take it again.
Mutex& ObjectRegistryMutex()
{
    static Mutex mutex;
    return mutex;
}

// How many objects of each class (the class bits of the flags word) the instance-ID map holds,
// and the classes that have any, kept under the object-registry lock wherever an object enters
// or leaves the map. A collect for a class none of whose derived classes is live returns
// without walking the map's buckets, of which there are 131072 and more however few objects
// live; the engine's managers ask for their own classes on every level load.
constexpr int kClassSlots = 1 << 12;
uint32_t g_LiveOfClass[kClassSlots];
uint16_t g_LiveClasses[kClassSlots];
uint16_t g_LiveClassSlot[kClassSlots];
int g_LiveClassCount = 0;

void CountEntering(const Object* object)
{
    const int32_t classID = object->GetClassIDFromFlags();
    if (g_LiveOfClass[classID]++ == 0)
    {
        g_LiveClassSlot[classID] = uint16_t(g_LiveClassCount);
        g_LiveClasses[g_LiveClassCount++] = uint16_t(classID);
    }
}

void CountLeaving(const Object* object)
{
    const int32_t classID = object->GetClassIDFromFlags();
    if (g_LiveOfClass[classID] == 0 || --g_LiveOfClass[classID] != 0)
        return;
    const uint16_t last = g_LiveClasses[--g_LiveClassCount];
    g_LiveClasses[g_LiveClassSlot[classID]] = last;
    g_LiveClassSlot[last] = g_LiveClassSlot[classID];
}

bool AnyLiveDerivedFrom(int32_t classID)
{
    for (int i = 0; i < g_LiveClassCount; ++i)
        if (Object::IsDerivedFrom(g_LiveClasses[i], classID))
            return true;
    return false;
}

int32_t NextInstanceID()
{
    g_LowestInstanceID -= 2;
    return g_LowestInstanceID;
}
} // namespace

void LockObjectRegistry()
{
    ObjectRegistryMutex().Lock();
}
void UnlockObjectRegistry()
{
    ObjectRegistryMutex().Unlock();
}

ObjectRegistryReleased::ObjectRegistryReleased() : m_Released(ObjectRegistryMutex().UnlockIfOwned()) {}

ObjectRegistryReleased::~ObjectRegistryReleased()
{
    if (m_Released)
        LockObjectRegistry();
}

void EnsureRuntimeIDsBelow10000()
{
    MutexLock lock(ObjectRegistryMutex());
    if (g_LowestInstanceID >= -9999)
        g_LowestInstanceID = -10000;
}

void SetDisallowDestroyImmediate(bool disallow)
{
    g_DisallowDestroyImmediate = disallow;
}
bool IsDestroyImmediateDisallowed()
{
    return g_DisallowDestroyImmediate;
}

IDToObjectMap* CreateIDToObjectMap()
{
    // The library keeps its table at most half full, so asking for room for just under half
    // the buckets gives exactly the initial bucket count.
    IDToObjectMap* map =
        new (MemoryAllocateNoOptions(sizeof(IDToObjectMap), kMemBaseObject, 16, __FILE__, __LINE__))
            IDToObjectMap(kIDToObjectMapInitialBuckets / 2 - 1);
    map->set_empty_key(kIDToObjectMapEmptyKey);
    map->set_deleted_key(kIDToObjectMapDeletedKey);
    // Never shrink: a scene unloaded and the next one loaded would otherwise rehash all the way
    // up again.
    map->min_load_factor(0.0f);
    return map;
}

Object::Object(MemoryLabel label)
    : m_InstanceID(0), m_Flags(uint32_t(label) & kLabelMask), m_EventIndex(nullptr),
      m_ScriptingObjectHandle(0), m_CachedScriptingObject(nullptr)
{
}

Object::~Object()
{
    if (m_CachedScriptingObject)
        SetCachedScriptingObject(nullptr);
}

void Object::SetHideFlags(uint32_t hideFlags)
{
    m_Flags =
        (m_Flags & ~(kHideFlagsMask << kHideFlagsShift)) | ((hideFlags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
}

const char* Object::GetClassName() const
{
    return ClassIDToString(GetClassIDFromFlags());
}

void Object::SetCachedScriptingObject(ScriptingObjectPtr wrapper)
{
    ScriptingWrapperInterface& host = GetScriptingWrapperInterface();
    if (wrapper)
    {
        m_ScriptingObjectHandle = host.ScriptingGCHandleNewPinned(wrapper);
        m_CachedScriptingObject = wrapper;
        return;
    }
    if (!m_CachedScriptingObject)
        return;
    host.SetCachedPtrOnScriptingWrapper(m_CachedScriptingObject, nullptr);
    host.ScriptingGCHandleFree(m_ScriptingObjectHandle);
    m_ScriptingObjectHandle = 0;
    m_CachedScriptingObject = nullptr;
}

void Object::WriteClassIDBits()
{
    m_Flags = (m_Flags & ((1u << kClassIDShift) - 1)) | (uint32_t(GetClassID()) << kClassIDShift);
}

void Object::SetInstanceIDAndClassBits(int32_t instanceID)
{
    m_InstanceID = instanceID;
    WriteClassIDBits();
}

bool Object::InsertIntoMap(Object* object)
{
    // An ID already present keeps its first object.
    if (!ms_IDToObject->insert(IDToObjectMap::value_type(object->m_InstanceID, object)).second)
        return false;
    CountEntering(object);
    return true;
}

void Object::ClearLiveClassCounts()
{
    for (int i = 0; i < g_LiveClassCount; ++i)
        g_LiveOfClass[g_LiveClasses[i]] = 0;
    g_LiveClassCount = 0;
}

void Object::AllocateAndAssignInstanceID(Object* object)
{
    MutexLock lock(ObjectRegistryMutex());
    object->SetInstanceIDAndClassBits(NextInstanceID());
    InsertIntoMap(object);
}

void Object::InsertInIDMap(Object* object)
{
    InsertIntoMap(object);
}

void Object::InsertInIDMapLocked(Object* object)
{
    MutexLock lock(ObjectRegistryMutex());
    InsertIntoMap(object);
}

bool Object::SetClassIDAndInsert(Object* object)
{
    object->WriteClassIDBits();
    return InsertIntoMap(object);
}

Object* Object::IDToPointer(int32_t instanceID)
{
    MutexLock lock(ObjectRegistryMutex());
    return IDToPointerUnlocked(instanceID);
}

Object* Object::IDToPointerUnlocked(int32_t instanceID)
{
    if (!ms_IDToObject)
        return nullptr;
    IDToObjectMap::const_iterator found = ms_IDToObject->find(instanceID);
    return found == ms_IDToObject->end() ? nullptr : found->second;
}

uint32_t GetDestroyedObjectCount()
{
    return g_DestroyedCount.load(std::memory_order_acquire);
}

void Object::ReserveInIDMap(size_t count)
{
    if (ms_IDToObject)
        ms_IDToObject->resize(ms_IDToObject->size() + count);
}

void Object::FilterLoadedIDs(int32_t* instanceIDs, int count)
{
    MutexLock lock(ObjectRegistryMutex());
    for (int i = 0; i < count; ++i)
        if (ms_IDToObject->count(instanceIDs[i]))
            instanceIDs[i] = 0;
}

Object* Object::Produce(int32_t classID, int32_t instanceID, MemoryLabel label, int32_t creationMode)
{
    const ClassRecord* record = LookupClassInfo(classID);
    if (!record || !record->factory)
        return nullptr;
    Object* object = record->factory(label, creationMode);
    if (!object)
        return nullptr;

    if (instanceID != 0)
    {
        object->SetInstanceIDAndClassBits(instanceID);
        if (creationMode == kCreateObjectDefault)
            InsertInIDMapLocked(object);
        else if (creationMode == kCreateObjectDefaultNoLock)
            InsertIntoMap(object);
        // Loading thread: its creator registers the object later.
    }
    else if (creationMode == kCreateObjectDefaultNoLock)
    {
        object->SetInstanceIDAndClassBits(NextInstanceID());
        InsertIntoMap(object);
    }
    else
    {
        AllocateAndAssignInstanceID(object);
    }
    return object;
}

void Object::PreDestroy(Object* object)
{
    if (object->m_EventIndex)
    {
        object->InvokeEventCallbacks(kWillDestroyEvent);
        object->ReleaseEventCallbacks();
    }
    // The entry under the ID is the one counted, whichever object it holds.
    IDToObjectMap::iterator entry = ms_IDToObject->find(object->m_InstanceID);
    if (entry != ms_IDToObject->end())
    {
        CountLeaving(entry->second);
        ms_IDToObject->erase(entry);
    }
    object->m_InstanceID = 0;
    g_DestroyedCount.fetch_add(1, std::memory_order_release);
}

void Object::DestroyAndFree(Object* object)
{
    MemoryLabel label = object->GetAllocationLabel();
    object->~Object();
    MemoryFree(object, label);
}

void Object::Delete(Object* object)
{
    if (!object)
        return;
    if (object->IsPersistent())
        GetPersistentManagerInterface().DetachObjectFromFile(object->GetInstanceID(), true);

    MutexLock lock(ObjectRegistryMutex());
    PreDestroy(object);
    DestroyAndFree(object);
}

void Object::DeleteByInstanceID(int32_t instanceID)
{
    GetPersistentManagerInterface().DetachObjectFromFile(instanceID, false);
    MutexLock lock(ObjectRegistryMutex());
    Object* object = IDToPointerUnlocked(instanceID);
    if (!object)
        return;
    PreDestroy(object);
    DestroyAndFree(object);
}

namespace
{
// The walk's comparisons, one a bucket, tell a fuzzer nothing of its input: they are left out of
// its coverage, which would make each of them a call.
template <class Output>
__attribute__((no_sanitize("coverage"))) int CollectOfClass(const IDToObjectMap* map, int32_t classID,
                                                            Output* output, bool sort)
{
    // Each object is read for its class, and the map's order is not the objects' order in
    // memory: the objects are taken a batch at a time, all of a batch asked for first and then
    // read in the map's order, so that the reads do not wait one after the other.
    constexpr int kBatch = 16;
    Object* batch[kBatch];
    int batched = 0;
    int count = 0;
    const size_t firstNew = output ? output->size() : 0;
    auto take = [&]
    {
        for (int i = 0; i < batched; ++i)
        {
            Object* object = batch[i];
            if (!Object::IsDerivedFrom(object->GetClassIDFromFlags(), classID))
                continue;
            ++count;
            if (!output)
                continue;
            if constexpr (std::is_same_v<Output, dynamic_array<int32_t>>)
                output->push_back(object->GetInstanceID());
            else
                output->push_back(object);
        }
        batched = 0;
    };
    // The buckets are read directly, from the first live one to the table's end, with the map's
    // own empty and deleted keys: the iterator's step asks two out-of-line tests of every bucket,
    // and the map has 131072 buckets and more however few objects live.
    const IDToObjectMap::const_iterator first = map->begin();
    for (const IDToObjectMap::value_type* entry = first.pos; entry != first.end; ++entry)
    {
        if (entry->first == kIDToObjectMapEmptyKey || entry->first == kIDToObjectMapDeletedKey)
            continue;
        Object* object = entry->second;
        if (!object)
            continue;
        __builtin_prefetch(object);
        batch[batched++] = object;
        if (batched == kBatch)
            take();
    }
    take();
    if (output && sort && count > 0)
    {
        if constexpr (std::is_same_v<Output, dynamic_array<int32_t>>)
            std::sort(output->begin() + firstNew, output->end());
        else
            std::sort(output->begin() + firstNew, output->end(),
                      [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
    return count;
}
} // namespace

int Object::CollectObjectsOfClass(int32_t classID, dynamic_array<Object*>* objects, bool sort)
{
    MutexLock lock(ObjectRegistryMutex());
    if (!AnyLiveDerivedFrom(classID))
        return 0;
    return CollectOfClass(ms_IDToObject, classID, objects, sort);
}

int Object::CollectObjectIDsOfClass(int32_t classID, dynamic_array<int32_t>* instanceIDs, bool sort)
{
    MutexLock lock(ObjectRegistryMutex());
    if (!AnyLiveDerivedFrom(classID))
        return 0;
    return CollectOfClass(ms_IDToObject, classID, instanceIDs, sort);
}
