/*
 * Provides what the persistent manager tests share: a registered test class, a writer for real
 * serialized files, a loading thread and a fixture with a new manager for each test. WriteFile
 * makes objects through NewTestObject and hands them to TestFileWriter, which answers the
 * reference lookups itself while an object is being written. The statics of PersistentTestObject
 * outlive a single test, so TearDown resets its two hooks.
 */
#include "PersistentManagerTestSupport.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

// Atomic because objects are constructed on the loading thread as well as the main one. It is not
// reset between tests, so they compare differences.
std::atomic<int> PersistentTestObject::s_Constructed{0};
bool PersistentTestObject::s_ResolveTargetOnThreadAwake = false;
std::function<void(PersistentTestObject&)> PersistentTestObject::s_OnRead;

namespace
{
void RegisterPersistentTestObject()
{
    RegisterObjectClass<PersistentTestObject>();
    RegisterObjectTransfers<PersistentTestObject>();
}

// The class must be registered before the first test builds the object model.
struct RegisterTestClass : ::testing::Environment
{
    void SetUp() override
    {
        RegisterClassCallbacks(PersistentTestObject::kClassID, &RegisterPersistentTestObject, nullptr,
                               nullptr, nullptr);
    }
};
::testing::Environment* const g_RegisterTestClass =
    ::testing::AddGlobalTestEnvironment(new RegisterTestClass);

// The writer's reference translation replaces the installed one only while it writes.
struct InstalledInterface
{
    // The old interface is saved in the initialiser list, before the body replaces it; the
    // destructor puts it back when the scope ends.
    explicit InstalledInterface(PersistentManagerInterface* writer)
        : previous(&GetPersistentManagerInterface())
    {
        SetPersistentManagerInterface(writer);
    }
    ~InstalledInterface() { SetPersistentManagerInterface(previous); }
    PersistentManagerInterface* previous;
};
} // namespace

void TestFileWriter::Add(int32_t pathID, Object& object)
{
    InstalledInterface installed(this);
    EXPECT_TRUE(m_Writer.AddObject(pathID, object, kReadWriteFromSerializedFile));
}

FileReference TestFileWriter::InstanceIDToFileReference(int32_t instanceID)
{
    std::map<int32_t, FileReference>::const_iterator found = m_References.find(instanceID);
    // An ID that no test registered becomes a default FileReference.
    return found == m_References.end() ? FileReference() : found->second;
}

// The function is stored before Run, since the new thread may call it at once. The thread keeps a
// pointer to this object, which must therefore stay in place until the thread has ended.
LoadingThread::LoadingThread(std::function<void()> function) : m_Function(std::move(function))
{
    m_Thread.SetName("Loading");
    m_Thread.Run(&LoadingThread::Entry, this);
}

void* LoadingThread::Entry(void* self)
{
    static_cast<LoadingThread*>(self)->m_Function();
    return nullptr;
}

void LoadingThread::Join()
{
    // A second call does nothing, so a test may join early without the thread being waited for
    // twice.
    if (m_Joined)
        return;
    m_Joined = true;
    m_Thread.WaitForExit(false);
}

void RunOnLoadingThread(const std::function<void()>& function)
{
    // Returns only when the function has finished, so callers may capture their locals by
    // reference.
    LoadingThread thread(function);
    thread.Join();
}

void PersistentManagerFixture::SetUp()
{
    SerializeFixture::SetUp();
    CreatePersistentManager();
    manager = &GetPersistentManager();
}

void PersistentManagerFixture::TearDown()
{
    // Cleared before the integration below, so that no hook left by the test runs during clean-up.
    PersistentTestObject::s_OnRead = nullptr;
    PersistentTestObject::s_ResolveTargetOnThreadAwake = false;
    // Whatever was loaded: queued objects are registered first so that they are found.
    manager->IntegrateAllQueuedObjects();
    // The objects are gathered first and deleted afterwards, so deleting does not disturb the
    // search.
    dynamic_array<Object*> objects;
    Object::CollectObjectsOfClass(ClassID_Object, &objects, false);
    for (Object* object : objects)
        if (object->GetInstanceID() > 0)
            Object::Delete(object);
    // Undoes SetUp in reverse: the manager goes before the base fixture it was created on.
    DestroyPersistentManager();
    manager = nullptr;
    SerializeFixture::TearDown();
}

PersistentTestObject* PersistentManagerFixture::NewTestObject(int32_t value, int32_t targetID)
{
    PersistentTestObject* object = static_cast<PersistentTestObject*>(Make(PersistentTestObject::kClassID));
    object->m_Value = value;
    object->m_Target = PPtr<Object>(targetID);
    return object;
}

std::string
PersistentManagerFixture::WriteFile(const std::string& name, const std::vector<int32_t>& pathIDs,
                                    const std::map<int32_t, std::pair<int32_t, int32_t>>& references,
                                    const std::vector<std::string>& externals)
{
    TestFileWriter writer;
    for (const std::string& external : externals)
        writer.AddExternal(external);
    for (int32_t pathID : pathIDs)
    {
        // A stand-in target ID per path ID, written as the reference the test asked for.
        int32_t targetID = 0;
        std::map<int32_t, std::pair<int32_t, int32_t>>::const_iterator reference = references.find(pathID);
        if (reference != references.end())
        {
            // Gives each path ID its own target: path ID 1 gets -1000001. With the reference {0,
            // 2}, the writer looks that ID up and stores file 0, path 2. Path IDs without a
            // reference keep target 0.
            targetID = -1000000 - pathID;
            writer.Refer(targetID, reference->second.first, reference->second.second);
        }
        PersistentTestObject* object = NewTestObject(pathID * 10, targetID);
        object->SetName(("object " + std::to_string(pathID)).c_str());
        writer.Add(pathID, *object);
    }
    const std::string path = folder / name;
    EXPECT_TRUE(writer.Write(path));
    return path;
}
