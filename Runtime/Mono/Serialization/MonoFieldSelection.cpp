/*
 * Decides which managed fields are serialized and how each value is stored. MakeMonoFieldInfo
 * gathers a field's metadata, IsSerializedMonoField accepts or rejects it by attributes, type,
 * depth and name, and ClassifyMonoValueType turns a class into a storage kind. The list helpers
 * find a list's items array and count by walking its fields, so that containers can be handled by
 * element class. The common classes are passed in and may be null, in which case the checks that
 * use them do not match.
 */
#include "Runtime/Mono/Serialization/MonoFieldSelection.h"

#include <cstring>

#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Liveness/RuntimeAdditions.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
// ECMA-335 field and type attribute bits.
// The access bits and the unassigned bit above them: a field with that bit is not public.
const uint32_t kFieldAccessMask = 0xF;
// A value within the access mask, not a single bit, so it is compared for equality after masking.
// Family access, 4, shares a bit with it and would pass a plain bit test.
const uint32_t kFieldPublic = 0x6;
const uint32_t kFieldStatic = 0x10;
const uint32_t kFieldInitOnly = 0x20;
const uint32_t kFieldNotSerialized = 0x80;
const uint32_t kTypeSerializable = 0x2000;

const uint32_t kManagedFieldMetaFlag = 0x800;
const uint32_t kBooleanMetaFlag = 0x100;
const int32_t kMaxNestingDepth = 8;

bool IsSameOrSubclass(MonoClass* klass, MonoClass* base)
{
    // The last argument leaves interfaces out, unlike the check in ScriptingTypeRegistry.
    return klass && base && (klass == base || mono_class_is_subclass_of(klass, base, false));
}

// Takes over the attribute info and frees it even when attributeClass is null, so callers can pass
// the result of a mono_custom_attrs_from call directly and must not use it afterwards.
bool HasAttribute(MonoCustomAttrInfo* attributes, MonoClass* attributeClass)
{
    if (!attributes)
        return false;
    const bool found = attributeClass && mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

bool IsGenericListClass(MonoClass* klass)
{
    // The image check keeps a class of the same name and namespace in another assembly from being
    // taken for the runtime's list.
    if (mono_class_get_image(klass) != mono_get_corlib())
        return false;
    return std::strcmp(mono_class_get_namespace(klass), "System.Collections.Generic") == 0 &&
           std::strcmp(mono_class_get_name(klass), "List`1") == 0;
}

bool IsEngineValueClass(MonoClass* klass, const CommonScriptingClasses& c, MonoFieldValueType& type)
{
    const struct
    {
        MonoClass* klass;
        MonoFieldValueType type;
    } rows[] = {
        {c.vector3, kMonoValueVector3},       {c.vector2, kMonoValueVector2},
        {c.vector4, kMonoValueVector4},       {c.rect, kMonoValueRect},
        {c.quaternion, kMonoValueQuaternion}, {c.matrix4x4, kMonoValueMatrix4x4},
        {c.bounds, kMonoValueBounds},         {c.color, kMonoValueColor},
        {c.color32, kMonoValueColor32},       {c.layerMask, kMonoValueLayerMask},
    };
    for (const auto& row : rows)
    {
        // A common class that was not found is null, and skipping its row keeps a null klass from
        // matching it.
        if (row.klass && row.klass == klass)
        {
            type = row.type;
            return true;
        }
    }
    return false;
}

bool IsWrapperClass(MonoClass* klass, const CommonScriptingClasses& c, MonoFieldValueType& type)
{
    const struct
    {
        MonoClass* klass;
        MonoFieldValueType type;
    } rows[] = {
        {c.animationCurve, kMonoValueAnimationCurve},
        {c.gradient, kMonoValueGradient},
        {c.rectOffset, kMonoValueRectOffset},
        {c.guiStyle, kMonoValueGUIStyle},
    };
    for (const auto& row : rows)
    {
        if (row.klass && row.klass == klass)
        {
            type = row.type;
            return true;
        }
    }
    return false;
}

// Int and byte enums are stored as their underlying value; any other is reported.
bool ClassifyEnum(MonoClass* klass, MonoFieldValueType& type, const char* fieldName,
                  MonoClass* declaringClass)
{
    if (!mono_class_is_enum(klass))
        return false;
    MonoType* underlying = mono_class_enum_basetype(klass);
    // A missing underlying type gives kind 0, which matches neither branch and is reported with an
    // empty type name.
    const int kind = underlying ? mono_type_get_type(underlying) : 0;
    if (kind == MONO_TYPE_I4)
        type = kMonoValueInt;
    else if (kind == MONO_TYPE_U1)
        type = kMonoValueByte;
    else
    {
        MonoClass* underlyingClass = underlying ? mono_class_from_mono_type(underlying) : nullptr;
        ErrorString(FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                 underlyingClass ? mono_class_get_name(underlyingClass) : "",
                                 fieldName ? fieldName : "",
                                 declaringClass ? mono_class_get_name(declaringClass) : "")
                        .c_str());
        return false;
    }
    return true;
}
} // namespace

MonoFieldInfo MakeMonoFieldInfo(MonoClassField* field, const MonoTransferBuildContext& context)
{
    MonoFieldInfo info;
    info.field = field;
    info.type = mono_field_get_type(field);
    info.klass = mono_class_from_mono_type(info.type);
    info.typeKind = mono_type_get_type(info.type);
    info.attributes = mono_field_get_flags(field);
    info.name = mono_field_get_name(field);
    info.key = context.key;
    info.depth = context.depth;
    info.commonClasses = context.commonClasses;
    return info;
}

bool IsSerializedMonoField(MonoClass* declaringClass, int32_t depth, MonoFieldInfo& info,
                           const CommonScriptingClasses& commonClasses)
{
    info.metaFlags = kManagedFieldMetaFlag;
    // The three bits make 0xB0. A public static field has 0x16, and 0x16 & 0xB0 = 0x10, so it is
    // rejected before its access is looked at.
    if (info.attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized))
        return false;
    // Delegates are dropped. A field of the declaring class's own type passes only for engine
    // objects, which ClassifyMonoValueType stores as references and so do not nest.
    if (info.typeKind == MONO_TYPE_CLASS)
    {
        if (IsSameOrSubclass(info.klass, commonClasses.multicastDelegate))
            return false;
        // A class holding itself would nest without end.
        if (info.klass == declaringClass && !IsSameOrSubclass(info.klass, commonClasses.engineObject))
            return false;
    }
    // Stops longer cycles, such as A holding B holding A, which the test above does not see. From
    // depth 8 on, class fields, engine references included, and arrays and lists are dropped,
    // while ints, strings and structs can still pass. Lists need their own test because their kind
    // is a generic instance, not MONO_TYPE_CLASS.
    if (depth >= kMaxNestingDepth && (info.typeKind == MONO_TYPE_CLASS || IsArrayOrListClass(info.klass)))
        return false;
    if (std::strchr(info.name, '.'))
        return false;
    if ((info.attributes & kFieldAccessMask) == kFieldPublic)
        return true;
    // Non-public fields need an attribute: one on the declaring class admits all of them that got
    // this far, otherwise the field must carry its own.
    if (HasAttribute(mono_custom_attrs_from_class(declaringClass), commonClasses.serializePrivateVariables))
        return true;
    return HasAttribute(mono_custom_attrs_from_field(declaringClass, info.field),
                        commonClasses.serializeField);
}

bool IsSerializableMonoClass(MonoClass* klass)
{
    if (!klass || !(mono_class_get_flags(klass) & kTypeSerializable))
        return false;
    if (class_is_abstract(klass) || class_is_interface_or_generic_parameter(klass))
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    // Only classes from an assembly the manager has an index for qualify, UINT32_MAX meaning none.
    // Without a manager the answer is false.
    MonoManager* manager = GetMonoManagerIfExists();
    return manager && manager->GetAssemblyIndexFromImage(image) != UINT32_MAX;
}

bool IsArrayOrListClass(MonoClass* klass)
{
    if (!klass)
        return false;
    // This kind covers one-dimensional arrays only; a multi-dimensional one has a different kind
    // and is not accepted.
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_SZARRAY)
        return true;
    return IsGenericListClass(klass);
}

// Only a true result makes the layout usable: when an array field is found but no int follows it,
// itemsField and itemsOffset are already set although false is returned.
bool GetMonoListLayout(MonoClass* klass, MonoListLayout& layout)
{
    layout = MonoListLayout();
    if (!klass || !IsGenericListClass(klass))
        return false;
    // The items array is the list's first instance field of array type; its size is the int
    // that follows it.
    void* iterator = nullptr;
    bool afterItems = false;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Static fields do not lie inside the list object, and a static empty array in the list
        // class would otherwise be taken for the items.
        if (mono_field_get_flags(field) & kFieldStatic)
            continue;
        const int kind = mono_type_get_type(mono_field_get_type(field));
        if (!afterItems && kind == MONO_TYPE_SZARRAY)
        {
            layout.itemsField = field;
            layout.itemsOffset = int32_t(mono_field_get_offset(field));
            afterItems = true;
        }
        else if (afterItems && kind == MONO_TYPE_I4)
        {
            // Returning at the first int after the array keeps a later int field, such as the
            // list's version counter, from replacing the size.
            layout.sizeOffset = int32_t(mono_field_get_offset(field));
            layout.isArray = false;
            return true;
        }
    }
    return false;
}

MonoClass* GetArrayOrListElementClass(MonoClass* klass)
{
    if (!klass)
        return nullptr;
    if (mono_type_get_type(mono_class_get_type(klass)) == MONO_TYPE_SZARRAY)
        return mono_class_get_element_class(klass);
    MonoListLayout layout;
    if (!GetMonoListLayout(klass, layout))
        return nullptr;
    // The element class comes from the items field: a list of int holds an int[] there, whose
    // element class is int.
    return mono_class_get_element_class(mono_class_from_mono_type(mono_field_get_type(layout.itemsField)));
}

MonoFieldValueType ClassifyMonoValueType(MonoClass* klass, int32_t typeKind,
                                         const CommonScriptingClasses& classes, const char* fieldName,
                                         MonoClass* declaringClass)
{
    // These kinds are settled without looking at klass. Others that match nothing below, such as
    // 64-bit integers, come out unsupported. So do arrays and lists, whose element class from
    // GetArrayOrListElementClass has to be classified instead.
    switch (typeKind)
    {
    case MONO_TYPE_BOOLEAN:
        return kMonoValueBool;
    case MONO_TYPE_U1:
        return kMonoValueByte;
    case MONO_TYPE_I4:
        return kMonoValueInt;
    case MONO_TYPE_R4:
        return kMonoValueFloat;
    case MONO_TYPE_R8:
        return kMonoValueDouble;
    case MONO_TYPE_STRING:
        return kMonoValueString;
    default:
        break;
    }
    MonoFieldValueType type = kMonoValueUnsupported;
    // The order of the checks matters: a Vector3 is also a value type, and an animation curve or
    // engine object is also a class, so each would end up as nested data if that general case came
    // first.
    if (IsEngineValueClass(klass, classes, type))
        return type;
    if (typeKind == MONO_TYPE_VALUETYPE && ClassifyEnum(klass, type, fieldName, declaringClass))
        return type;
    if (IsWrapperClass(klass, classes, type))
        return type;
    if (typeKind == MONO_TYPE_CLASS && IsSameOrSubclass(klass, classes.engineObject))
        return kMonoValueObjectReference;
    if (typeKind == MONO_TYPE_VALUETYPE || typeKind == MONO_TYPE_CLASS)
        return kMonoValueNested;
    return kMonoValueUnsupported;
}

uint32_t MinimumMonoValueBytes(MonoFieldValueType type)
{
    // These are lower bounds without alignment. A bounds value is two vectors of three floats, 2 *
    // 12 = 24, and a matrix is 16 floats, 64. An empty string still takes 4 for its length.
    switch (type)
    {
    case kMonoValueBool:
    case kMonoValueByte:
        return 1;
    case kMonoValueDouble:
    case kMonoValueVector2:
    case kMonoValueObjectReference:
        return 8;
    case kMonoValueVector3:
        return 12;
    case kMonoValueVector4:
    case kMonoValueRect:
    case kMonoValueQuaternion:
    case kMonoValueColor:
    case kMonoValueRectOffset:
        return 16;
    case kMonoValueBounds:
        return 24;
    case kMonoValueMatrix4x4:
        return 64;
    default:
        return 4; // an int32, a float, or the count or length that starts the value
    }
}
