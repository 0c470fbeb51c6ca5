/*
 * Keeps two maps in step, one from pair to instance ID and one from instance ID to pair, so that a
 * reference turned into an ID turns back into the same pair; loading goes through the loader that
 * was set.
 */
#include "Tools/ContentTool/ReferenceTable.h"

FileReference ReferenceTable::InstanceIDToFileReference(int32_t instanceID)
{
    const auto found = m_References.find(instanceID);
    return found != m_References.end() ? found->second : FileReference();
}

int32_t ReferenceTable::FileReferenceToInstanceID(int32_t fileID, int32_t pathID)
{
    // The null reference stays 0 and takes no entry.
    if (fileID == 0 && pathID == 0)
        return 0;
    const uint64_t key = Key(fileID, pathID);
    const auto found = m_IDs.find(key);
    if (found != m_IDs.end())
        return found->second;
    // Positive even IDs, as objects of files have.
    m_LastID += 2;
    m_IDs[key] = m_LastID;
    m_References[m_LastID] = FileReference{fileID, pathID};
    return m_LastID;
}

void ReferenceTable::Bind(int32_t fileID, int32_t pathID, int32_t instanceID)
{
    const uint64_t key = Key(fileID, pathID);
    const auto previous = m_IDs.find(key);
    // The ID the pair had before stops turning back into it.
    if (previous != m_IDs.end())
        m_References.erase(previous->second);
    m_IDs[key] = instanceID;
    m_References[instanceID] = FileReference{fileID, pathID};
}

Object* ReferenceTable::LoadObject(int32_t instanceID)
{
    const auto found = m_References.find(instanceID);
    if (!m_Loader || found == m_References.end())
        return nullptr;
    return m_Loader(instanceID, found->second);
}
