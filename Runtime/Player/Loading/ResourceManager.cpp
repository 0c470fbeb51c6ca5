/*
 * Keeps resource entries by lower-case path and a list of what each asset needs loaded with it. A
 * path lookup lower-cases its argument first, so it matches only keys stored in lower case. The
 * dependency list is sorted again after an addition, because the search behind LoadDependentAssets
 * is a binary one.
 */
#include "Runtime/Player/Loading/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
// Changes only A to Z, whatever the locale: "UI/Icon" becomes "ui/icon", and the bytes of
// non-ASCII characters pass through.
std::string ToLowerASCII(const std::string& text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

bool ObjectIDBefore(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
} // namespace

ResourceManager::Range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLowerASCII(path));
}

void ResourceManager::AddDependency(const ResourceManager_Dependency& dependency)
{
    m_DependentAssets.push_back(dependency);
    SortDependentAssets();
}

void ResourceManager::SortDependentAssets()
{
    // Stable, so entries with the same object ID keep their order and the search finds the
    // earliest of them.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &ObjectIDBefore);
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    ResourceManager_Dependency key;
    key.m_Object = PPtr<Object>(instanceID);
    std::vector<ResourceManager_Dependency>::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, &ObjectIDBefore);
    // lower_bound may stop at a larger ID: with 4 and 9 in the list, a search for 7 lands on 9,
    // hence the comparison.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

// If 1 lists 2 and 3, and 2 lists 4, the order is 2, 4, 3. The stack holds pointers into
// m_DependentAssets, so that list must not change during the walk.
void ResourceManager::LoadDependentAssets(int32_t instanceID) const
{
    std::set<int32_t> visited;
    // Depth first with an explicit stack, so that a long chain cannot exhaust the thread's
    // stack; the order of loads is that of the recursive walk.
    std::vector<std::pair<const ResourceManager_Dependency*, size_t>> stack;
    auto enter = [&](int32_t id)
    {
        if (visited.count(id))
            return;
        const ResourceManager_Dependency* dependency = FindDependency(id);
        if (!dependency)
            return;
        visited.insert(id);
        stack.emplace_back(dependency, 0);
    };
    enter(instanceID);
    while (!stack.empty())
    {
        std::pair<const ResourceManager_Dependency*, size_t>& top = stack.back();
        if (top.second == top.first->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        // The position advances before enter() runs, because enter() may grow the stack and leave
        // top dangling.
        const int32_t id = top.first->m_Dependencies[top.second++].GetInstanceID();
        // One that cannot be loaded is skipped; its own dependencies are still visited.
        ResolveInstanceID(id);
        enter(id);
    }
}

ResourceManager* GetResourceManager()
{
    return static_cast<ResourceManager*>(GlobalManagerTable::GetSlot(kResourceManagerSlot));
}

void RegisterResourceManagerClass()
{
    RegisterObjectClass<ResourceManager>();
    RegisterObjectTransfers<ResourceManager>();
}

void RegisterClass_ResourceManager()
{
    RegisterClassCallbacks(ClassID_ResourceManager, &RegisterResourceManagerClass, nullptr, nullptr, nullptr);
}
