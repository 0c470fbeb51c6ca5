/*
 * Fills the global manager table from the main data file at startup and again from the loaded
 * objects after each level load. The startup functions list the file's managers, load them by
 * class ID and store them by slot; they report failure as text, with an empty string for success.
 * The full load repeats the listing and rewrites the slots, so it does not rely on the preload
 * having run. After a level load the slots are rebuilt from the managers in memory, and level
 * managers are later destroyed through the same table.
 */
#include "Runtime/Core/Objects/GlobalManagerLoading.h"

#include <algorithm>
#include <utility>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Core/Objects/ObjectAwakeQueue.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// (class ID, instance ID) of every global manager a file lists, sorted by class ID.
typedef dynamic_array<std::pair<int32_t, int32_t>> ManagerList;

ManagerList ListGlobalManagers(const char* path)
{
    ManagerList managers;
    PersistentManagerInterface& persistentManager = GetPersistentManagerInterface();
    // The lock spans the listing and the per-object queries, so they all see the same state of the
    // file. Managers are loaded by the callers after it is released.
    persistentManager.Lock();
    dynamic_array<int32_t> pathIDs;
    // When the file cannot be listed the result is simply empty: the preload then reports an
    // error, while the full load creates its managers from code.
    if (persistentManager.GetAllPathIDs(path, pathIDs))
    {
        for (int32_t pathID : pathIDs)
        {
            int32_t classID = persistentManager.GetClassIDForPath(path, pathID);
            if (Object::IsDerivedFrom(classID, ClassID_GlobalGameManager))
                managers.push_back(
                    std::make_pair(classID, persistentManager.GetInstanceIDForPath(path, pathID)));
        }
    }
    persistentManager.Unlock();
    // Pairs sort by class ID and then by instance ID; the binary search in FindManager depends on
    // this order.
    std::sort(managers.begin(), managers.end());
    return managers;
}

// Checks the class before the downcast and passes null through, so lookup and creation results can
// be wrapped directly.
GameManager* AsGameManager(Object* object)
{
    if (!object || !object->IsDerivedFrom(ClassID_GameManager))
        return nullptr;
    return static_cast<GameManager*>(object);
}

// Loads (and awakes) the listed manager of a class; null when the file has none.
GameManager* FindManager(const ManagerList& managers, int32_t classID)
{
    // INT32_MIN makes the key sort before every real entry of the class. In the list (5,12),
    // (5,40), (30,7), a search for class 5 lands on (5,12); a search for 6 lands on (30,7), which
    // the class check below rejects.
    const std::pair<int32_t, int32_t>* found =
        std::lower_bound(managers.begin(), managers.end(), std::make_pair(classID, INT32_MIN));
    if (found == managers.end() || found->first != classID)
        return nullptr;
    return AsGameManager(ResolveInstanceID(found->second));
}

GameManager* CreateManagerFromCode(int32_t classID)
{
    GameManager* manager = AsGameManager(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    if (!manager)
        return nullptr;
    // The reset comes before the awake, so the awake code runs on default values and not on unset
    // ones.
    manager->Reset();
    manager->AwakeAfterLoad(kAwakeCreatedFromCode);
    manager->SetName(Object::ClassIDToString(classID));
    return manager;
}

// Rebuilds the table from the objects in memory, not from the file's list. A slot is filled only
// if exactly one loaded object is of its class or derives from it. Problems are appended to error
// for slots below the first level manager slot; a level manager slot just stays empty, since no
// level need be loaded yet.
void ValidateGlobalManagers(std::string& error)
{
    dynamic_array<Object*> loaded;
    Object::CollectObjectsOfClass(ClassID_GameManager, &loaded, false);
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        GlobalManagerTable::SetSlot(slot, nullptr);
        int32_t classID = GlobalManagerTable::GetSlotClassID(slot);
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int count = 0;
        // Counts every match but remembers only the first, which is used only if the count ends at
        // 1.
        for (Object* object : loaded)
            if (object->IsDerivedFrom(classID) && count++ == 0)
                found = object;
        if (count == 1)
            GlobalManagerTable::SetSlot(slot, AsGameManager(found));
        else if (slot < kFirstLevelManagerSlot)
            error += (count > 1 ? " Too many instances of " : " Missing ") +
                     std::string(Object::ClassIDToString(classID));
    }
}
} // namespace

std::string PreloadGlobalManagers(const char* mainDataPath)
{
    // The array order is also the load order, because each manager is loaded and awoken before the
    // next is looked up.
    static const int kPreloadSlots[] = {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot,
                                        kGraphicsSettingsSlot, kQualitySettingsSlot};
    ManagerList managers = ListGlobalManagers(mainDataPath);
    for (int i = 0; i < 5; ++i)
    {
        const int slot = kPreloadSlots[i];
        const int32_t classID = GlobalManagerTable::GetSlotClassID(slot);
        // A slot whose class this build does not contain stays empty, as the full load leaves it.
        if (classID == -1)
            continue;
        GameManager* manager = FindManager(managers, classID);
        GlobalManagerTable::SetSlot(slot, manager);
        // The first failure ends the preload: slots earlier in the array stay filled and later
        // ones are not touched.
        if (!manager || !manager->IsDerivedFrom(classID))
            return FormatString("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return "";
}

std::string PlayerLoadGlobalManagers(const char* mainDataPath)
{
    ManagerList managers = ListGlobalManagers(mainDataPath);
    for (int slot = 0; slot < kFirstLevelManagerSlot; ++slot)
    {
        const int32_t classID = GlobalManagerTable::GetSlotClassID(slot);
        GameManager* manager = classID == -1 ? nullptr : FindManager(managers, classID);
        // A manager absent from the file is replaced by one with default settings, so an older or
        // reduced data file can still start. If creation fails too, the slot stays null and the
        // validation below reports the class as missing.
        if (classID != -1 && !manager)
        {
            manager = CreateManagerFromCode(classID);
            PrintConsole("Loading manager failed, creating from code %d\n", int(classID));
        }
        // Stored before the next manager is loaded, so a later manager's awake code can find the
        // earlier ones in the table. A manager's own awake code runs before its slot is set.
        GlobalManagerTable::SetSlot(slot, manager);
    }

    std::string error;
    ValidateGlobalManagers(error);
    if (!error.empty())
        return FormatString("PlayerLoadGlobalManagers: %s\n", error.c_str());
    // Reached only when validation reported nothing; a failed load returns above without raising
    // the floor.
    GetPersistentManagerInterface().RaiseInstanceIDFloor();
    return "";
}

void AssignManagersAfterLevelLoad(ObjectAwakeQueue& levelQueue)
{
    // The level's managers are awoken before the slots are reassigned. Emptying the bucket
    // afterwards keeps them from being awoken again with the rest of the queue.
    levelQueue.AwakeBucket(ObjectAwakeQueue::kManagersBucket, kAwakeLevelManagersLoaded);
    levelQueue.ClearBucket(ObjectAwakeQueue::kManagersBucket);

    // Grouped by exact class, each group in address order.
    dynamic_array<Object*> loaded;
    Object::CollectObjectsOfClass(ClassID_GameManager, &loaded, false);
    std::sort(loaded.begin(), loaded.end(),
              [](Object* a, Object* b)
              {
                  if (a->GetClassIDFromFlags() != b->GetClassIDFromFlags())
                      return a->GetClassIDFromFlags() < b->GetClassIDFromFlags();
                  return a < b;
              });

    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        GlobalManagerTable::SetSlot(slot, nullptr);
        const int32_t classID = GlobalManagerTable::GetSlotClassID(slot);
        if (classID == -1)
            continue;
        // The sort above makes the objects of a class one contiguous run, and first and last
        // enclose it. With class IDs 5, 5, 30 and a slot of class 5, the run has length 2. Here
        // the class must match exactly, unlike in the startup validation, which accepts derived
        // classes.
        Object** first = std::find_if(loaded.begin(), loaded.end(),
                                      [classID](Object* o) { return o->GetClassIDFromFlags() == classID; });
        Object** last = std::find_if(first, loaded.end(),
                                     [classID](Object* o) { return o->GetClassIDFromFlags() != classID; });
        // An empty run means no such manager is loaded; a default one fills the slot so that users
        // of the table find an object there.
        if (first == last)
        {
            GlobalManagerTable::SetSlot(slot, CreateManagerFromCode(classID));
            continue;
        }
        // Duplicates are logged but do not stop the load: the first of the run takes the slot and
        // the others stay loaded.
        if (last - first > 1)
        {
            std::string message =
                std::string("Multiple managers are loaded of type: ") + Object::ClassIDToString(classID);
            ReportLogMessage(message.c_str(), 0, "", __LINE__, LogModeError, 0, 0);
        }
        GlobalManagerTable::SetSlot(slot, AsGameManager(*first));
    }
}

// Appends in slot order and skips empty slots and global managers, which outlive the level.
void CollectLevelManagerIDs(dynamic_array<int32_t>& instanceIDs)
{
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        if (GameManager* manager = GlobalManagerTable::GetSlot(slot))
            if (manager->IsDerivedFrom(ClassID_LevelGameManager))
                instanceIDs.push_back(manager->GetInstanceID());
}

void DestroyLevelManagers()
{
    // The IDs are gathered before anything is destroyed, because each destruction changes the
    // table being walked. Each ID is resolved only at its turn, so no pointer is held across an
    // earlier destruction.
    dynamic_array<int32_t> instanceIDs(kMemDynamicArray);
    CollectLevelManagerIDs(instanceIDs);
    // The destructor clears the manager's slot.
    for (int32_t instanceID : instanceIDs)
        DestroyObjectChecked(Object::IDToPointerUnlocked(instanceID), false);
}
