#pragma once
// Queries on managed classes that need the engine's class registry.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"

// The engine class ID a managed class stands for: its own name or its nearest engine base's;
// script classes give 114 (MonoBehaviour); a class outside VantuEngine.Object gives -1.
int32_t GetClassIDForScriptingClass(MonoClass* klass);

#include <string>
#include <vector>

struct ScriptingMethod;

// Thin forwards to the runtime, the names that native code and the bindings use. A null
// class, field or method gives an empty text, null, 0 or false.
const char* GetScriptingClassName(MonoClass* klass);
const char* GetScriptingClassNamespace(MonoClass* klass);
// The name of the assembly image that holds the class.
const char* GetScriptingClassAssemblyName(MonoClass* klass);
MonoClass* GetScriptingClassParent(MonoClass* klass);
// Derives from, equals, or implements base (interfaces included).
bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* base);
bool ScriptingClassIsEnum(MonoClass* klass);
MonoClass* GetScriptingObjectClass(MonoObject* object);
// A class of the engine's namespace by name; optional suppresses the "not found" error.
MonoClass* GetScriptingClassByName(const char* name, bool optional = false);
// The managed class that stands for an engine class ID, or null.
MonoClass* GetScriptingClassForClassID(int32_t classID);
// The System.Type object of a class.
MonoObject* GetSystemTypeObject(MonoClass* klass);
// The type registry's class record of a System.Type object.
MonoClass* GetScriptingClassFromReflectionType(MonoReflectionType* type);
MonoClass* GetScriptingTypeClass(MonoType* type);
MonoClass* GetScriptingFieldClass(MonoClassField* field);
// The core library's generic list of one element type ("List`1").
bool IsGenericListClass(MonoClass* klass);
// The element array of such a list (its second declared field); null for any other class.
MonoClassField* GetListItemsField(MonoClass* klass);
bool IsPublicField(MonoClassField* field);
// The attribute list is built and freed for each query.
bool ScriptingClassHasAttribute(MonoClass* klass, MonoClass* attribute);
bool ScriptingFieldHasAttribute(MonoClass* klass, MonoClassField* field, MonoClass* attribute);
bool ScriptingMethodHasAttribute(ScriptingMethod* method, MonoClass* attribute);
// "Unsupported enum type '%s' used for field '%s' in class '%s'".
std::string FormatUnsupportedEnumFieldError(MonoClassField* field);

const char* GetScriptingMethodName(ScriptingMethod* method);
int32_t GetScriptingMethodParamCount(ScriptingMethod* method);
bool ScriptingMethodIsInstance(ScriptingMethod* method);
// Null for a method that returns nothing.
MonoClass* GetScriptingMethodReturnClass(ScriptingMethod* method);
// The type registry's record of the first parameter's class; null without parameters.
MonoClass* GetScriptingMethodParamClass(ScriptingMethod* method);
// The override of method on the object's class.
ScriptingMethod* GetVirtualMethodForObject(ScriptingMethod* method, MonoObject* object);
// Appends the method of every method the class declares, in declaration order.
void CollectScriptingClassMethods(MonoClass* klass, std::vector<ScriptingMethod*>& methods);
