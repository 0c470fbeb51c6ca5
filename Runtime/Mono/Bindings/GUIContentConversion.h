#pragma once
// Managed GUIContent objects (text, image, tooltip) as the native content the immediate-mode
// GUI draws: converted into one process-wide record that the next conversion overwrites.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoTypes.h"

// A null content is reported ("GUIContent is null. Use GUIContent.none.") and gives empty
// content. Main thread; valid until the next call.
GUIContent& GUIContentFromScriptingTemp(MonoObject* content);
void GUIContentFromScripting(MonoObject* content, GUIContent& out);
UTF16String UTF16FromScripting(MonoString* text);
