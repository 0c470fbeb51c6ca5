#pragma once
// Managed classes by assembly name, namespace and class name, and by runtime class. Every answer
// is kept after the first lookup, misses included. Main thread only.
#include <map>
#include <string>
#include <utility>

#include "Runtime/Mono/MonoTypes.h"

// Finds classes for the registry; the MonoManager is the one provider.
class IScriptingTypeProvider
{
  public:
    virtual ~IScriptingTypeProvider() = default;
    virtual MonoClass* FindClassForTypeRegistry(const char* assembly, const char* nameSpace,
                                                const char* name) = 0;
    // The registry's type of a class: the class itself.
    virtual MonoClass* ClassToType(MonoClass* klass) { return klass; }
    virtual void ReleaseType(MonoClass* type) {}
};

class ScriptingTypeRegistry
{
  public:
    explicit ScriptingTypeRegistry(IScriptingTypeProvider& provider) : m_Provider(provider) {}

    MonoClass* GetType(const char* assembly, const char* nameSpace, const char* name);
    MonoClass* GetTypeForClass(MonoClass* klass);
    // Null gives null.
    MonoClass* GetTypeFromReflectionType(MonoReflectionType* type);
    // Whether klass is parent or derives from it, interfaces included. The answers are kept in a
    // small fixed table (a newer pair may take an older one's slot), so that component queries
    // repeated every frame stop asking the runtime.
    bool IsSameOrSubclass(MonoClass* klass, MonoClass* parent);
    void Clear();

  private:
    struct SubclassAnswer
    {
        MonoClass* klass = nullptr;
        MonoClass* parent = nullptr;
        bool answer = false;
    };
    static constexpr size_t kSubclassAnswerSlots = 64;

    SubclassAnswer m_SubclassAnswers[kSubclassAnswerSlots];
    typedef std::pair<std::string, std::string> NameKey; // assembly, qualified name
    std::map<NameKey, MonoClass*> m_ByName;
    std::map<MonoClass*, MonoClass*> m_ByClass;
    IScriptingTypeProvider& m_Provider;
};
