/*
 * Turns file paths into dense indices and back for the persistent manager. The lower-cased path is
 * the lookup key, while the spelling first given is what callers get back.
 */
#include "Runtime/Player/Serialize/PathNamePersistentManager.h"

namespace
{
std::string LowerCaseASCII(const std::string& path)
{
    std::string lowered = path;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}
} // namespace

PathNamePersistentManager::~PathNamePersistentManager() = default;

// Identity rests on the path alone; other members of the reference play no part in the match.
int32_t PathNamePersistentManager::FindOrAddExternal(const ExternalReference& reference, bool create)
{
    return FindOrAddPath(reference.path, create);
}

int32_t PathNamePersistentManager::FindOrAddPath(const std::string& path, bool create)
{
    std::string key = LowerCaseASCII(path);
    std::map<std::string, int32_t>::const_iterator found = m_PathIndex.find(key);
    if (found != m_PathIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the old path count, so AddFileSlot must run once per added path to keep the
    // base class's tables in step.
    const int32_t fileIndex = int32_t(m_Paths.size());
    if (!m_Paths.push_back(path))
        return -1;
    m_PathIndex.emplace(std::move(key), fileIndex);
    AddFileSlot();
    return fileIndex;
}

std::string PathNamePersistentManager::GetPathName(int32_t fileIndex)
{
    // OpenFile takes the empty string as having no file.
    if (fileIndex < 0 || size_t(fileIndex) >= m_Paths.size())
        return std::string();
    return m_Paths[fileIndex];
}

ExternalReference PathNamePersistentManager::GetExternalReference(int32_t fileIndex)
{
    ExternalReference reference;
    reference.path = GetPathName(fileIndex);
    return reference;
}
