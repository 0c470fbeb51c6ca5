#pragma once
// The script-component side of the scripting host for tests of the host's services: script
// components (class 114 stand-ins) get real managed instances of fixture classes, and their
// "methods" are names the test gives them. Calls are recorded; a test may act inside one.
// Everything else stays with the host that was installed before.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrappers.h"

class FakeScriptComponentHost : public ScriptingHostInterface
{
  public:
    struct Call
    {
        int32_t componentID;
        std::string method;
        MonoObject* argument;
    };

    FakeScriptComponentHost() : m_Previous(&GetScriptingHostInterface()) { SetScriptingHostInterface(this); }
    ~FakeScriptComponentHost() override { SetScriptingHostInterface(m_Previous); }

    // Gives the component a managed instance of the class (no constructor run).
    MonoObject* Bind(Vantu::Component& component, MonoClass* klass, std::set<std::string> methods = {})
    {
        MonoObject* instance = NewScriptingObject(klass);
        AttachScriptingWrapper(instance, &component);
        m_Methods[component.GetInstanceID()] = std::move(methods);
        return instance;
    }

    ScriptingClassPtr GetComponentScriptClass(Vantu::Component& component) override
    {
        ScriptingObjectPtr instance = component.GetCachedScriptingObject();
        return instance ? ToScriptingClass(mono_object_get_class(ToMonoObject(instance))) : nullptr;
    }
    void SetScriptingClass(Vantu::Component& component, ScriptingClassPtr klass,
                           ScriptingObjectPtr existing) override
    {
        setClassCalls.push_back(existing);
        if (existing)
            AttachScriptingWrapper(ToMonoObject(existing), &component);
        else
            Bind(component, ToMonoClass(klass));
    }
    ScriptingMethodPtr FindScriptMethod(Vantu::Component& component, const char* name) override
    {
        const std::set<std::string>& methods = m_Methods[component.GetInstanceID()];
        if (!methods.count(name))
            return nullptr;
        // Any non-null handle will do: the call that follows is recorded under this name.
        m_LastName = name;
        return reinterpret_cast<ScriptingMethodPtr>(&m_Methods);
    }
    ScriptingObjectPtr CallMethodOrStartCoroutine(Vantu::Component& component, ScriptingMethodPtr method,
                                                  ScriptingObjectPtr argument) override
    {
        calls.push_back({component.GetInstanceID(), m_LastName, ToMonoObject(argument)});
        if (onCall)
            onCall(component);
        return nullptr;
    }
    std::string GetScriptFullClassName(Vantu::Component& component) override
    {
        ScriptingClassPtr klass = GetComponentScriptClass(component);
        if (!klass)
            return "";
        const std::string nameSpace = mono_class_get_namespace(ToMonoClass(klass));
        const std::string name = mono_class_get_name(ToMonoClass(klass));
        return nameSpace.empty() ? name : nameSpace + "." + name;
    }
    int32_t GetScriptKind(Vantu::Component& component) override
    {
        std::map<int32_t, int32_t>::iterator found = kinds.find(component.GetInstanceID());
        return found == kinds.end() ? 0 : found->second;
    }
    Object* GetScriptForClassName(const char* className) override
    {
        std::map<std::string, Object*>::iterator found = scripts.find(className);
        return found == scripts.end() ? nullptr : found->second;
    }
    ScriptingClassPtr GetScriptingClass(Object* script) override
    {
        std::map<Object*, MonoClass*>::iterator found = scriptClasses.find(script);
        return found == scriptClasses.end() ? nullptr : ToScriptingClass(found->second);
    }

    std::vector<Call> calls;
    std::vector<ScriptingObjectPtr> setClassCalls;
    std::function<void(Vantu::Component&)> onCall;
    std::map<int32_t, int32_t> kinds;
    // Script assets by class name, and their classes.
    std::map<std::string, Object*> scripts;
    std::map<Object*, MonoClass*> scriptClasses;

  private:
    ScriptingHostInterface* m_Previous;
    std::map<int32_t, std::set<std::string>> m_Methods;
    std::string m_LastName;
};
