#pragma once
// Shared set-up of the object-model tests: the registry's statics, the core classes and a
// stand-in class for every other row of the class-ID table, so that derivation, production
// and manager loading work on the full table. Also a fake persistent manager and a transfer
// that records what a transfer function visits.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/GenerateIDFunctor.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/PersistentManagerInterface.h"

// Creates the statics, registers every class of the table once and builds the matrix.
void EnsureObjectModelForTests();
// Test programs that link classes the core tests cannot see (the player's) name them here,
// before the object model is first built (from a static initialiser): the class's own
// class-list stub runs instead of a stand-in's registration.
bool UseRealClassForTests(int32_t classID, void (*registerClass)());

// What a stand-in object saw of its virtual operations.
struct StandInRecord
{
    int resetCount = 0;
    std::vector<int32_t> awakeModes;
};
// Null for objects that are not stand-ins.
StandInRecord* GetStandInRecord(Object* object);

// Stand-ins of component classes derive from this: it records what the game object tells
// them and answers a settable message mask. It is a Behaviour so that stand-ins of behaviour
// classes (cameras, lights, scripts) can be used as behaviours; everything else asks the class
// registry, which goes by class ID, so the other component stand-ins are unaffected.
class StandInComponentBase : public Behaviour
{
  public:
    explicit StandInComponentBase(MemoryLabel label) : Behaviour(label) {}
    void Deactivate(int32_t mode) override;
    void JoinUpdateLists() override { ++joinCount; }
    void LeaveUpdateLists() override { ++leaveCount; }
    void WillDestroyComponent() override { ++willDestroyCount; }
    uint32_t QueryMessageMask() override { return messageMask; }
    void ApplyMessageMask(uint32_t mask) override { appliedMasks.push_back(mask); }

    std::vector<int32_t> deactivateModes;
    int willDestroyCount = 0;
    uint32_t messageMask = 0;
    std::vector<uint32_t> appliedMasks;
    int joinCount = 0;
    int leaveCount = 0;
    // A serialized reference, for tests of copying and remapping.
    PPtr<Object> reference;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Behaviour::Transfer(transfer);
        transfer.Transfer(reference, "m_Reference");
    }
    // Called from Deactivate, for tests that act from inside a deactivation.
    static std::function<void(StandInComponentBase*, int32_t)> onDeactivate;
};
// Null for objects that are not component stand-ins.
StandInComponentBase* GetStandInComponent(Object* object);

// Captures console output (log lines and plain prints).
struct ConsoleCapture
{
    ConsoleCapture();
    ~ConsoleCapture();
    std::vector<std::string> lines;
};

// Answers like a persistent manager over files described in memory.
class FakePersistentManager : public PersistentManagerInterface
{
  public:
    struct FileObject
    {
        int32_t pathID;
        int32_t classID;
    };

    // Lists an object in a file; it becomes loadable under the instance ID it is given.
    int32_t AddFileObject(const std::string& path, int32_t pathID, int32_t classID);

    Object* LoadObject(int32_t instanceID) override;
    Object* LoadObjectThreaded(int32_t instanceID) override;
    bool IsObjectLoadable(int32_t instanceID) override { return m_Locations.count(instanceID) != 0; }
    FileReference InstanceIDToFileReference(int32_t instanceID) override;
    int32_t FileReferenceToInstanceID(int32_t fileID, int32_t pathID) override;
    void DetachObjectFromFile(int32_t instanceID, bool destroyInFile) override;
    int32_t GetInstanceIDForPath(const char* path, int32_t pathID) override;
    int32_t GetClassIDForPath(const char* path, int32_t pathID) override;
    bool GetAllPathIDs(const char* path, dynamic_array<int32_t>& pathIDs) override;

    int loadCalls = 0;
    int threadedLoadCalls = 0;
    std::vector<std::pair<int32_t, bool>> detachCalls;

  private:
    struct Location
    {
        std::string path;
        int32_t pathID;
        int32_t classID;
    };
    std::map<std::string, std::vector<FileObject>> m_Files;
    std::map<int32_t, Location> m_Locations;
    std::map<std::pair<std::string, int32_t>, int32_t> m_IDs;
    int32_t m_HighestID = 0;
};

// A transfer that records the fields a transfer function visits, and feeds or keeps values.
class RecordingTransfer
{
  public:
    enum Kind
    {
        kTypeTree,
        kRead,
        kWrite,
        kRemap
    };
    struct Field
    {
        std::string name;
        std::string type;
        uint32_t metaFlags;
        int depth;
    };

    RecordingTransfer(Kind kind, uint32_t flags) : m_Kind(kind), m_Flags(flags) {}

    uint32_t GetFlags() const { return m_Flags; }
    bool IsReading() const { return m_Kind == kRead; }
    bool IsWriting() const { return m_Kind == kWrite; }
    bool IsRemapPPtrTransfer() const { return m_Kind == kRemap; }
    bool IsWriteBack() const { return m_WriteBack; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    uint32_t GetMetaFlags() const { return m_MetaFlags.back(); }
    void SetRemap(GenerateIDFunctor* functor, bool writeBack)
    {
        m_Functor = functor;
        m_WriteBack = writeBack;
    }

    void Align() { fields.push_back({"(align)", "", 0, m_Depth}); }
    void SetVersion(int version) { fields.push_back({"(version)", std::to_string(version), 0, m_Depth}); }

    void Transfer(int32_t& data, const char* name, uint32_t metaFlags = 0)
    {
        Record(name, "int", metaFlags);
        if (IsReading())
            data = TakeInt();
        else if (IsWriting())
            ints.push_back(data);
    }
    void Transfer(std::string& data, const char* name, uint32_t metaFlags = 0)
    {
        Record(name, "string", metaFlags);
        if (IsReading())
            data = TakeString();
        else if (IsWriting())
            strings.push_back(data);
    }
    void Transfer(uint32_t& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferNumber(data, name, "unsigned int", metaFlags);
    }
    void Transfer(uint16_t& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferNumber(data, name, "UInt16", metaFlags);
    }
    void Transfer(uint8_t& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferNumber(data, name, "UInt8", metaFlags);
    }
    void Transfer(bool& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferNumber(data, name, "bool", metaFlags);
    }
    void Transfer(float& data, const char* name, uint32_t metaFlags = 0)
    {
        Record(name, "float", metaFlags);
        if (IsReading())
            data = TakeFloat();
        else if (IsWriting())
            floats.push_back(data);
    }
    // A count that the values left to read cannot hold is refused, as a binary reader does.
    bool IsArraySizeValid(int32_t count) const { return count >= 0 && size_t(count) <= maxArraySize; }

    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        Record(name, T::GetTypeString(), metaFlags);
        ++m_Depth;
        m_MetaFlags.push_back(m_MetaFlags.back() | metaFlags);
        data.Transfer(*this);
        m_MetaFlags.pop_back();
        --m_Depth;
    }

    std::vector<Field> fields;
    std::vector<int32_t> ints; // written, or to be read, in order
    std::vector<float> floats;
    std::vector<std::string> strings;
    size_t maxArraySize = 100000;

  private:
    template <class N> void TransferNumber(N& data, const char* name, const char* type, uint32_t metaFlags)
    {
        Record(name, type, metaFlags);
        if (IsReading())
            data = N(TakeInt());
        else if (IsWriting())
            ints.push_back(int32_t(data));
    }
    void Record(const char* name, const char* type, uint32_t metaFlags)
    {
        fields.push_back({name, type, metaFlags, m_Depth});
    }
    int32_t TakeInt();
    float TakeFloat();
    std::string TakeString();

    Kind m_Kind;
    uint32_t m_Flags;
    int m_Depth = 0;
    size_t m_NextInt = 0;
    size_t m_NextFloat = 0;
    size_t m_NextString = 0;
    bool m_WriteBack = false;
    GenerateIDFunctor* m_Functor = nullptr;
    std::vector<uint32_t> m_MetaFlags{0};
};

// Installs a fake persistent manager for the test and deletes what the test left alive.
struct ObjectFixture : ::testing::Test
{
    void SetUp() override;
    void TearDown() override;
    // Produce with a fresh run-time ID; deleted at the end of the test when still alive.
    Object* Make(int32_t classID);

    FakePersistentManager persistentManager;
    std::vector<int32_t> created;

  private:
    std::vector<int32_t> m_KeptManagers;
};
