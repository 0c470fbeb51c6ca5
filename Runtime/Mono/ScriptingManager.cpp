#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>

#include "Runtime/Core/Objects/GlobalManagerTable.h"

ScriptingManager::ScriptingManager(MemoryLabel label, IScriptingTypeProvider& provider,
                                   IScriptingMethodFactory* factory)
    : GlobalGameManager(label), m_CommonClasses(), m_TypeProvider(provider), m_MethodFactory(factory)
{
    m_TypeRegistry = new ScriptingTypeRegistry(provider);
    m_MethodRegistry = new ScriptingMethodRegistry(*m_MethodFactory, *m_TypeRegistry);
    GlobalManagerTable::SetSlot(kMonoManagerSlot, this);
}

ScriptingManager::~ScriptingManager()
{
    delete m_MethodRegistry;
    delete m_TypeRegistry;
    delete m_MethodFactory;
}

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
    m_ClassIDToClass.assign(size_t(highest) + 1, nullptr);
    m_ClassToClassID.clear();

    MonoClass* objectClass = m_TypeRegistry->GetType(VANTU_ENGINE_DLL, "VantuEngine", "Object");
    for (int32_t classID : classIDs)
    {
        MonoClass* accepted = nullptr;
        for (int32_t current = classID; current >= 0 && !accepted; current = Object::GetSuperClassID(current))
        {
            const char* name = Object::ClassIDToString(current);
            MonoClass* klass =
                name ? m_TypeRegistry->GetType(VANTU_ENGINE_DLL, "VantuEngine", name) : nullptr;
            if (klass && objectClass && mono_class_is_subclass_of(klass, objectClass, false))
            {
                accepted = klass;
                if (current == classID)
                {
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
