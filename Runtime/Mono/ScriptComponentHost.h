#pragma once
// What the core's scripting-host seam asks about script assets and script components,
// answered from MonoScript and MonoBehaviour. Objects of other classes (the test stand-ins)
// get the seam's plain answers.
#include <cstdint>
#include <string>

#include "Runtime/Core/Objects/ScriptingHostInterface.h"

Object* GetScriptForClassHost(ScriptingClassPtr klass);
Object* GetScriptForClassNameHost(const char* className);
ScriptingClassPtr GetScriptingClassHost(Object* script);
// The component-adding codes: 0 behaviour script, -1 class not loaded, -2 not a behaviour,
// -4 abstract, -5 interface, -6 generic.
int32_t GetScriptValidityHost(Object* script);
bool IsEditorScriptHost(Object* script);
std::string GetScriptClassNameHost(Object* script);
bool FindScriptPropertiesHashHost(const std::string& className, const std::string& nameSpace,
                                  const std::string& assemblyName, uint32_t& propertiesHash);
ScriptingClassPtr GetParentTypeDisallowingMultipleInclusionHost(ScriptingClassPtr klass);
void GetRequiredComponentsHost(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& required);

ScriptingClassPtr GetComponentScriptClassHost(Vantu::Component& component);
void SetScriptHost(Vantu::Component& component, Object* script);
void SetClassHost(Vantu::Component& component, ScriptingClassPtr klass);
bool IsBeingDestroyedHost(Vantu::Component& component);
void SetScriptOfCopyHost(Vantu::Component& source, Vantu::Component& copy);
void GetManagedRootsHost(Vantu::Component& component, dynamic_array<ScriptingObject*>& roots);
int32_t GetScriptInstanceIDHost(Vantu::Component& component);
void WillUnloadScriptComponentHost(Vantu::Component& component);

// Orders script components by their script's execution order.
void InstallScriptAssetHost();
void UninstallScriptAssetHost();
