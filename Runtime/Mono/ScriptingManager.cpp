/*
 * Keeps the known script assets, the script caches and the two-way link between engine class IDs
 * and managed classes, and owns the registries that look up managed types and methods. Scripts are
 * stored as instance IDs and resolved anew during a search, which drops the dead entries it
 * passes. Class lookups read two tables that RebuildClassIDToScriptingClass fills from the type
 * registry. Caches sit in a multimap under a hash, and the class decides which entry of that hash
 * is meant.
 */
#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>

#include "Runtime/Core/Objects/GlobalManagerTable.h"
#include "Runtime/Core/Objects/InstanceIDResolution.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingClassQueries.h"

// Takes over the factory, which the destructor deletes and which must not be null, as it is
// dereferenced here. The provider is only held by reference.
ScriptingManager::ScriptingManager(MemoryLabel label, IScriptingTypeProvider& provider,
                                   IScriptingMethodFactory* factory)
    : GlobalGameManager(label), m_CommonClasses(), m_TypeProvider(provider), m_MethodFactory(factory)
{
    m_TypeRegistry = new ScriptingTypeRegistry(provider);
    // This registry keeps references to the factory and the type registry, so both have to exist
    // first.
    m_MethodRegistry = new ScriptingMethodRegistry(*m_MethodFactory, *m_TypeRegistry);
    // The first manager keeps the slot: a duplicate read from content must not take the
    // loaded assemblies' manager away (its awakening then refuses it).
    if (!GlobalManagerTable::GetSlot(kMonoManagerSlot))
        GlobalManagerTable::SetSlot(kMonoManagerSlot, this);
}

ScriptingManager::~ScriptingManager()
{
    // Caches still used elsewhere outlive the map by their users' references.
    std::multimap<uint32_t, MonoScriptCache*> caches;
    // The member map is empty before the first Release, so a call back into the cache methods
    // finds nothing and cannot disturb the loop.
    caches.swap(m_ScriptCaches);
    for (auto& entry : caches)
        entry.second->Release();
    // The method registry's destructor hands its records back through the factory, so the factory
    // has to be deleted after it.
    delete m_MethodRegistry;
    delete m_TypeRegistry;
    delete m_MethodFactory;
}

// Only the ID is stored: the set does not hold the object, and registering the same script twice
// leaves one entry.
void ScriptingManager::RegisterRuntimeScript(Object* script)
{
    ScriptAssetReference reference;
    reference.instanceID = script ? script->GetInstanceID() : 0;
    m_Scripts.insert(reference);
}

MonoClass* ScriptingManager::ClassIDToScriptingClass(int32_t classID) const
{
    if (classID < 0 || size_t(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[size_t(classID)];
}

int32_t ScriptingManager::ScriptingClassToClassID(MonoClass* klass) const
{
    std::vector<std::pair<MonoClass*, int32_t>>::const_iterator found = std::lower_bound(
        m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
        [](const std::pair<MonoClass*, int32_t>& entry, MonoClass* key) { return entry.first < key; });
    // lower_bound may stop at the next higher handle instead of the one asked for, hence the
    // second test.
    if (found == m_ClassToClassID.end() || found->first != klass)
        return -1;
    return found->second;
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<int32_t> classIDs(kMemMono);
    Object::CollectDerivedClasses(ClassID_Object, classIDs, false);
    int32_t highest = 0;
    for (int32_t classID : classIDs)
        highest = std::max(highest, classID);
    // Indexed by class ID, so gaps stay null: IDs 0, 4 and 9 give ten entries.
    m_ClassIDToClass.assign(size_t(highest) + 1, nullptr);
    m_ClassToClassID.clear();

    MonoClass* objectClass = m_TypeRegistry->GetType(VANTU_ENGINE_DLL, "VantuEngine", "Object");
    for (int32_t classID : classIDs)
    {
        MonoClass* accepted = nullptr;
        // Climbs from the class to its ancestors until one has a managed class. If ID 9 has none
        // but its parent 4 does, entry 9 holds the class of 4.
        for (int32_t current = classID; current >= 0 && !accepted; current = Object::GetSuperClassID(current))
        {
            const char* name = Object::ClassIDToString(current);
            MonoClass* klass =
                name ? m_TypeRegistry->GetType(VANTU_ENGINE_DLL, "VantuEngine", name) : nullptr;
            if (ScriptingClassIsSubclassOf(klass, objectClass))
            {
                accepted = klass;
                // An inherited match stays out of the reverse table: in that example the managed
                // class maps back to 4, not to 9.
                if (current == classID)
                {
                    // Inserting at the lower bound keeps the vector sorted by handle, which the
                    // binary search in ScriptingClassToClassID relies on.
                    std::vector<std::pair<MonoClass*, int32_t>>::iterator at =
                        std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                                         [](const std::pair<MonoClass*, int32_t>& entry, MonoClass* key)
                                         { return entry.first < key; });
                    if (at != m_ClassToClassID.end() && at->first == klass)
                        at->second = classID;
                    else
                        m_ClassToClassID.insert(at, std::make_pair(klass, classID));
                }
            }
            if (current == 0)
                break;
        }
        m_ClassIDToClass[size_t(classID)] = accepted;
    }
}

// Walks the set in ascending instance ID, so among several matches the lowest ID wins. Dead
// entries behind the match stay until a later search reaches them.
template <class Matches> MonoScript* ScriptingManager::FindRuntimeScriptWhere(Matches matches)
{
    for (std::set<ScriptAssetReference>::iterator it = m_Scripts.begin(); it != m_Scripts.end();)
    {
        Object* object = it->instanceID != 0 ? ResolveInstanceID(it->instanceID) : nullptr;
        MonoScript* script =
            object && object->IsDerivedFrom(ClassID_MonoScript) ? static_cast<MonoScript*>(object) : nullptr;
        if (!script)
        {
            // erase returns the following entry; advancing the erased iterator would be undefined.
            it = m_Scripts.erase(it);
            continue;
        }
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindRuntimeScript(const std::string& className)
{
    return FindRuntimeScriptWhere([&](MonoScript& script)
                                  { return script.GetScriptClassName() == className; });
}

MonoScript* ScriptingManager::FindRuntimeScript(const std::string& className, const std::string& nameSpace,
                                                const std::string& assemblyName)
{
    return FindRuntimeScriptWhere(
        [&](MonoScript& script)
        {
            return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace &&
                   script.GetAssemblyName() == assemblyName;
        });
}

MonoScript* ScriptingManager::FindRuntimeScript(MonoClass* klass)
{
    // Without this test, a script that has no managed class would match a null argument.
    if (!klass)
        return nullptr;
    return FindRuntimeScriptWhere([&](MonoScript& script) { return script.GetScriptingClass() == klass; });
}

namespace
{
// Compares the class of the entries that share the hash. A miss gives the end of the whole map,
// not of the range, because the callers test against end().
template <class Map> auto FindCacheEntry(Map& caches, uint32_t keyHash, MonoClass* klass)
{
    auto range = caches.equal_range(keyHash);
    for (auto entry = range.first; entry != range.second; ++entry)
        if (entry->second->klass == klass)
            return entry;
    return caches.end();
}
} // namespace

MonoScriptCache* ScriptingManager::FindScriptCache(uint32_t keyHash, MonoClass* klass) const
{
    auto found = FindCacheEntry(m_ScriptCaches, keyHash, klass);
    return found == m_ScriptCaches.end() ? nullptr : found->second;
}

// Adds no reference: the one that the map later releases must already be counted. When an entry
// exists, the passed cache is neither stored nor released.
void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    if (FindCacheEntry(m_ScriptCaches, cache->keyHash, cache->klass) == m_ScriptCaches.end())
        m_ScriptCaches.emplace(cache->keyHash, cache);
}

void ScriptingManager::ReleaseScriptCache(uint32_t keyHash, MonoClass* klass)
{
    auto found = FindCacheEntry(m_ScriptCaches, keyHash, klass);
    if (found == m_ScriptCaches.end() || found->second->refCount.load() > 1)
        return;
    // The pointer is copied out first, since erase invalidates the iterator.
    MonoScriptCache* cache = found->second;
    m_ScriptCaches.erase(found);
    cache->Release();
}
