/*
 * Answers method lookups from two maps and asks the factory only when they hold no fitting record.
 * GetMethod works by class and name and climbs to base classes, while GetMethodForRuntimeMethod
 * starts from the runtime's method. Both share the per-method map, so a runtime method keeps one
 * record whichever way it was found.
 */
#include "Runtime/Mono/ScriptingMethodRegistry.h"

#include <set>

#include "Runtime/Mono/ScriptingClassQueries.h"

// The name must not be null, because it becomes a std::string key.
ScriptingMethod* ScriptingMethodRegistry::GetMethod(MonoClass* klass, const char* name, int32_t searchFlags)
{
    if (!klass)
        return nullptr;
    MethodsByName& byName = m_ByClassAndName[klass];
    MethodsByName::iterator cached = byName.find(name);
    if (cached != byName.end())
        for (ScriptingMethod* method : cached->second)
        {
            // A recorded miss answers whatever the flags.
            if (!method)
                return nullptr;
            if (MonoMethodMatchesSearchFlags(method->monoMethod, searchFlags))
                return method;
        }

    ScriptingMethod* found = Adopt(m_Factory.GetMethod(klass, name, searchFlags));
    // The recursion also records the answer for the parent, so an inherited method's record
    // appears under both classes.
    if (!found && !(searchFlags & kScriptingMethodDontSearchBaseTypes))
        if (MonoClass* parent = GetScriptingClassParent(klass))
            found = GetMethod(parent, name, searchFlags);

    // The first answer for a name stays unchanged.
    MethodsByName& entries = m_ByClassAndName[klass];
    // Say an instance method is cached and a static one of the same name is asked for: the new
    // answer is returned but not listed, and the next such call asks the factory again.
    if (entries.find(name) == entries.end())
        entries[name].push_back(found);
    return found;
}

ScriptingMethod* ScriptingMethodRegistry::Adopt(ScriptingMethod* produced)
{
    // One record per runtime method: a lookup that the cached record does not satisfy asks the
    // factory again, and its fresh record must neither leak nor duplicate the kept one.
    if (!produced)
        return nullptr;
    std::map<MonoMethod*, ScriptingMethod*>::iterator kept = m_ByRuntimeMethod.find(produced->monoMethod);
    // A null kept as a miss does not count as a record and is overwritten below.
    if (kept != m_ByRuntimeMethod.end() && kept->second)
    {
        m_Factory.Release(produced);
        return kept->second;
    }
    m_ByRuntimeMethod[produced->monoMethod] = produced;
    return produced;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethodByNames(const char* assembly, const char* nameSpace,
                                                           const char* className, const char* methodName,
                                                           int32_t searchFlags)
{
    return GetMethod(m_TypeRegistry.GetType(assembly, nameSpace, className), methodName, searchFlags);
}

ScriptingMethod* ScriptingMethodRegistry::GetMethodForRuntimeMethod(MonoMethod* method)
{
    std::map<MonoMethod*, ScriptingMethod*>::iterator found = m_ByRuntimeMethod.find(method);
    if (found != m_ByRuntimeMethod.end())
        return found->second;
    ScriptingMethod* record = m_Factory.Produce(method);
    m_ByRuntimeMethod[method] = record; // a null record is kept as a miss
    return record;
}

// Appends without clearing the vector, the class's own methods first and then its ancestors'. An
// overriding method and the one it overrides are separate runtime methods, so both can appear.
void ScriptingMethodRegistry::GetAllMethods(MonoClass* klass, std::vector<ScriptingMethod*>& methods,
                                            int32_t searchFlags)
{
    for (; klass; klass = GetScriptingClassParent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            ScriptingMethod* record = GetMethodForRuntimeMethod(method);
            if (record && MonoMethodMatchesSearchFlags(method, searchFlags))
                methods.push_back(record);
        }
        if (searchFlags & kScriptingMethodDontSearchBaseTypes)
            break;
    }
}

void ScriptingMethodRegistry::Clear()
{
    // One record can sit in several name lists and in the per-method map; the set makes sure it is
    // released once. Pointers handed out earlier are invalid afterwards.
    std::set<ScriptingMethod*> records;
    for (auto& byClass : m_ByClassAndName)
        for (auto& byName : byClass.second)
            records.insert(byName.second.begin(), byName.second.end());
    for (auto& entry : m_ByRuntimeMethod)
        records.insert(entry.second);
    for (ScriptingMethod* record : records)
        if (record)
            m_Factory.Release(record);
    m_ByClassAndName.clear();
    m_ByRuntimeMethod.clear();
}
