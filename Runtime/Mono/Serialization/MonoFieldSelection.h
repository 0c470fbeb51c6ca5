#pragma once
// Which managed fields a script class serializes, and as what: the reflection half of the
// command-list builder. Everything here runs once per class and transfer kind.
#include <cstdint>

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/Serialization/MonoTransferCommandList.h"

// One field while its command is being built.
struct MonoFieldInfo
{
    MonoClassField* field = nullptr;
    MonoClass* klass = nullptr; // of the field's type
    MonoType* type = nullptr;
    int32_t typeKind = 0;
    uint32_t attributes = 0; // the field's attribute flags
    const char* name = nullptr;
    MonoTransferKey key;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CommonScriptingClasses* commonClasses = nullptr;
};

// The field's description from the runtime; meta flags 0.
MonoFieldInfo MakeMonoFieldInfo(MonoClassField* field, const MonoTransferBuildContext& context);

// Whether the field is serialized at this depth; sets its meta flags.
bool IsSerializedMonoField(MonoClass* declaringClass, int32_t depth, MonoFieldInfo& info,
                           const CommonScriptingClasses& commonClasses);
// A class whose instances may be nested in serialized data: marked serializable, concrete,
// neither an interface nor a generic parameter, from one of the loaded assemblies (not the
// core library).
bool IsSerializableMonoClass(MonoClass* klass);
// A one-dimensional array, or the core library's generic list.
bool IsArrayOrListClass(MonoClass* klass);
// The element class of an array or generic list; null for anything else.
MonoClass* GetArrayOrListElementClass(MonoClass* klass);
// Where a generic list keeps its items array and its size. False when the class is not one.
bool GetMonoListLayout(MonoClass* klass, MonoListLayout& layout);

// The value a field (or array element) of the class holds. An enum on another integer than
// int or byte is reported (with the field's and the declaring class's names) and counts as a
// nested struct.
MonoFieldValueType ClassifyMonoValueType(MonoClass* klass, int32_t typeKind,
                                         const CommonScriptingClasses& classes, const char* fieldName,
                                         MonoClass* declaringClass);

// The stream bytes of one value at least (never 0 for a fixed value).
uint32_t MinimumMonoValueBytes(MonoFieldValueType type);
