// What the GUI bindings read by address: the drawing argument records and the handle classes'
// record field.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "Mono/MonoTestSupport.h"
#include "Runtime/Mono/Bindings/GUIStyleArguments.h"

namespace
{
MonoClass* NestedClass(MonoClass* outer, const char* name)
{
    void* iterator = nullptr;
    while (MonoClass* nested = mono_class_get_nested_types(outer, &iterator))
        if (std::string(mono_class_get_name(nested)) == name)
            return nested;
    return nullptr;
}

size_t FieldOffset(MonoClass* klass, const char* name)
{
    MonoClassField* field = mono_class_get_field_from_name(klass, name);
    EXPECT_NE(field, nullptr) << name;
    return field ? size_t(mono_field_get_offset(field)) - sizeof(MonoObject) : size_t(-1);
}

MonoClass* GUIBindingLayoutEngineClass(const char* name)
{
    return mono_class_from_name(GetTestMonoManager().GetAssemblyImage(0), "VantuEngine", name);
}

TEST(GUIBindingLayout, DrawArgumentsHaveTheNativeLayouts)
{
    MonoClass* style = GUIBindingLayoutEngineClass("GUIStyle");
    ASSERT_NE(style, nullptr);
    MonoClass* draw = NestedClass(style, "Internal_DrawArguments");
    ASSERT_NE(draw, nullptr);
    uint32_t alignment = 0;
    EXPECT_EQ(size_t(mono_class_value_size(draw, &alignment)), sizeof(GUIStyleDrawArguments));
    EXPECT_EQ(FieldOffset(draw, "position"), offsetof(GUIStyleDrawArguments, position));
    EXPECT_EQ(FieldOffset(draw, "keyboardFocus"), offsetof(GUIStyleDrawArguments, hasKeyboardFocus));

    MonoClass* selection = NestedClass(style, "Internal_DrawWithTextSelectionArguments");
    ASSERT_NE(selection, nullptr);
    typedef GUIStyleDrawWithTextSelectionArguments Native;
    EXPECT_EQ(size_t(mono_class_value_size(selection, &alignment)), sizeof(Native));
    const struct
    {
        const char* name;
        size_t offset;
    } fields[] = {{"position", offsetof(Native, position)},
                  {"firstIndex", offsetof(Native, firstPos)},
                  {"lastIndex", offsetof(Native, lastPos)},
                  {"caretTint", offsetof(Native, cursorColor)},
                  {"selectionColour", offsetof(Native, selectionColor)},
                  {"hover", offsetof(Native, isHover)},
                  {"asComposition", offsetof(Native, drawSelectionAsComposition)}};
    for (const auto& f : fields)
        EXPECT_EQ(FieldOffset(selection, f.name), f.offset) << f.name;
}

TEST(GUIBindingLayout, HandleClassesKeepTheirRecordFirst)
{
    const struct
    {
        const char* className;
        const char* field;
    } handles[] = {{"GUIStyle", "nativeHandle"},
                   {"GUIStyleState", "nativeHandle"},
                   {"RectOffset", "nativeHandle"},
                   {"Event", "m_NativeRecord"}};
    for (const auto& handle : handles)
    {
        const char* name = handle.className;
        MonoClass* klass = GUIBindingLayoutEngineClass(name);
        ASSERT_NE(klass, nullptr) << name;
        MonoClassField* record = mono_class_get_field_from_name(klass, handle.field);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(size_t(mono_field_get_offset(record)), sizeof(MonoObject)) << name;
    }
}
} // namespace
