#pragma once
// Queries on managed classes that need the engine's class registry.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

// The engine class ID a managed class stands for: its own name or its nearest engine base's;
// script classes give 114 (MonoBehaviour); a class outside VantuEngine.Object gives -1.
int32_t GetClassIDForScriptingClass(MonoClass* klass);
