/*
 * Answers class lookups from two maps and a fixed table, asking the provider or the Mono runtime
 * when nothing is stored yet. The name map also keeps null results, so a name that failed once
 * stays null until Clear. A successful name lookup also fills the class map that GetTypeForClass
 * and GetTypeFromReflectionType read.
 */
#include "Runtime/Mono/ScriptingTypeRegistry.h"

MonoClass* ScriptingTypeRegistry::GetType(const char* assembly, const char* nameSpace, const char* name)
{
    std::string qualified = nameSpace && *nameSpace ? std::string(nameSpace) + "." + name : std::string(name);
    NameKey key(assembly ? assembly : "", qualified);
    std::map<NameKey, MonoClass*>::iterator found = m_ByName.find(key);
    if (found != m_ByName.end())
        return found->second;
    // The provider gets the caller's own pointers, so a null assembly arrives as null although the
    // key holds an empty string.
    MonoClass* klass = m_Provider.FindClassForTypeRegistry(assembly, nameSpace, name);
    MonoClass* type = klass ? m_Provider.ClassToType(klass) : nullptr;
    m_ByName[key] = type;
    if (klass)
        m_ByClass.insert(std::make_pair(klass, type));
    return type;
}

MonoClass* ScriptingTypeRegistry::GetTypeForClass(MonoClass* klass)
{
    std::map<MonoClass*, MonoClass*>::iterator found = m_ByClass.find(klass);
    if (found != m_ByClass.end())
        return found->second;
    MonoClass* type = m_Provider.ClassToType(klass);
    m_ByClass[klass] = type;
    return type;
}

MonoClass* ScriptingTypeRegistry::GetTypeFromReflectionType(MonoReflectionType* type)
{
    if (!type)
        return nullptr;
    return GetTypeForClass(mono_class_from_mono_type(mono_reflection_type_get_type(type)));
}

bool ScriptingTypeRegistry::IsSameOrSubclass(MonoClass* klass, MonoClass* parent)
{
    if (klass == parent)
        return true;
    // Different shifts keep (A, B) and (B, A) from always sharing a slot. The slot stores the full
    // pair, so a collision costs another runtime call, not a wrong answer.
    const uintptr_t key =
        (reinterpret_cast<uintptr_t>(klass) >> 4) ^ (reinterpret_cast<uintptr_t>(parent) >> 3);
    SubclassAnswer& slot = m_SubclassAnswers[key % kSubclassAnswerSlots];
    if (slot.klass != klass || slot.parent != parent)
    {
        slot.klass = klass;
        slot.parent = parent;
        slot.answer = mono_class_is_subclass_of(klass, parent, true);
    }
    return slot.answer;
}

void ScriptingTypeRegistry::Clear()
{
    // Classes of an unloaded domain give their addresses to new ones.
    for (SubclassAnswer& slot : m_SubclassAnswers)
        slot = SubclassAnswer();
    m_ByName.clear();
    m_ByClass.clear();
}
