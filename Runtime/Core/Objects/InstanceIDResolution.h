#pragma once
// Turning an instance ID into the live object, loading it through the persistent manager when
// it is not in memory, and translating IDs for the reference transfers.
#include <cstdint>

#include "Runtime/Core/Objects/PersistentManagerInterface.h"

class Object;

// Main thread only: reads the instance-ID map without the lock.
Object* ResolveInstanceID(int32_t instanceID);
// Null for IDs of 0 or below: objects created at run time cannot be loaded.
Object* LoadObjectByInstanceID(int32_t instanceID);
// Any thread.
Object* InstanceIDToObjectThreadSafe(int32_t instanceID);
// In memory, or loadable from a file the persistent manager knows.
bool IsObjectAvailable(int32_t instanceID);

// Against the file being written: (0, 0) when the ID has no file.
FileReference InstanceIDToFileAndLocalID(int32_t instanceID);
// Against the file being read: a pair seen for the first time receives a new positive ID.
int32_t LocalFileIDToInstanceID(int32_t fileID, int32_t pathID);
