#pragma once
// Shared set-up of the persistent-manager tests: a real persistent manager over small content
// files written into a temporary folder, and a test class that records how it was loaded.
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "SerializeTestSupport.h"
#include "Runtime/Core/Objects/PersistentManagerInterface.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/Serialize/PersistentManager.h"
#include "Runtime/Player/Serialize/SerializedFileWriter.h"

// An asset with a number and one reference, recording its awakenings.
class PersistentTestObject : public NamedObject
{
  public:
    typedef NamedObject Super;
    static constexpr int32_t kClassID = 10;
    static const char* GetClassStringStatic() { return "PersistentTestObject"; }
    int32_t GetClassID() const override { return kClassID; }

    explicit PersistentTestObject(MemoryLabel label) : NamedObject(label) { ++s_Constructed; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
        TRANSFER(m_Target);
        if (transfer.IsReading() && s_OnRead)
            s_OnRead(*this);
    }

    void AwakeAfterLoad(int32_t mode) override { awakeModes.push_back(mode); }
    void AwakeAfterThreadedLoad() override
    {
        ++threadAwakeCount;
        if (s_ResolveTargetOnThreadAwake)
            threadResolvedTarget = InstanceIDToObjectThreadSafe(m_Target.GetInstanceID());
    }

    int32_t m_Value = 0;
    PPtr<Object> m_Target;

    std::vector<int32_t> awakeModes;
    int threadAwakeCount = 0;
    Object* threadResolvedTarget = nullptr;

    // Every construction, on any thread.
    static std::atomic<int> s_Constructed;
    // Set before a loading thread starts, cleared after it ended.
    static bool s_ResolveTargetOnThreadAwake;
    static std::function<void(PersistentTestObject&)> s_OnRead;
};

// Writes one content file; references are given as the (file ID, path ID) they are to have.
class TestFileWriter : public PersistentManagerInterface
{
  public:
    int32_t AddExternal(const std::string& path) { return m_Writer.AddExternal(path); }
    // A reference field holding `instanceID` is written as (fileID, pathID).
    void Refer(int32_t instanceID, int32_t fileID, int32_t pathID)
    {
        m_References[instanceID] = FileReference{fileID, pathID};
    }
    void Add(int32_t pathID, Object& object);
    void AddData(int32_t pathID, int32_t classID, const std::vector<uint8_t>& data)
    {
        m_Writer.AddObjectData(pathID, classID, data.data(), data.size());
    }
    bool Write(const std::string& path) const { return m_Writer.WriteToFile(path); }
    bool WriteToBytes(dynamic_array<uint8_t>& bytes) const { return m_Writer.WriteToBytes(bytes); }

    FileReference InstanceIDToFileReference(int32_t instanceID) override;

  private:
    SerializedFileWriter m_Writer;
    std::map<int32_t, FileReference> m_References;
};

// Runs a function on an engine thread of its own and waits for it.
void RunOnLoadingThread(const std::function<void()>& function);

// A thread that runs a function while the test goes on.
class LoadingThread
{
  public:
    explicit LoadingThread(std::function<void()> function);
    ~LoadingThread() { Join(); }
    void Join();

  private:
    static void* Entry(void* self);
    std::function<void()> m_Function;
    Thread m_Thread;
    bool m_Joined = false;
};

struct PersistentManagerFixture : SerializeFixture
{
    void SetUp() override;
    void TearDown() override;

    // A test object from code, destroyed at the end of the test.
    PersistentTestObject* NewTestObject(int32_t value, int32_t targetID = 0);
    // Writes test objects (value = path ID × 10) under the path IDs, their references as given.
    std::string WriteFile(const std::string& name, const std::vector<int32_t>& pathIDs,
                          const std::map<int32_t, std::pair<int32_t, int32_t>>& references = {},
                          const std::vector<std::string>& externals = {});
    PersistentTestObject* AsTestObject(Object* object) { return dynamic_cast<PersistentTestObject*>(object); }

    TempFolder folder;
    PersistentManager* manager = nullptr;
};
