#pragma once
// Internal calls are registered with the runtime once, while it starts, before any managed code
// of the engine interface runs. Each group of bindings adds its registration function here.
typedef void (*ScriptBindingRegistrationFunction)();

void AddScriptBindingRegistration(ScriptBindingRegistrationFunction function);
// Registers the engine interface's internal calls (the one table, RegisterAllInternalCalls),
// then runs every added function in the order added.
void RegisterAllScriptBindings();
