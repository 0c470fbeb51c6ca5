#include "Runtime/Mono/ScriptingClassQueries.h"

#include <cstring>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingMethod.h"

int32_t GetClassIDForScriptingClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager || !klass)
        return -1;
    MonoClass* engineObject = manager->GetCommonClasses().engineObject;
    MonoClass* monoBehaviour = manager->GetCommonClasses().monoBehaviour;
    int32_t result = -1;
    for (; klass && engineObject && mono_class_is_subclass_of(klass, engineObject, false);
         klass = mono_class_get_parent(klass))
    {
        const char* name = mono_class_get_name(klass);
        // Script assets are MonoBehaviour objects natively.
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(mono_class_get_namespace(klass), "VantuEngine") == 0)
            name = "MonoBehaviour";
        result = Object::StringToClassID(name);
        if (result != -1 && monoBehaviour && mono_class_is_subclass_of(klass, monoBehaviour, false) &&
            !Object::IsDerivedFrom(result, ClassID_MonoBehaviour))
            result = -1;
        if (result != -1)
            return result;
    }
    return result;
}

const char* GetScriptingClassName(MonoClass* klass)
{
    return klass ? mono_class_get_name(klass) : "";
}

const char* GetScriptingClassNamespace(MonoClass* klass)
{
    return klass ? mono_class_get_namespace(klass) : "";
}

const char* GetScriptingClassAssemblyName(MonoClass* klass)
{
    MonoImage* image = klass ? mono_class_get_image(klass) : nullptr;
    return image ? mono_image_get_name(image) : "";
}

MonoClass* GetScriptingClassParent(MonoClass* klass)
{
    return klass ? mono_class_get_parent(klass) : nullptr;
}

bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* base)
{
    return klass && base && mono_class_is_subclass_of(klass, base, true);
}

bool ScriptingClassIsEnum(MonoClass* klass)
{
    return klass && mono_class_is_enum(klass);
}

MonoClass* GetScriptingObjectClass(MonoObject* object)
{
    return object ? mono_object_get_class(object) : nullptr;
}

MonoClass* GetScriptingClassByName(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager && name ? manager->GetEngineClass(name, optional) : nullptr;
}

MonoClass* GetScriptingClassForClassID(int32_t classID)
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager ? manager->ClassIDToScriptingClass(classID) : nullptr;
}

MonoObject* GetSystemTypeObject(MonoClass* klass)
{
    if (!klass)
        return nullptr;
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}

MonoClass* GetScriptingClassFromReflectionType(MonoReflectionType* type)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!type || !manager)
        return nullptr;
    return manager->GetTypeRegistry().GetTypeFromReflectionType(type);
}

MonoClass* GetScriptingTypeClass(MonoType* type)
{
    return type ? mono_class_from_mono_type(type) : nullptr;
}

MonoClass* GetScriptingFieldClass(MonoClassField* field)
{
    return field ? GetScriptingTypeClass(mono_field_get_type(field)) : nullptr;
}

bool IsGenericListClass(MonoClass* klass)
{
    return klass && std::strcmp(mono_class_get_name(klass), "List`1") == 0 &&
           mono_class_get_image(klass) == mono_get_corlib();
}

MonoClassField* GetListItemsField(MonoClass* klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    void* iterator = nullptr;
    mono_class_get_fields(klass, &iterator);
    return mono_class_get_fields(klass, &iterator);
}

bool IsPublicField(MonoClassField* field)
{
    const uint32_t kFieldAccessMask = 0x7;
    const uint32_t kFieldPublic = 0x6;
    return field && (mono_field_get_flags(field) & kFieldAccessMask) == kFieldPublic;
}

namespace
{
bool ListHasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attribute)
{
    if (!attributes)
        return false;
    const bool found = mono_custom_attrs_has_attr(attributes, attribute);
    mono_custom_attrs_free(attributes);
    return found;
}
} // namespace

bool ScriptingClassHasAttribute(MonoClass* klass, MonoClass* attribute)
{
    return klass && attribute && ListHasAttribute(mono_custom_attrs_from_class(klass), attribute);
}

bool ScriptingFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute)
{
    return klass && field && attribute && ListHasAttribute(mono_custom_attrs_from_field(klass, field), attribute);
}

bool ScriptingMethodHasAttribute(ScriptingMethod* method, MonoClass* attribute)
{
    return method && attribute && ListHasAttribute(mono_custom_attrs_from_method(method->monoMethod), attribute);
}

std::string FormatUnsupportedEnumFieldError(MonoClassField* field)
{
    if (!field)
        return std::string();
    char* typeName = mono_type_get_name(mono_field_get_type(field));
    std::string text = FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                    typeName ? typeName : "", mono_field_get_name(field),
                                    GetScriptingClassName(mono_field_get_parent(field)));
    mono_free(typeName);
    return text;
}

const char* GetScriptingMethodName(ScriptingMethod* method)
{
    return method ? mono_method_get_name(method->monoMethod) : "";
}

int32_t GetScriptingMethodParamCount(ScriptingMethod* method)
{
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    return signature ? int32_t(mono_signature_get_param_count(signature)) : 0;
}

bool ScriptingMethodIsInstance(ScriptingMethod* method)
{
    return method && method->isInstance;
}

MonoClass* GetScriptingMethodReturnClass(ScriptingMethod* method)
{
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    MonoType* type = signature ? mono_signature_get_return_type(signature) : nullptr;
    if (!type || mono_type_get_type(type) == MONO_TYPE_VOID)
        return nullptr;
    return mono_class_from_mono_type(type);
}

MonoClass* GetScriptingMethodParamClass(ScriptingMethod* method)
{
    MonoMethodSignature* signature = method ? mono_method_signature(method->monoMethod) : nullptr;
    if (!signature || mono_signature_get_param_count(signature) == 0)
        return nullptr;
    void* iterator = nullptr;
    MonoClass* klass = GetScriptingTypeClass(mono_signature_get_params(signature, &iterator));
    MonoManager* manager = GetMonoManagerIfExists();
    return klass && manager ? manager->GetTypeRegistry().GetTypeForClass(klass) : klass;
}

ScriptingMethod* GetVirtualMethodForObject(ScriptingMethod* method, MonoObject* object)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!method || !object || !manager)
        return nullptr;
    MonoMethod* actual = mono_object_get_virtual_method(object, method->monoMethod);
    return actual ? manager->GetMethodRegistry().GetMethodForRuntimeMethod(actual) : nullptr;
}

void CollectScriptingClassMethods(MonoClass* klass, std::vector<ScriptingMethod*>& methods)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!klass || !manager)
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        if (ScriptingMethod* found = manager->GetMethodRegistry().GetMethodForRuntimeMethod(method))
            methods.push_back(found);
}
