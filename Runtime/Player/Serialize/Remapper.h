#pragma once
// The two-way map between the instance IDs of persistent objects and where each object lives:
// its file's index in the persistent manager's file table and its path ID inside the file.
// Persistent IDs are positive and even, handed out in increasing order; a location keeps its
// ID until it is removed, also while its file is closed. A preallocated range answers for one
// file arithmetically, without map entries, while a whole file is loaded on the loading
// thread. Not locked: the persistent manager's main lock guards it.
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "Runtime/Core/Utilities/FixedBlockAllocator.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Player/Serialize/PoolNodeAllocator.h"

struct ObjectLocation
{
    int32_t serializedFileIndex = -1; // -1: none
    int32_t pathID = 0;

    bool operator<(const ObjectLocation& other) const
    {
        if (serializedFileIndex != other.serializedFileIndex)
            return serializedFileIndex < other.serializedFileIndex;
        return pathID < other.pathID;
    }
    bool operator==(const ObjectLocation& other) const
    {
        return serializedFileIndex == other.serializedFileIndex && pathID == other.pathID;
    }
};

class Remapper
{
  public:
    Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

    // False (with the location (-1, 0)) for an ID without location.
    bool Lookup(int32_t instanceID, ObjectLocation& location) const;
    // The location's ID, assigned (the highest ID + 2) when the location is new; 0 for the
    // file index -1.
    int32_t GetOrAssign(const ObjectLocation& location);
    void Remove(int32_t instanceID);
    // Removes every location of the file, appending their IDs.
    void RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& removedIDs);
    // Adds the IDs of the file's locations whose objects are in the instance-ID map.
    void CollectLoaded(int32_t fileIndex, std::set<int32_t>& instanceIDs) const;

    int32_t GetHighestID() const { return m_HighestID; }
    void SetHighestID(int32_t instanceID) { m_HighestID = instanceID; }
    void SetPreallocatedRange(int32_t begin, int32_t end, int32_t fileIndex);
    void ClearPreallocatedRange();
    bool IsInPreallocatedRange(int32_t instanceID) const;
    size_t GetLocationCount() const { return m_LocationToID.size(); }

  private:
    typedef std::pair<const ObjectLocation, int32_t> LocationEntry;
    typedef std::pair<const int32_t, ObjectLocation> IDEntry;
    typedef std::map<ObjectLocation, int32_t, std::less<ObjectLocation>, PoolNodeAllocator<LocationEntry>>
        LocationToID;
    typedef std::map<int32_t, ObjectLocation, std::less<int32_t>, PoolNodeAllocator<IDEntry>> IDToLocation;

    // Serves the nodes of both maps: their entries have the same size.
    FixedBlockAllocator m_Pool;
    LocationToID m_LocationToID;
    IDToLocation m_IDToLocation;
    int32_t m_HighestID = 0;
    int32_t m_RangeBegin = 0;
    int32_t m_RangeEnd = 0;
    int32_t m_RangeFile = -1;
};
