/*
 * Translates between an object's location (file index and path ID) and its instance ID, in both
 * directions. Ordinary IDs are handed out on first request and kept in two maps that mirror each
 * other, so each insertion or removal has to touch both. One file at a time can have a
 * preallocated range instead, whose IDs are computed by arithmetic, leave no map entry and are
 * tried before the maps.
 */
#include "Runtime/Player/Serialize/Remapper.h"

#include <climits>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"

namespace
{
constexpr uint32_t kRemapperNodeSize = OrderedNodeBlockSize<std::pair<const ObjectLocation, int32_t>>();
// Both maps draw nodes from one pool with a single block size, so their nodes must be equally
// large.
static_assert(kRemapperNodeSize == OrderedNodeBlockSize<std::pair<const int32_t, ObjectLocation>>());
constexpr uint32_t kRemapperChunkSize = 16384;
} // namespace

Remapper::Remapper()
    : m_Pool("Remapper pool", kRemapperNodeSize, kRemapperChunkSize, kMemSerialization),
      m_LocationToID(PoolNodeAllocator<LocationEntry>(&m_Pool)),
      m_IDToLocation(PoolNodeAllocator<IDEntry>(&m_Pool))
{
}

void Remapper::SetPreallocatedRange(int32_t begin, int32_t end, int32_t fileIndex)
{
    m_RangeBegin = begin;
    m_RangeEnd = end;
    m_RangeFile = fileIndex;
}

void Remapper::ClearPreallocatedRange()
{
    // File index -1 is what switches the range off; the bounds 0 and 0 alone would still contain
    // ID 0.
    SetPreallocatedRange(0, 0, -1);
}

bool Remapper::IsInPreallocatedRange(int32_t instanceID) const
{
    return m_RangeFile != -1 && instanceID >= m_RangeBegin && instanceID <= m_RangeEnd;
}

bool Remapper::Lookup(int32_t instanceID, ObjectLocation& location) const
{
    if (IsInPreallocatedRange(instanceID))
    {
        // Inverse of the formula in GetOrAssign: with a range starting at 1000, ID 1006 gives path
        // ID 3. The subtraction is 64-bit because the distance between two int32 values can
        // overflow.
        location = ObjectLocation{m_RangeFile, int32_t((int64_t(instanceID) - m_RangeBegin) / 2)};
        return true;
    }
    IDToLocation::const_iterator found = m_IDToLocation.find(instanceID);
    if (found == m_IDToLocation.end())
    {
        location = ObjectLocation{-1, 0};
        return false;
    }
    location = found->second;
    return true;
}

int32_t Remapper::GetOrAssign(const ObjectLocation& location)
{
    if (location.serializedFileIndex == -1)
        return 0;
    if (m_RangeFile != -1 && location.serializedFileIndex == m_RangeFile)
    {
        // Only path IDs inside the range have an ID there; any other path ID of the file gets an
        // ordinary ID past the range, so it is never handed to a later file's object too.
        const int64_t id = int64_t(m_RangeBegin) + 2 * int64_t(location.pathID);
        if (location.pathID >= 0 && id <= int64_t(m_RangeEnd))
            return int32_t(id);
    }
    // A single search both finds a known location and reserves a new one; the 0 is a placeholder
    // until the ID is chosen.
    std::pair<LocationToID::iterator, bool> inserted = m_LocationToID.insert(LocationEntry(location, 0));
    if (inserted.second)
    {
        if (m_HighestID > INT32_MAX - 2)
        {
            // Left in place, the placeholder would make later calls return 0 as if it were an
            // assigned ID.
            m_LocationToID.erase(inserted.first);
            ReportLogMessage("No instance IDs are left for persistent objects", 0, "", __LINE__, LogModeError, 0, 0);
            return 0;
        }
        m_HighestID += 2;
        inserted.first->second = m_HighestID;
        m_IDToLocation.insert(IDEntry(m_HighestID, location));
    }
    return inserted.first->second;
}

void Remapper::Remove(int32_t instanceID)
{
    IDToLocation::iterator found = m_IDToLocation.find(instanceID);
    if (found == m_IDToLocation.end())
        return;
    // The location is read through the entry found, so that entry has to be erased last.
    m_LocationToID.erase(found->second);
    m_IDToLocation.erase(found);
}

void Remapper::RemoveFile(int32_t fileIndex, dynamic_array<int32_t>& removedIDs)
{
    // The two bounds span every path ID of the file, negative ones included, which relies on
    // locations being ordered by file index first.
    LocationToID::iterator begin = m_LocationToID.lower_bound(ObjectLocation{fileIndex, INT_MIN});
    LocationToID::iterator end = m_LocationToID.upper_bound(ObjectLocation{fileIndex, INT_MAX});
    for (LocationToID::iterator i = begin; i != end; ++i)
    {
        if (i->first.serializedFileIndex != fileIndex)
            ReportLogMessage("i->first.serializedFileIndex != serializedFileIndex", 0, "", __LINE__,
                             LogModeError, 0, 0);
        m_IDToLocation.erase(i->second);
        // IDs are appended; what the caller already had in the array stays.
        removedIDs.push_back(i->second);
    }
    m_LocationToID.erase(begin, end);
}

void Remapper::CollectLoaded(int32_t fileIndex, std::set<int32_t>& instanceIDs) const
{
    LocationToID::const_iterator begin = m_LocationToID.lower_bound(ObjectLocation{fileIndex, INT_MIN});
    LocationToID::const_iterator end = m_LocationToID.upper_bound(ObjectLocation{fileIndex, INT_MAX});
    for (LocationToID::const_iterator i = begin; i != end; ++i)
        if (Object::IDToPointer(i->second))
            instanceIDs.insert(i->second);
}
