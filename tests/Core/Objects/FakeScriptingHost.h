/*
 * Stands in for the scripting side of the engine, so tests can run code that asks about script
 * classes without a managed runtime. Constructing a host makes it the registered interface, and
 * destroying it clears that registration. Tests add classes, link them through the records'
 * fields, and fill the public maps with the class of a component or an engine class ID. The
 * overrides answer from those records and maps. Exceptions raised by the core are collected as
 * text for the test to compare.
 */
#pragma once
// A scripting host for tests: managed classes are plain records (name, namespace, base, the
// attributes that require components or forbid a second instance), script assets are
// MonoScript stand-ins named after their script, and script components take their class when
// the core sets it up.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/Component.h"
#include "Runtime/Core/Objects/ScriptingHostInterface.h"

// Links between records are plain pointers and own nothing; the host that made a record keeps it
// alive. The record's address is also the class's identity.
struct FakeScriptClass
{
    std::string name;
    std::string nameSpace;
    // A null base ends the walks in IsSubclassOf and GetParentTypeDisallowingMultipleInclusion, so
    // the chain must not form a loop.
    FakeScriptClass* base = nullptr;
    std::vector<FakeScriptClass*> required;
    // Names the class to report rather than a yes or no, and derived classes inherit it through
    // their base chain.
    FakeScriptClass* disallowsMultiple = nullptr;
    // The script asset (a MonoScript stand-in), null for classes without one.
    Object* script = nullptr;
    int32_t validity = 0;
    bool editorScript = false;
};

// Only the pointer's type changes, so AsFake gives back the same record and null stays null.
inline ScriptingClassPtr AsClass(FakeScriptClass* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(klass);
}
inline FakeScriptClass* AsFake(ScriptingClassPtr klass)
{
    return reinterpret_cast<FakeScriptClass*>(klass);
}

class FakeScriptingHost : public ScriptingHostInterface
{
  public:
    // The destructor sets the interface to null, not to an earlier host, so the lifetimes of two
    // hosts should not overlap.
    FakeScriptingHost() { SetScriptingHostInterface(this); }
    ~FakeScriptingHost() override { SetScriptingHostInterface(nullptr); }

    FakeScriptClass* AddClass(const std::string& name, FakeScriptClass* base = nullptr,
                              const std::string& nameSpace = "")
    {
        // Records are held by pointer so that their addresses survive growth of the vector; tests
        // and maps keep raw pointers to them.
        m_Classes.push_back(std::make_unique<FakeScriptClass>());
        FakeScriptClass* klass = m_Classes.back().get();
        klass->name = name;
        klass->nameSpace = nameSpace;
        klass->base = base;
        return klass;
    }
    FakeScriptClass* Find(const std::string& name)
    {
        // Compares the name alone, without the namespace. With duplicate names the class added
        // first wins.
        for (const std::unique_ptr<FakeScriptClass>& klass : m_Classes)
            if (klass->name == name)
                return klass.get();
        return nullptr;
    }

    Object* GetScriptForClass(ScriptingClassPtr klass) override
    {
        return klass ? AsFake(klass)->script : nullptr;
    }
    Object* GetScriptForClassName(const char* className) override
    {
        FakeScriptClass* klass = Find(className);
        return klass ? klass->script : nullptr;
    }
    ScriptingClassPtr GetScriptingClass(Object* script) override
    {
        // Searches backwards from script to class; a script that no class was given ends in null.
        for (const std::unique_ptr<FakeScriptClass>& klass : m_Classes)
            if (klass->script == script)
                return AsClass(klass.get());
        return nullptr;
    }
    int32_t GetScriptValidity(Object* script) override { return AsFake(GetScriptingClass(script))->validity; }
    bool IsEditorScript(Object* script) override { return AsFake(GetScriptingClass(script))->editorScript; }
    std::string GetScriptClassName(Object* script) override
    {
        return AsFake(GetScriptingClass(script))->name;
    }

    ScriptingClassPtr GetClassForClassID(int32_t classID) override
    {
        std::map<int32_t, FakeScriptClass*>::iterator found = engineClasses.find(classID);
        return found == engineClasses.end() ? nullptr : AsClass(found->second);
    }
    bool IsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base) override
    {
        // The walk begins at the class itself, so a class counts as a subclass of itself.
        for (FakeScriptClass* walk = AsFake(klass); walk; walk = walk->base)
            if (walk == AsFake(base))
                return true;
        return false;
    }
    std::string GetClassName(ScriptingClassPtr klass) override { return klass ? AsFake(klass)->name : ""; }
    std::string GetClassNamespace(ScriptingClassPtr klass) override
    {
        return klass ? AsFake(klass)->nameSpace : "";
    }
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) override
    {
        // The nearest class in the chain with a value decides, so a derived class can override its
        // base.
        for (FakeScriptClass* walk = AsFake(klass); walk; walk = walk->base)
            if (walk->disallowsMultiple)
                return AsClass(walk->disallowsMultiple);
        return nullptr;
    }
    void GetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& required) override
    {
        // Appends to what the caller already has and reports the class's own requirements; those
        // of its bases are not gathered.
        for (FakeScriptClass* type : AsFake(klass)->required)
            required.push_back(AsClass(type));
    }

    ScriptingClassPtr GetComponentScriptClass(Vantu::Component& component) override
    {
        std::map<int32_t, FakeScriptClass*>::iterator found =
            componentClasses.find(component.GetInstanceID());
        return found == componentClasses.end() ? nullptr : AsClass(found->second);
    }
    void SetScript(Vantu::Component& component, Object* script) override
    {
        // Going through SetClass means that onSetUp runs for this path too.
        SetClass(component, GetScriptingClass(script));
    }
    void SetClass(Vantu::Component& component, ScriptingClassPtr klass) override
    {
        // The class is stored before the callback, so onSetUp can already ask for the component's
        // class.
        componentClasses[component.GetInstanceID()] = AsFake(klass);
        if (onSetUp)
            onSetUp(component);
    }
    void SetScriptOfCopy(Vantu::Component& source, Vantu::Component& copy) override
    {
        // Copies the class entry directly, so onSetUp does not run for the copy.
        componentClasses[copy.GetInstanceID()] = AsFake(GetComponentScriptClass(source));
    }
    bool IsBeingDestroyed(Vantu::Component& component) override
    {
        // Presence of the ID decides; the mapped bool is not read.
        return beingDestroyed.count(component.GetInstanceID()) != 0;
    }
    // Records the text and returns normally, so the calling code carries on after the call.
    void RaiseVantuException(const char* message) override { exceptions.push_back(message); }

    std::map<int32_t, FakeScriptClass*> engineClasses;
    std::map<int32_t, FakeScriptClass*> componentClasses;
    std::map<int32_t, bool> beingDestroyed;
    std::vector<std::string> exceptions;
    // Runs as the script's first callbacks.
    std::function<void(Vantu::Component&)> onSetUp;

  private:
    std::vector<std::unique_ptr<FakeScriptClass>> m_Classes;
};
