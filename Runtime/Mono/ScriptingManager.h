#pragma once
// The base of the MonoManager: the script assets the player knows, the registries of managed
// classes and methods, and the tables that tie engine class IDs to managed classes. It lives
// in the MonoManager's global-manager slot. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/GameManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingMethodRegistry.h"

// A script asset in the set of known scripts: a reference by instance ID, stored as the
// script asset's reference type.
struct ScriptAssetReference
{
    int32_t instanceID = 0;

    bool operator<(const ScriptAssetReference& other) const { return instanceID < other.instanceID; }
    static const char* GetTypeString() { return "PPtr<MonoScript>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t newInstanceID = 0;
        if (TransferInstanceIDReference(instanceID, newInstanceID, transfer))
            instanceID = newInstanceID;
    }
};

class MonoScript;
struct MonoScriptCache;

class ScriptingManager : public GlobalGameManager
{
  public:
    ScriptingManager(MemoryLabel label, IScriptingTypeProvider& provider, IScriptingMethodFactory* factory);
    ~ScriptingManager() override;

    // Script assets made at run time join the known scripts; a null script adds 0.
    void RegisterRuntimeScript(Object* script);
    const std::set<ScriptAssetReference>& GetScripts() const { return m_Scripts; }
    // The first live script asset with that class name; with that class name, namespace and
    // assembly name; or of that managed class. Entries that no longer resolve leave the set.
    MonoScript* FindRuntimeScript(const std::string& className);
    MonoScript* FindRuntimeScript(const std::string& className, const std::string& nameSpace,
                                  const std::string& assemblyName);
    MonoScript* FindRuntimeScript(MonoClass* klass);

    // The script caches by their 32-bit key hash (null class: the one cache of classes not
    // found). The map holds one reference of each cache it stores.
    // Recorded difference: a key finds only a cache of the class asked for, and one key may
    // hold caches of several classes. Found by the hash alone, two classes whose keys hash
    // alike would share one cache, and the second class's behaviours would run the first
    // class's methods on their instances (a wrong result).
    MonoScriptCache* FindScriptCache(uint32_t keyHash, MonoClass* klass) const;
    // An existing entry of the cache's key and class stays.
    void RegisterScriptCache(MonoScriptCache* cache);
    // When only the map's reference is left, the entry goes and that reference is released.
    void ReleaseScriptCache(uint32_t keyHash, MonoClass* klass);

    // Below the class-ID table's length: the managed class of that engine class, or null.
    MonoClass* ClassIDToScriptingClass(int32_t classID) const;
    int32_t GetClassIDTableSize() const { return int32_t(m_ClassIDToClass.size()); }
    // Only classes named exactly like an engine class have an ID; -1 otherwise.
    int32_t ScriptingClassToClassID(MonoClass* klass) const;
    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken() const { return false; }

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    ScriptingTypeRegistry& GetTypeRegistry() { return *m_TypeRegistry; }
    ScriptingMethodRegistry& GetMethodRegistry() { return *m_MethodRegistry; }

  protected:
    template <class Matches> MonoScript* FindRuntimeScriptWhere(Matches matches);

    std::set<ScriptAssetReference> m_Scripts;
    CommonScriptingClasses m_CommonClasses;
    std::vector<MonoClass*> m_ClassIDToClass;
    std::multimap<uint32_t, MonoScriptCache*> m_ScriptCaches;
    // Sorted by the class handle's address.
    std::vector<std::pair<MonoClass*, int32_t>> m_ClassToClassID;
    ScriptingMethodRegistry* m_MethodRegistry;
    ScriptingTypeRegistry* m_TypeRegistry;
    IScriptingTypeProvider& m_TypeProvider;
    IScriptingMethodFactory* m_MethodFactory;
};
