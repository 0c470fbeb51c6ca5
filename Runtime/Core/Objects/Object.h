#pragma once
// Object: the root of everything the engine creates by class ID, stores in content files or
// hands to scripts. An object carries its instance ID and a flags word (memory label, hide
// flags, persistent bit, class ID); the object model registers it in the instance-ID map for
// as long as it lives and destroys it (Object::Delete), never `delete`.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/IDToObjectMap.h"
#include "Runtime/Core/Objects/ScriptingWrapperInterface.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapPPtrTransfer;
class TypeTreeTransfer;
struct ClassRecord;
struct ObjectEventEntry;
struct MessageIdentifier;
struct MessageData;

enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,           // registered under the object-registry lock
    kCreateObjectFromNonMainThread = 1, // loading thread: a given instance ID is not registered
    kCreateObjectDefaultNoLock = 2,     // the caller already holds the object-registry lock
};

// Why AwakeAfterLoad is called; the persistent manager's awake queue passes its own modes.
enum AwakeFromLoadMode : int32_t
{
    kAwakeCreatedFromCode = 0,     // also: attached to an inactive game object
    kAwakeLevelManagersLoaded = 3, // level managers after a level load
    kAwakeAfterAddOrCopy = 4,      // AddComponent, or serialized state copied in
    kAwakeActivatedWithGameObject = 8,
};

// Event types raised on an object for its observers.
enum ObjectEventType : int32_t
{
    kVisibilityChangedEvent = 0,
    kSceneEntryChangedEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearedEvent = 3,
};

typedef void (*ObjectEventCallback)(void* userData, class Object* sender, int32_t eventType);
typedef class Object* (*ObjectFactory)(MemoryLabel label, int32_t creationMode);

class Object
{
  public:
    explicit Object(MemoryLabel label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations, in the order the engine's classes rely on.
    virtual ~Object();
    virtual bool ReleaseDeviceResources() { return false; }
    virtual void AwakeAfterLoad(int32_t awakeMode) {}
    virtual void AwakeAfterThreadedLoad() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ResetWithDependencies() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    virtual bool QueryClassFlag() const { return false; }
    virtual void SetHideFlags(uint32_t hideFlags);
    virtual size_t GetMemoryUsage() const { return 0; }
    virtual int32_t GetClassID() const { return ClassID_Object; }
    virtual bool HasInstanceSpecificLayout() const { return false; }
    // The class's Transfer instances entered in the transfer table (ObjectTransferTable.h);
    // nothing for a class without an entry. The Object part itself has no serialized fields.
    virtual void TransferWrite(BinaryWriteTransfer& transfer);
    virtual void TransferRead(BinaryReadTransfer& transfer);
    virtual void TransferRemap(RemapPPtrTransfer& transfer);
    virtual void TransferTypeTree(TypeTreeTransfer& transfer);

    template <class TransferFunction> void Transfer(TransferFunction& transfer) {}

    static constexpr int32_t kClassID = ClassID_Object;
    static const char* GetClassStringStatic() { return "Object"; }

    // Object state.
    int32_t GetInstanceID() const { return m_InstanceID; }
    MemoryLabel GetAllocationLabel() const { return MemoryLabel(m_Flags & kLabelMask); }
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    uint32_t GetHideFlags() const { return (m_Flags >> kHideFlagsShift) & kHideFlagsMask; }
    // The class recorded in the flags word when the object was registered.
    int32_t GetClassIDFromFlags() const { return int32_t(m_Flags >> kClassIDShift); }
    const char* GetClassName() const;
    bool IsDerivedFrom(int32_t baseClassID) const
    {
        return IsDerivedFrom(GetClassIDFromFlags(), baseClassID);
    }

    // Managed wrapper binding.
    void SetCachedScriptingObject(ScriptingObjectPtr wrapper);
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetScriptingObjectHandle() const { return m_ScriptingObjectHandle; }

    // Observers of this object, newest first; entries come from the EventManager pool.
    void AddEventCallback(void* userData, ObjectEventCallback callback);
    void RemoveEventCallback(void* userData, ObjectEventCallback callback);
    bool HasEventCallback(void* userData, ObjectEventCallback callback) const;
    void InvokeEventCallbacks(int32_t eventType);

    // Delivers the message to this object when its class receives it (the message registry's
    // matrix bit); nothing otherwise.
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    // Instance registry: everything on the object-registry lock unless said otherwise.
    static void AllocateAndAssignInstanceID(Object* object);
    static void InsertInIDMap(Object* object);       // without the lock
    static void InsertInIDMapLocked(Object* object); // under the lock
    // Rewrites the class bits, no lock; false when the ID was taken (by another object).
    static bool SetClassIDAndInsert(Object* object);
    // Room in the map for `count` more objects, grown at once (no lock).
    static void ReserveInIDMap(size_t count);
    static Object* IDToPointer(int32_t instanceID);
    static Object* IDToPointerUnlocked(int32_t instanceID);
    static void FilterLoadedIDs(int32_t* instanceIDs, int count);
    static Object* Produce(int32_t classID, int32_t instanceID, MemoryLabel label, int32_t creationMode);
    static void Delete(Object* object);
    static void PreDestroy(Object* object);
    static void DestroyAndFree(Object* object);
    static void DeleteByInstanceID(int32_t instanceID);
    static const IDToObjectMap* GetIDToObjectMap() { return ms_IDToObject; }

    // Class registry.
    static void RegisterClass(int32_t classID, int32_t baseClassID, const char* name, size_t size,
                              ObjectFactory factory, bool isAbstract);
    static const ClassRecord* LookupClassInfo(int32_t classID);
    static const char* ClassIDToString(int32_t classID);
    static int32_t StringToClassID(const char* name);
    static int32_t StringToClassID(const std::string& name) { return StringToClassID(name.c_str()); }
    static int32_t GetSuperClassID(int32_t classID);
    static bool IsDerivedFrom(int32_t classID, int32_t baseClassID);
    static void CollectDerivedClasses(int32_t baseClassID, dynamic_array<int32_t>& classIDs,
                                      bool onlyConcrete);
    static int CollectObjectsOfClass(int32_t classID, dynamic_array<Object*>* objects, bool sort);
    static int CollectObjectIDsOfClass(int32_t classID, dynamic_array<int32_t>* instanceIDs, bool sort);

    // The instance-ID map and the class registry are runtime statics: created when the engine
    // creates its statics, destroyed in reverse at exit.
    static void StaticInitialize();
    static void StaticDestroy();
    // The runtime statics' destroy step: StaticDestroy, unless objects are still registered
    // (a process that exits without deleting them), which keep the map and the registry.
    static void StaticDestroyWhenEmpty();

  private:
    friend void InitializeAllClasses();

    static constexpr uint32_t kLabelMask = 0x1FFF;  // bits 0-12
    static constexpr uint32_t kHideFlagsShift = 15; // bits 15-18
    static constexpr uint32_t kHideFlagsMask = 0xF;
    static constexpr uint32_t kPersistentBit = 1u << 19; // bit 19
    static constexpr uint32_t kClassIDShift = 20;        // bits 20-31

    void SetInstanceIDAndClassBits(int32_t instanceID);
    void WriteClassIDBits();
    void ReleaseEventCallbacks();
    static bool InsertIntoMap(Object* object);
    // Forgets the per-class counts of live objects, with the map they count.
    static void ClearLiveClassCounts();

    static IDToObjectMap* ms_IDToObject;

    int32_t m_InstanceID;
    uint32_t m_Flags;
    ObjectEventEntry* m_EventIndex;
    uint32_t m_ScriptingObjectHandle;
    ScriptingObjectPtr m_CachedScriptingObject;
};

void LockObjectRegistry();
void UnlockObjectRegistry();
// Releases one hold of the object-registry lock for the scope (UnlockObjectRegistry) and takes
// it again at the end (LockObjectRegistry), so that a destructor can wait for a thread that
// needs the registry. On a thread that does not hold the lock it does neither: some objects are
// destroyed without it (those never registered), and taking it at the end would leave it held.
class ObjectRegistryReleased
{
  public:
    ObjectRegistryReleased();
    ~ObjectRegistryReleased();
    ObjectRegistryReleased(const ObjectRegistryReleased&) = delete;
    ObjectRegistryReleased& operator=(const ObjectRegistryReleased&) = delete;

  private:
    bool m_Released;
};
void EnsureRuntimeIDsBelow10000();
void SetDisallowDestroyImmediate(bool disallow);
bool IsDestroyImmediateDisallowed();
