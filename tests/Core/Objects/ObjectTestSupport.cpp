#include "ObjectTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/EventManager.h"
#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/ObjectCopyTransfers.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
// An ID without a row gives -1, the value that also ends the walk in TableDerivesFrom.
constexpr int32_t TableBaseOf(int32_t classID)
{
    for (const ClassIDTableEntry& entry : kClassIDTable)
        if (entry.classID == classID)
            return entry.baseClassID;
    return -1;
}

// A class counts as derived from itself, since the first comparison is made before any step up the
// chain.
constexpr bool TableDerivesFrom(int32_t classID, int32_t baseClassID)
{
    for (; classID != -1; classID = TableBaseOf(classID))
        if (classID == baseClassID)
            return true;
    return false;
}

constexpr bool IsCoreClass(int32_t classID)
{
    return classID == ClassID_Object || classID == ClassID_EditorExtension ||
           classID == ClassID_NamedObject || classID == ClassID_GameManager ||
           classID == ClassID_LevelGameManager || classID == ClassID_GlobalGameManager ||
           classID == ClassID_TimeManager || classID == ClassID_DelayedCallManager ||
           classID == ClassID_InputManager ||
           // Game objects, components, transforms and tags.
           classID == ClassID_GameObject || classID == ClassID_Component || classID == ClassID_Transform ||
           classID == ClassID_TagManager || classID == ClassID_Behaviour;
}

template <int32_t ID>
using StandInBase = std::conditional_t<
    TableDerivesFrom(ID, ClassID_GlobalGameManager), GlobalGameManager,
    std::conditional_t<TableDerivesFrom(ID, ClassID_LevelGameManager), LevelGameManager,
                       std::conditional_t<TableDerivesFrom(ID, ClassID_NamedObject), NamedObject,
                                          std::conditional_t<TableDerivesFrom(ID, ClassID_Component),
                                                             StandInComponentBase, EditorExtension>>>>;

// A class of the table that is not built yet: answers its class ID and records its calls.
template <int32_t ID> class StandIn : public StandInBase<ID>
{
  public:
    explicit StandIn(MemoryLabel label) : StandInBase<ID>(label) {}
    int32_t GetClassID() const override { return ID; }
    void Reset() override { ++record.resetCount; }
    void AwakeAfterLoad(int32_t mode) override { record.awakeModes.push_back(mode); }
    StandInRecord record;
};

typedef void (*RegisterFunction)();
// Indexed by class ID. A slot stays null for classes that UseRealClassForTests named, because
// AddStandIn returns before filling it.
RegisterFunction g_Register[kClassIDCount] = {};

// The classes of other libraries that test programs register for real; filled by static
// initialisers, so reached through a function.
RegisterFunction* RealClassRegistrars()
{
    static RegisterFunction registrars[kClassIDCount] = {};
    return registrars;
}

bool IsRealClassForTests(int32_t classID)
{
    // The range is tested first, so an ID such as -1 never indexes the array.
    return classID >= 0 && classID < kClassIDCount && RealClassRegistrars()[classID] != nullptr;
}

// Registers a class unless the registry already knows it, so a base shared by several rows is
// registered once. The ID is used as an index untested and must lie between 0 and kClassIDCount -
// 1.
void RegisterByTable(int32_t classID)
{
    if (!Object::LookupClassInfo(classID) && g_Register[classID])
        g_Register[classID]();
}

template <int32_t ID> void RegisterStandIn()
{
    const ClassIDTableEntry* entry = FindClassIDTableEntry(ID);
    RegisterByTable(entry->baseClassID);
    ObjectFactory factory = entry->isAbstract ? &ProduceAbstractClass : &ProduceObjectOfClass<StandIn<ID>>;
    Object::RegisterClass(ID, entry->baseClassID, entry->name, sizeof(StandIn<ID>), factory,
                          entry->isAbstract);
}

// Runs once for each table row and decides at compile time what the row needs; core rows pass
// through without effect.
template <int32_t ID> void AddStandIn()
{
    if (IsRealClassForTests(ID))
        return;
    if constexpr (!IsCoreClass(ID) && std::is_same_v<StandInBase<ID>, StandInComponentBase>)
        SetObjectCopyFunctions(
            ID, ObjectCopyFunctions{&TransferObjectCopy<StandInComponentBase, ObjectCopyWriteTransfer>,
                                    &TransferObjectCopy<StandInComponentBase, ObjectCopyReadTransfer>,
                                    &TransferObjectCopy<StandInComponentBase, ObjectCopyRemapTransfer>});
    if constexpr (!IsCoreClass(ID))
    {
        // The slot is filled for GUIElement as well, since RegisterByTable finds it here when
        // GUIText asks for its base.
        g_Register[ID] = &RegisterStandIn<ID>;
        // GUIElement has no hook of its own: it is registered as the base of GUIText.
        if (ID != ClassID_GUIElement)
            RegisterClassCallbacks(ID, &RegisterStandIn<ID>, nullptr, nullptr, nullptr);
    }
}

// The cast is unchecked: the caller must have matched the object's class ID to ID and ruled out
// real classes. Abstract rows answer null.
template <int32_t ID> StandInRecord* RecordOf(Object* object)
{
    if constexpr (!IsCoreClass(ID) && !ClassIDTableIsAbstract(ID))
        return &static_cast<StandIn<ID>*>(object)->record;
    return nullptr;
}

// Points at the lines of the active ConsoleCapture. CaptureHook uses it without a null test, so it
// must be set for as long as the hook is installed.
std::vector<std::string>* g_CapturedLines = nullptr;

int CaptureHook(int kind, const char* format, va_list args)
{
    // Longer output is cut to 4095 characters plus the terminator.
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_CapturedLines->push_back(buffer);
    return 0;
}
} // namespace

std::function<void(StandInComponentBase*, int32_t)> StandInComponentBase::onDeactivate;

void StandInComponentBase::Deactivate(int32_t mode)
{
    // Recorded before the callback runs, so the callback already finds its own mode at the end of
    // the list.
    deactivateModes.push_back(mode);
    if (onDeactivate)
        onDeactivate(this, mode);
}

StandInComponentBase* GetStandInComponent(Object* object)
{
    // Goes by C++ type, not class ID, and yields null for a null object too.
    return dynamic_cast<StandInComponentBase*>(object);
}

StandInRecord* GetStandInRecord(Object* object)
{
    // Real classes are ruled out before the switch, because their objects are not StandIn types
    // and the cast in RecordOf would be invalid.
    if (!object || IsRealClassForTests(object->GetClassID()))
        return nullptr;
    switch (object->GetClassID())
    {
// One case per row turns the run-time class ID into the template argument that RecordOf needs.
#define VANTU_STANDIN_RECORD(id, name, base, abstract)                                                       \
    case id:                                                                                                 \
        return RecordOf<id>(object);
        VANTU_CLASS_IDS(VANTU_STANDIN_RECORD)
#undef VANTU_STANDIN_RECORD
    default:
        return nullptr;
    }
}

void EnsureObjectModelForTests()
{
    // Registration is process-wide, so the calls from later fixtures return at once.
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    Object::StaticInitialize();
    EventManager::StaticInitialize();

    g_Register[ClassID_Object] = &RegisterObjectClass<Object>;
    g_Register[ClassID_EditorExtension] = &RegisterObjectClass<EditorExtension>;
    g_Register[ClassID_NamedObject] = &RegisterObjectClass<NamedObject>;
    g_Register[ClassID_GameManager] = &RegisterObjectClass<GameManager>;
    g_Register[ClassID_LevelGameManager] = &RegisterObjectClass<LevelGameManager>;
    g_Register[ClassID_GlobalGameManager] = &RegisterObjectClass<GlobalGameManager>;
    RegisterClass_Object();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_GameManager();
    RegisterClass_LevelGameManager();
    // The managers that exist: their own registration instead of a stand-in.
    g_Register[ClassID_TimeManager] = &RegisterObjectClass<TimeManager>;
    RegisterClass_TimeManager();
    g_Register[ClassID_DelayedCallManager] = &RegisterObjectClass<DelayedCallManager>;
    RegisterClass_DelayedCallManager();
    g_Register[ClassID_InputManager] = &RegisterObjectClass<InputManager>;
    RegisterClass_InputManager();
    g_Register[ClassID_GameObject] = &RegisterObjectClass<GameObject>;
    g_Register[ClassID_Component] = &RegisterObjectClass<Vantu::Component>;
    g_Register[ClassID_Transform] = &RegisterObjectClass<Transform>;
    g_Register[ClassID_TagManager] = &RegisterObjectClass<TagManager>;
    RegisterClass_GameObject();
    RegisterClass_Component();
    RegisterClass_Transform();
    RegisterClass_TagManager();
    g_Register[ClassID_Behaviour] = &RegisterObjectClass<Behaviour>;
    RegisterClass_Behaviour();
#define VANTU_ADD_STANDIN(id, name, base, abstract) AddStandIn<id>();
    VANTU_CLASS_IDS(VANTU_ADD_STANDIN)
#undef VANTU_ADD_STANDIN
    for (int32_t classID = 0; classID < kClassIDCount; ++classID)
        if (IsRealClassForTests(classID))
            RealClassRegistrars()[classID]();

    // The real registrars were read just above and this function does not run twice, so a class
    // named after this point is not registered.
    InitializeAllClasses();
    CreateMessageHandler();
    GlobalManagerTable::InitializeSlotClassIDs();
    TagManager::CreateTables();
    CallClassInitializationHooks();
    CallClassPostInitializationHooks();
    BuildMessageTables();
}

bool UseRealClassForTests(int32_t classID, void (*registerClass)())
{
    // An ID outside the table is refused; naming the same class again replaces the earlier
    // function.
    if (classID < 0 || classID >= kClassIDCount)
        return false;
    RealClassRegistrars()[classID] = registerClass;
    return true;
}

ConsoleCapture::ConsoleCapture()
{
    // The pointer is set before the hook that uses it, and the destructor undoes the two in
    // reverse order. Captures do not nest: ending an inner one also ends the outer.
    g_CapturedLines = &lines;
    SetConsolePrintHook(CaptureHook);
}

ConsoleCapture::~ConsoleCapture()
{
    SetConsolePrintHook(nullptr);
    g_CapturedLines = nullptr;
}

int32_t FakePersistentManager::AddFileObject(const std::string& path, int32_t pathID, int32_t classID)
{
    m_Files[path].push_back({pathID, classID});
    int32_t instanceID = GetInstanceIDForPath(path.c_str(), pathID);
    // GetInstanceIDForPath leaves the class of a new location at -1; setting it here is what lets
    // LoadObject produce the object.
    m_Locations[instanceID].classID = classID;
    return instanceID;
}

Object* FakePersistentManager::LoadObject(int32_t instanceID)
{
    // Counts every request, including those that fail or find the object already in memory.
    ++loadCalls;
    std::map<int32_t, Location>::iterator found = m_Locations.find(instanceID);
    // A class of -1 marks an ID that was handed out for a reference but has no listed object
    // behind it.
    if (found == m_Locations.end() || found->second.classID < 0)
        return nullptr;
    // An object already in memory is returned as it is, without a second awake.
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    Object* object = Object::Produce(found->second.classID, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (object)
    {
        // Marked persistent before the awake call, so code run by it sees the flag set.
        object->SetIsPersistent(true);
        object->AwakeAfterLoad(1);
    }
    return object;
}

Object* FakePersistentManager::LoadObjectThreaded(int32_t instanceID)
{
    ++threadedLoadCalls;
    // Threaded loading yields nothing; tests can only count the attempts.
    return nullptr;
}

FileReference FakePersistentManager::InstanceIDToFileReference(int32_t instanceID)
{
    std::map<int32_t, Location>::iterator found = m_Locations.find(instanceID);
    if (found == m_Locations.end())
        return FileReference();
    // Only the path "other" maps to file 1; any other path counts as file 0. An object at path ID
    // 7 in "other" gives {1, 7}.
    return FileReference{found->second.path == "other" ? 1 : 0, found->second.pathID};
}

int32_t FakePersistentManager::FileReferenceToInstanceID(int32_t fileID, int32_t pathID)
{
    // Path ID 0 is the null reference and gets no instance ID. Otherwise file 0 is "self" and
    // every other number is "other".
    if (pathID == 0)
        return 0;
    return GetInstanceIDForPath(fileID == 0 ? "self" : "other", pathID);
}

void FakePersistentManager::DetachObjectFromFile(int32_t instanceID, bool destroyInFile)
{
    detachCalls.push_back(std::make_pair(instanceID, destroyInFile));
    // Without its location the ID can no longer be loaded or turned into a file reference, though
    // a loaded object stays in memory as a run-time object.
    m_Locations.erase(instanceID);
    if (Object* object = Object::IDToPointerUnlocked(instanceID))
        object->SetIsPersistent(false);
}

int32_t FakePersistentManager::GetInstanceIDForPath(const char* path, int32_t pathID)
{
    std::pair<std::string, int32_t> key(path, pathID);
    std::map<std::pair<std::string, int32_t>, int32_t>::iterator found = m_IDs.find(key);
    if (found != m_IDs.end())
        return found->second;
    // IDs go 2, 4, 6 and so on, positive and even, so they stay apart from the negative ones
    // Produce picks for run-time objects.
    m_HighestID += 2;
    m_IDs[key] = m_HighestID;
    m_Locations[m_HighestID] = Location{path, pathID, -1};
    return m_HighestID;
}

int32_t FakePersistentManager::GetClassIDForPath(const char* path, int32_t pathID)
{
    // The first entry with the path ID decides; without one the answer is -1.
    for (const FileObject& object : m_Files[path])
        if (object.pathID == pathID)
            return object.classID;
    return -1;
}

bool FakePersistentManager::GetAllPathIDs(const char* path, dynamic_array<int32_t>& pathIDs)
{
    std::map<std::string, std::vector<FileObject>>::iterator found = m_Files.find(path);
    if (found == m_Files.end())
        return false;
    // Path IDs are appended in the order they were added, after whatever the array already holds.
    for (const FileObject& object : found->second)
        pathIDs.push_back(object.pathID);
    return true;
}

int32_t RecordingTransfer::TakeInt()
{
    // Reading past the end gives 0 rather than an error. With ints {3, 300}, an int32_t read gives
    // 3, a uint8_t read then gives 44, and the next read gives 0.
    return m_NextInt < ints.size() ? ints[m_NextInt++] : 0;
}
float RecordingTransfer::TakeFloat()
{
    // Floats and strings have positions of their own, so each list needs only its own order.
    return m_NextFloat < floats.size() ? floats[m_NextFloat++] : 0.0f;
}
std::string RecordingTransfer::TakeString()
{
    return m_NextString < strings.size() ? strings[m_NextString++] : "";
}

void ObjectFixture::SetUp()
{
    EnsureObjectModelForTests();
    SetPersistentManagerInterface(&persistentManager);
    // Managers that outlive the test (a suite's shared MonoManager) are not the test's to delete.
    dynamic_array<Object*> managers;
    Object::CollectObjectsOfClass(ClassID_GameManager, &managers, false);
    // Kept by ID rather than pointer, so a manager that the test itself deletes leaves no dangling
    // entry.
    for (Object* manager : managers)
        m_KeptManagers.push_back(manager->GetInstanceID());
}

void ObjectFixture::TearDown()
{
    for (int32_t instanceID : created)
        Object::Delete(Object::IDToPointer(instanceID));
    // Managers a test loaded or created from code.
    dynamic_array<Object*> managers;
    Object::CollectObjectsOfClass(ClassID_GameManager, &managers, false);
    for (Object* manager : managers)
        if (std::find(m_KeptManagers.begin(), m_KeptManagers.end(), manager->GetInstanceID()) ==
            m_KeptManagers.end())
            Object::Delete(manager);
    // Cleared last, because deleting a persistent object calls DetachObjectFromFile through this
    // interface.
    SetPersistentManagerInterface(nullptr);
}

Object* ObjectFixture::Make(int32_t classID)
{
    // ID 0 asks Produce to choose a fresh one.
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object)
        created.push_back(object->GetInstanceID());
    return object;
}
