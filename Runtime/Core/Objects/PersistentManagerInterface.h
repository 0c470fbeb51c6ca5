#pragma once
// What the object model needs of the persistent manager, which lives higher up (with the
// serialized files) and implements this interface when it is created. Until one is set, the
// default answers "nothing loaded": no object can be loaded, no ID has a file.
#include <cstdint>

#include "Runtime/Core/Utilities/dynamic_array.h"

class Object;

// A reference as stored in a content file.
struct FileReference
{
    int32_t fileID = 0;
    int32_t pathID = 0;
};

class PersistentManagerInterface
{
  public:
    virtual ~PersistentManagerInterface() = default;

    // The manager's main lock (recursive), for callers that do several steps at once.
    virtual void Lock() {}
    virtual void Unlock() {}

    // Main thread: the object in memory, or read from its content file and awoken; null when
    // the ID has no file.
    virtual Object* LoadObject(int32_t instanceID) { return nullptr; }
    // Other threads: the same, the object not yet entered in the instance-ID map.
    virtual Object* LoadObjectThreaded(int32_t instanceID) { return nullptr; }
    virtual bool IsObjectLoadable(int32_t instanceID) { return false; }

    // Reference translation against the file being written / read.
    virtual FileReference InstanceIDToFileReference(int32_t instanceID) { return FileReference(); }
    virtual int32_t FileReferenceToInstanceID(int32_t fileID, int32_t pathID) { return 0; }

    // Detaches the object's ID from its file; with destroyInFile the file also marks the object
    // destroyed so it is not produced again. Clears the object's persistent bit when loaded.
    virtual void DetachObjectFromFile(int32_t instanceID, bool destroyInFile) {}
    // After the global managers are loaded: loaded IDs start at 10000, run-time IDs below
    // -10000. With nothing loaded only the run-time counter moves.
    virtual void RaiseInstanceIDFloor();
    // After the unused-asset collector: closes the content files that no loaded object needs
    // any more (they open again when one of their objects is asked for).
    virtual void CloseUnusedFiles() {}

    // The instance ID of (path, path ID), assigned when new; nothing is loaded.
    virtual int32_t GetInstanceIDForPath(const char* path, int32_t pathID) { return 0; }
    // The class ID of a live object of the path's file, -1 when there is none.
    virtual int32_t GetClassIDForPath(const char* path, int32_t pathID) { return -1; }
    // The path IDs the file of the path lists (its open file's GetAllPathIDs); false when the
    // path has no open file. Callers hold Lock().
    virtual bool GetAllPathIDs(const char* path, dynamic_array<int32_t>& pathIDs) { return false; }
};

// Never null: answers the plain default until a persistent manager is set.
PersistentManagerInterface& GetPersistentManagerInterface();
// Null restores the default.
void SetPersistentManagerInterface(PersistentManagerInterface* manager);
