/*
 * Turns a managed GUIContent into its native form by reading three fields by name through cached
 * field handles. One conversion routine serves two entry points: one copies the strings into the
 * caller's content, the other borrows the managed characters in a shared temporary for the length
 * of a binding.
 */
#include "Runtime/Mono/Bindings/GUIContentConversion.h"

#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/NativeObjectResolution.h"

namespace
{
struct ContentFields
{
    MonoClass* klass = nullptr;
    MonoClassField* text = nullptr;
    MonoClassField* image = nullptr;
    MonoClassField* tooltip = nullptr;
};
// A single-entry cache keyed by class pointer; an object of another class refreshes all three
// handles together.
ContentFields g_Fields;

const ContentFields& FieldsOf(MonoObject* content)
{
    MonoClass* klass = mono_object_get_class(content);
    if (klass != g_Fields.klass)
    {
        g_Fields.klass = klass;
        g_Fields.text = mono_class_get_field_from_name(klass, "m_Text");
        g_Fields.image = mono_class_get_field_from_name(klass, "m_Image");
        g_Fields.tooltip = mono_class_get_field_from_name(klass, "m_Tooltip");
    }
    return g_Fields;
}

MonoObject* FieldObject(MonoObject* object, MonoClassField* field)
{
    MonoObject* value = nullptr;
    // A field the class lacks has a null handle and reads as a null value.
    if (field)
        mono_field_get_value(object, field, &value);
    return value;
}
} // namespace

UTF16String UTF16FromScripting(MonoString* text)
{
    UTF16String out;
    // Null and zero-length strings both give a default-constructed result.
    if (text && mono_string_length(text) > 0)
        out.Assign(reinterpret_cast<const UTF16*>(mono_string_chars(text)), mono_string_length(text));
    return out;
}

namespace
{
// Copies the texts, or borrows the managed strings' characters (valid while the binding runs:
// nothing in it calls managed code that could move them).
void Convert(MonoObject* content, GUIContent& out, bool borrow)
{
    if (!content)
    {
        // All three members are reset, because out may be the shared temporary still holding the
        // previous content.
        WarningString("GUIContent is null. Use GUIContent.none.");
        out.text = UTF16String();
        out.tooltip = UTF16String();
        out.image = 0;
        return;
    }
    const ContentFields& fields = FieldsOf(content);
    MonoString* text = reinterpret_cast<MonoString*>(FieldObject(content, fields.text));
    MonoString* tooltip = reinterpret_cast<MonoString*>(FieldObject(content, fields.tooltip));
    if (borrow)
    {
        // Borrowed text points into the managed string, so it must not be kept past the binding
        // call; a null string borrows nothing with length 0.
        out.text.Borrow(text ? reinterpret_cast<const UTF16*>(mono_string_chars(text)) : nullptr,
                        text ? mono_string_length(text) : 0);
        out.tooltip.Borrow(tooltip ? reinterpret_cast<const UTF16*>(mono_string_chars(tooltip)) : nullptr,
                           tooltip ? mono_string_length(tooltip) : 0);
    }
    else
    {
        out.text = UTF16FromScripting(text);
        out.tooltip = UTF16FromScripting(tooltip);
    }
    Object* image =
        TryGetNativeObjectFromScriptingWrapper(FieldObject(content, fields.image), ClassID_Texture);
    // The image is kept as an instance ID rather than a pointer, with 0 meaning no image.
    out.image = image ? image->GetInstanceID() : 0;
}
} // namespace

void GUIContent::FromScripting(MonoObject* content, GUIContent& out)
{
    Convert(content, out, false);
}

GUIContent& GUIContent::FromScriptingTemp(MonoObject* content)
{
    // One object for all calls: a second call overwrites what an earlier returned reference shows.
    // Code needing two contents at once has to use FromScripting for them.
    static GUIContent temp;
    Convert(content, temp, true);
    return temp;
}
