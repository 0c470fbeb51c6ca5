/*
 * Answers the core's questions about scripts and script components by casting the generic object
 * to MonoScript or MonoBehaviour and reading from it. A failed cast or an absent script manager
 * leads to a neutral answer, such as null, zero or an empty text, or to no action. Class pointers
 * are converted between the core's scripting types and Mono's at this boundary. The execution
 * order takes another path: the core asks a static object that has to be installed first.
 */
#include "Runtime/Mono/ScriptComponentHost.h"

#include "Runtime/Core/Objects/ScriptAssetInterface.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Player/Loading/Coroutine.h"

namespace
{
MonoScript* AsScript(Object* object)
{
    // A null object casts to null, so callers pass their argument on without a test of their own.
    return dynamic_cast<MonoScript*>(object);
}

MonoBehaviour* AsBehaviour(Object& object)
{
    return dynamic_cast<MonoBehaviour*>(&object);
}

MonoReflectionType* TypeObjectOf(MonoClass* klass)
{
    return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
}

MonoClass* ClassOfTypeObject(MonoObject* type)
{
    return type ? mono_class_from_mono_type(
                      mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(type)))
                : nullptr;
}

// A static attribute helper taking the class's System.Type; exceptions are logged.
MonoObject* CallAttributeHelper(ScriptingMethod* method, MonoClass* klass)
{
    // Covers a helper that the manager holds as null as well as a null class; nothing is invoked
    // then.
    if (!method || !klass)
        return nullptr;
    void* arguments[1] = {TypeObjectOf(klass)};
    return InvokeScriptingMethodLogged(method->monoMethod, arguments);
}

const CommonScriptingClasses* CommonClasses()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? &manager->GetCommonClasses() : nullptr;
}

class MonoScriptAssetHost : public ScriptAssetInterface
{
  public:
    int32_t GetScriptExecutionOrder(Object& scriptComponent) override
    {
        MonoBehaviour* behaviour = AsBehaviour(scriptComponent);
        MonoScript* script = behaviour ? behaviour->GetScript() : nullptr;
        // A component that is no script behaviour, or has no script, sorts like a script whose
        // order is 0.
        return script ? script->GetExecutionOrder() : 0;
    }
};

MonoScriptAssetHost g_ScriptAssetHost;
} // namespace

Object* GetScriptForClassHost(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? manager->FindRuntimeScript(ToMonoClass(klass)) : nullptr;
}

Object* GetScriptForClassNameHost(const char* className)
{
    MonoManager* manager = GetMonoManagerIfExists();
    // The name is tested before the std::string is built, because constructing one from a null
    // pointer is undefined.
    return manager && className ? manager->FindRuntimeScript(std::string(className)) : nullptr;
}

ScriptingClassPtr GetScriptingClassHost(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset ? ToScriptingClass(asset->GetScriptingClass()) : nullptr;
}

int32_t GetScriptValidityHost(Object* script)
{
    MonoScript* asset = AsScript(script);
    if (!asset)
        return -1;
    const int32_t kind = asset->GetScriptKind();
    if (kind == kScriptKindBehaviour)
        return 0;
    // No class is loaded for either kind, so they share the answer given for an object that is not
    // a script.
    if (kind == kScriptKindMissing || kind == kScriptKindNotInitialized)
        return -1;
    // Asset scripts have a class, but not one that can be added as a component, so they are
    // reported as not derived from a behaviour.
    if (IsAssetScriptKind(kind))
        return kScriptKindNotDerived;
    // The remaining kinds go out unchanged, so the values for abstract, interface and generic
    // classes must stay equal to the codes listed in the header.
    return kind;
}

bool IsEditorScriptHost(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset && asset->IsEditorScript();
}

std::string GetScriptClassNameHost(Object* script)
{
    MonoScript* asset = AsScript(script);
    return asset ? asset->GetScriptClassName() : std::string();
}

bool FindScriptPropertiesHashHost(const std::string& className, const std::string& nameSpace,
                                  const std::string& assemblyName, uint32_t& propertiesHash)
{
    MonoManager* manager = GetMonoManagerIfExists();
    MonoScript* script = manager ? manager->FindRuntimeScript(className, nameSpace, assemblyName) : nullptr;
    if (!script)
        return false;
    // Written on success only; when the answer is false the caller's variable keeps its old value.
    propertiesHash = script->GetPropertiesHash();
    return true;
}

ScriptingClassPtr GetParentTypeDisallowingMultipleInclusionHost(ScriptingClassPtr klass)
{
    const CommonScriptingClasses* common = CommonClasses();
    if (!common)
        return nullptr;
    MonoObject* type = CallAttributeHelper(
        common->attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, ToMonoClass(klass));
    return ToScriptingClass(ClassOfTypeObject(type));
}

void GetRequiredComponentsHost(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& required)
{
    MonoArray* types = GetRequiredComponentTypes(ToMonoClass(klass));
    // A null array counts as empty and null elements are skipped. Results are appended, so
    // whatever the caller's list already holds stays in front.
    const uintptr_t count = types ? mono_array_length(types) : 0;
    for (uintptr_t i = 0; i < count; ++i)
        if (MonoClass* type = ClassOfTypeObject(mono_array_get(types, MonoObject*, i)))
            required.push_back(ToScriptingClass(type));
}

ScriptingClassPtr GetComponentScriptClassHost(Vantu::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    // The class is reported only while a managed instance exists; a behaviour without one answers
    // null even if its script is known.
    return behaviour && behaviour->GetInstance() ? ToScriptingClass(behaviour->GetScriptingClass()) : nullptr;
}

void SetScriptHost(Vantu::Component& component, Object* script)
{
    // The behaviour is given an instance ID and not a pointer; 0 stands for no script.
    if (MonoBehaviour* behaviour = AsBehaviour(component))
        behaviour->SetScript(script ? script->GetInstanceID() : 0);
}

void SetClassHost(Vantu::Component& component, ScriptingClassPtr klass)
{
    if (MonoBehaviour* behaviour = AsBehaviour(component))
        behaviour->SetScriptingClass(ToMonoClass(klass));
}

bool IsBeingDestroyedHost(Vantu::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    return behaviour && behaviour->IsDestroying();
}

void SetScriptOfCopyHost(Vantu::Component& source, Vantu::Component& copy)
{
    MonoBehaviour* from = AsBehaviour(source);
    MonoBehaviour* to = AsBehaviour(copy);
    // Both sides have to be script behaviours, otherwise the copy is left as it is.
    if (from && to)
        to->CopyScriptFrom(*from);
}

// Gathers the managed objects held through this component: its instance, then the enumerator of
// each coroutine in its list. Coroutines without an enumerator add nothing, so an instance with
// three coroutines, one of them lacking an enumerator, gives three roots.
void GetManagedRootsHost(Vantu::Component& component, dynamic_array<ScriptingObject*>& roots)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    if (!behaviour)
        return;
    if (MonoObject* instance = behaviour->GetInstance())
        roots.push_back(ToScriptingObject(instance));
    const List<Coroutine>& coroutines = behaviour->GetCoroutines();
    for (ListNode<Coroutine>* node = coroutines.First(); node != coroutines.End(); node = node->GetNext())
        if (ScriptingObject* enumerator = node->GetOwner()->m_CoroutineEnumerator)
            roots.push_back(enumerator);
}

int32_t GetScriptInstanceIDHost(Vantu::Component& component)
{
    MonoBehaviour* behaviour = AsBehaviour(component);
    return behaviour ? behaviour->GetScriptInstanceID() : 0;
}

void WillUnloadScriptComponentHost(Vantu::Component& component)
{
    if (MonoBehaviour* behaviour = AsBehaviour(component))
        behaviour->WillUnloadScriptAsset();
}

void InstallScriptAssetHost()
{
    // The object has static storage, so no ownership passes to the core and uninstalling only has
    // to replace the pointer with null.
    SetScriptAssetInterface(&g_ScriptAssetHost);
}

void UninstallScriptAssetHost()
{
    SetScriptAssetInterface(nullptr);
}
