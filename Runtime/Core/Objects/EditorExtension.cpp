#include "Runtime/Core/Objects/EditorExtension.h"

void RegisterClass_Object()
{
    RegisterClassCallbacks(ClassID_Object, &RegisterObjectClass<Object>, nullptr, nullptr, nullptr);
}

void RegisterClass_EditorExtension()
{
    RegisterClassCallbacks(ClassID_EditorExtension, &RegisterObjectClass<EditorExtension>, nullptr, nullptr,
                           nullptr);
}
