#include "Runtime/Mono/ScriptingClassQueries.h"

#include <cstring>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/MonoManager.h"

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
