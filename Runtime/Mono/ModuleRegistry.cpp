#include "Runtime/Mono/ModuleRegistry.h"

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/ScriptBindingRegistration.h"

namespace
{
ModuleEntry g_Entries[ModuleRegistry::kCapacity];
int g_Count = 0;
ModuleRegistrationFunction g_Builtin = nullptr;
} // namespace

void ModuleRegistry::Register(const ModuleEntry& entry)
{
    if (g_Count >= kCapacity)
    {
        ErrorString("The module table is full: the module is not registered");
        return;
    }
    g_Entries[g_Count++] = entry;
}

void ModuleRegistry::RegisterModuleInternalCalls()
{
    if (g_Count == 0 && g_Builtin)
        g_Builtin();
    for (int i = 0; i < g_Count; ++i)
        if (g_Entries[i].registerInternalCalls)
            g_Entries[i].registerInternalCalls();
}

int ModuleRegistry::GetCount()
{
    return g_Count;
}

const ModuleEntry& ModuleRegistry::GetEntry(int index)
{
    return g_Entries[index];
}

void ModuleRegistry::Clear()
{
    for (int i = 0; i < g_Count; ++i)
        g_Entries[i] = ModuleEntry();
    g_Count = 0;
}

void ModuleRegistry::SetBuiltinModuleRegistration(ModuleRegistrationFunction function)
{
    g_Builtin = function;
}

void RegisterAllEngineInternalCalls()
{
    RegisterAllScriptBindings();
    ModuleRegistry::RegisterModuleInternalCalls();
}
