#pragma once
// Internal calls are registered with the runtime once, while it starts, before any managed code
// of the engine interface runs. The engine interface's bindings sit above the scripting host, so
// the class registration hands their table in here; each further group of bindings adds its
// registration function.
typedef void (*ScriptBindingRegistrationFunction)();

// The engine interface's one table of internal calls; null forgets it.
void SetEngineInterfaceRegistration(ScriptBindingRegistrationFunction function);
void AddScriptBindingRegistration(ScriptBindingRegistrationFunction function);
// Registers the engine interface's internal calls (the table handed in, if any), then runs every
// added function in the order added.
void RegisterAllScriptBindings();
