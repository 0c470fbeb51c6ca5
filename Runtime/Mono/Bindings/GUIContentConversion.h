#pragma once
// Managed GUIContent objects (text, image, tooltip) as the native content the immediate-mode
// GUI draws: this layer defines GUIContent::FromScripting and GUIContent::FromScriptingTemp,
// which read the managed object's fields.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoTypes.h"

UTF16String UTF16FromScripting(MonoString* text);
