// Internal calls of VantuEngine.Resources: objects of the resources folder by path, every
// loaded object of a type, and the unloading of assets that nothing references.
#include <string>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Mono/Bindings/AsyncOperationWrapper.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Loading/PreloadLevelOperation.h"
#include "Runtime/Player/Loading/ResourceManager.h"

namespace
{
VANTU_BINDING MonoArray* Resources_CUSTOM_FindObjectsOfTypeAll(MonoReflectionType* type)
{
    ThrowIfNotMainThread("FindObjectsOfTypeAll");
    return FindAllObjectsOfType(type, kFindObjectsAll);
}

// The first entry's object that is of the class, or for a game object its first component of
// the type; null when none.
MonoObject* LoadResource(const std::string& path, MonoReflectionType* type, MonoClass* klass)
{
    ResourceManager* resources = GetResourceManager();
    if (!resources)
        return nullptr;
    const ResourceManager::Range range = resources->GetPathRange(path);
    for (ResourceManager::Container::const_iterator entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second;
        if (!object)
            continue;
        resources->LoadDependentAssets(object->GetInstanceID());
        MonoObject* wrapper = GetScriptingWrapper(object);
        if (wrapper && mono_class_is_assignable_from(klass, mono_object_get_class(wrapper)))
            return wrapper;
        if (object->IsDerivedFrom(ClassID_GameObject))
            if (MonoObject* component =
                    GetComponentOfScriptingType(static_cast<Vantu::GameObject&>(*object), type))
                return component;
    }
    return nullptr;
}

VANTU_BINDING MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoReflectionType* systemTypeInstance)
{
    ThrowIfNotMainThread("Load");
    if (!systemTypeInstance)
        RaiseNullReferenceException("(null)");
    MonoManager* manager = GetMonoManager();
    MonoClass* klass =
        manager ? manager->GetTypeRegistry().GetTypeFromReflectionType(systemTypeInstance) : nullptr;
    // Only without a scripting host is there no class; nothing can then match.
    if (!klass)
        return nullptr;
    MonoObject* result = nullptr;
    {
        std::string lowered = ScriptingStringToUTF8(path);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        result = LoadResource(lowered, systemTypeInstance, klass);
    }
    return result;
}

VANTU_BINDING MonoObject* Resources_CUSTOM_UnloadUnusedAssets()
{
    ThrowIfNotMainThread("UnloadUnusedAssets");
    return WrapAsyncOperation(CreateUnloadUnusedAssetsOperation());
}
} // namespace

VANTU_INTERNAL_CALL(VantuEngine_Resources_FindObjectsOfTypeAll, "VantuEngine.Resources::FindObjectsOfTypeAll",
                    Resources_CUSTOM_FindObjectsOfTypeAll)
VANTU_INTERNAL_CALL(VantuEngine_Resources_Load, "VantuEngine.Resources::Load", Resources_CUSTOM_Load)
VANTU_INTERNAL_CALL(VantuEngine_Resources_UnloadUnusedAssets, "VantuEngine.Resources::UnloadUnusedAssets",
                    Resources_CUSTOM_UnloadUnusedAssets)
