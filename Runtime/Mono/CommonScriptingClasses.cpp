#include "Runtime/Mono/CommonScriptingClasses.h"

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
MonoClass* RequiredClass(MonoManager& manager, const char* assembly, const char* nameSpace, const char* name)
{
    MonoClass* klass = manager.GetTypeRegistry().GetType(assembly, nameSpace, name);
    if (!klass)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", assembly, nameSpace, name).c_str());
    return klass;
}

ScriptingMethod* RequiredMethod(MonoManager& manager, const char* assembly, const char* nameSpace,
                                const char* className, const char* method)
{
    ScriptingMethod* found =
        manager.GetMethodRegistry().GetMethodByNames(assembly, nameSpace, className, method);
    if (!found)
        ErrorString(
            FormatString("Unable to find method %s in [%s]%s.%s", method, assembly, nameSpace, className)
                .c_str());
    return found;
}
} // namespace

void FillCommonScriptingClasses(MonoManager& manager, CommonScriptingClasses& classes)
{
    classes = CommonScriptingClasses();
#define FILL_CLASS(member, assembly, nameSpace, name)                                                        \
    classes.member = RequiredClass(manager, assembly, nameSpace, name);
#define FILL_OPTIONAL_CLASS(member, assembly, nameSpace, name)                                               \
    classes.member = manager.GetTypeRegistry().GetType(assembly, nameSpace, name);
#define FILL_METHOD(member, assembly, nameSpace, className, method)                                          \
    classes.member = RequiredMethod(manager, assembly, nameSpace, className, method);
#define FILL_OPTIONAL_METHOD(member, assembly, nameSpace, className, method)                                 \
    classes.member = manager.GetMethodRegistry().GetMethodByNames(assembly, nameSpace, className, method);
#define FILL_ENGINE_CLASS(member, name) classes.member = manager.GetEngineClass(name);
#define FILL_GAMECENTRE_CLASS(member, name)                                                                  \
    classes.member = manager.FindClass(name, "VantuEngine.SocialPlatforms.GameCenter");
#define FILL_RUNTIME_CLASS(member)
#define FILL_UNUSED(member)
    VANTU_COMMON_SCRIPTING_CLASSES(FILL_CLASS, FILL_OPTIONAL_CLASS, FILL_METHOD, FILL_OPTIONAL_METHOD,
                                   FILL_ENGINE_CLASS, FILL_GAMECENTRE_CLASS, FILL_RUNTIME_CLASS, FILL_UNUSED)
    classes.enumClass = mono_get_enum_class();
    classes.floatSingleArray = classes.floatSingle ? mono_array_class_get(classes.floatSingle, 1) : nullptr;
}
