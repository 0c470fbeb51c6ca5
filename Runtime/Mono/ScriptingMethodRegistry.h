#pragma once
// Managed methods by class, name and search flags, and by runtime method. Every answer is kept
// after the first lookup, misses included, until Clear. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Mono/ScriptingMethodFactory.h"
#include "Runtime/Mono/ScriptingTypeRegistry.h"

class ScriptingMethodRegistry
{
  public:
    ScriptingMethodRegistry(IScriptingMethodFactory& factory, ScriptingTypeRegistry& types)
        : m_Factory(factory), m_TypeRegistry(types)
    {
    }
    ~ScriptingMethodRegistry() { Clear(); }

    ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int32_t searchFlags = 0);
    ScriptingMethod* GetMethodByNames(const char* assembly, const char* nameSpace, const char* className,
                                      const char* methodName, int32_t searchFlags = 0);
    ScriptingMethod* GetMethodForRuntimeMethod(MonoMethod* method);
    void GetAllMethods(MonoClass* klass, std::vector<ScriptingMethod*>& methods, int32_t searchFlags);
    // Releases every record through the factory.
    void Clear();

  private:
    ScriptingMethod* Adopt(ScriptingMethod* produced);

    typedef std::map<std::string, std::vector<ScriptingMethod*>> MethodsByName;
    std::map<MonoClass*, MethodsByName> m_ByClassAndName;
    std::map<MonoMethod*, ScriptingMethod*> m_ByRuntimeMethod;
    IScriptingMethodFactory& m_Factory;
    ScriptingTypeRegistry& m_TypeRegistry;
};
