#pragma once
// The persistent manager the content tool puts in place while it reads and writes objects:
// every (file ID, path ID) pair a reference holds gets an instance ID of its own and turns
// back into the same pair, so references pass through the classes' read and write transfers
// exactly as the sources give them. Nothing is loaded from a file; a build may give a loader
// that makes a stand-in for the object a reference names (script fields hold references only
// to objects they can find).
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "Runtime/Core/Objects/PersistentManagerInterface.h"

class ReferenceTable : public PersistentManagerInterface
{
  public:
    FileReference InstanceIDToFileReference(int32_t instanceID) override;
    int32_t FileReferenceToInstanceID(int32_t fileID, int32_t pathID) override;
    // A reference to (fileID, pathID) means the live object instanceID, both ways: script
    // components find their script assets through it.
    void Bind(int32_t fileID, int32_t pathID, int32_t instanceID);
    // Makes the object that (fileID, pathID) names with that instance ID, or null.
    typedef std::function<Object*(int32_t instanceID, FileReference reference)> StandInLoader;
    void SetStandInLoader(StandInLoader loader) { m_Loader = std::move(loader); }
    Object* LoadObject(int32_t instanceID) override;

  private:
    // Looked up once for every reference of every object built: hashed, keyed by the pair
    // packed into one number.
    static uint64_t Key(int32_t fileID, int32_t pathID)
    {
        return uint64_t(uint32_t(fileID)) << 32 | uint32_t(pathID);
    }
    std::unordered_map<uint64_t, int32_t> m_IDs;
    std::unordered_map<int32_t, FileReference> m_References;
    int32_t m_LastID = 0;
    StandInLoader m_Loader;
};

// Installs a table for the scope and puts the previous persistent manager back afterwards.
class ScopedReferenceTable
{
  public:
    ScopedReferenceTable() : m_Previous(&GetPersistentManagerInterface())
    {
        SetPersistentManagerInterface(&m_Table);
    }
    ~ScopedReferenceTable() { SetPersistentManagerInterface(m_Previous); }
    ScopedReferenceTable(const ScopedReferenceTable&) = delete;
    ScopedReferenceTable& operator=(const ScopedReferenceTable&) = delete;
    ReferenceTable& GetTable() { return m_Table; }

  private:
    ReferenceTable m_Table;
    PersistentManagerInterface* m_Previous;
};
