// Internal calls of VantuEngine.Font and VantuEngine.TextMesh: fonts made from code, their
// material, family names and glyph table, character requests for dynamic fonts and glyph
// metrics; the text of a text mesh. The font code's texture-rebuild notice reaches the managed
// font's callback through "InvokeFontTextureRebuildCallback_Internal".
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
// The managed CharacterInfo: the native record without its last-used frame.
struct ScriptCharacterInfo
{
    // Order and widths must follow the managed struct, because array elements are read and written
    // through this type. The fields take 4 + 16 + 16 + 4 + 4 + 4 + 1 = 49 bytes, padded to 52 by
    // the four-byte alignment.
    int32_t index;
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    MonoBoolean flipped;
};
// This size is also the stride used to find array elements. If it drifted from the managed one,
// each element after the first would be read at the wrong offset.
static_assert(sizeof(ScriptCharacterInfo) == 52);

// Raises when the managed object has no native font behind it, so callers use the reference
// without a null check. The name is that of the managed call being served.
Font& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Font>(self, ClassID_Font, name);
}

// Calls the managed font's rebuild callback, when the font has a managed object.
void InvokeRebuildCallback(Font& font)
{
    MonoManager* manager = GetMonoManager();
    MonoObject* wrapper = ToMonoObject(font.GetCachedScriptingObject());
    if (!manager || !wrapper)
        return;
    // Looked up once with the common classes and only read here; when it was not found, the
    // rebuild passes without telling the script.
    ScriptingMethod* method = manager->GetCommonClasses().font_InvokeFontTextureRebuildCallback_Internal;
    if (!method)
        return;
    // An exception from the script's callback lands in this local and goes no further, so the font
    // code that sent the notice simply carries on.
    MonoObject* exception = nullptr;
    InvokeScriptingMethod(method, wrapper, nullptr, &exception);
}
// The comma expression installs the callback while static objects are initialized and leaves true
// as the value. The order across source files is not fixed, so SetFontTextureRebuiltCallback must
// not rely on another file's dynamically initialized objects.
const bool g_RebuildCallbackInstalled = (SetFontTextureRebuiltCallback(&InvokeRebuildCallback), true);

VANTU_BINDING void Font_CUSTOM_Internal_CreateFont(MonoObject* managed, MonoString* name)
{
    // Checked first, so a call from another thread creates no object.
    ThrowIfNotMainThread("Internal_CreateFont");
    (void)g_RebuildCallbackInstalled;
    const std::string text = ScriptingStringToUTF8(name);
    Font* font = static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemFont, kCreateObjectDefault));
    if (!font)
        return;
    // The new object is reset and awakened before its name is set, so the name is applied to a
    // font already in its default state.
    ResetAndAwake(*font);
    font->SetName(text.c_str());
    // The managed object is tied to the font last, once it is ready for use. Until then, and when
    // Produce fails, calls on that managed object find no font.
    if (managed)
        AttachScriptingWrapper(managed, font);
}

VANTU_BINDING MonoObject* Font_Get_Custom_PropMaterial(MonoObject* self)
{
    Vantu::Material* material = Receiver(self, "get_material").GetMaterial();
    return material ? GetScriptingWrapper(material) : nullptr;
}

VANTU_BINDING void Font_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    Font& font = Receiver(self, "set_material");
    // The material is stored by instance ID, so it is not resolved here. A null argument becomes
    // ID 0, which clears the reference.
    font.SetMaterial(PPtr<Vantu::Material>(material ? GetInstanceIDFromScriptingWrapper(material) : 0));
}

// No size or style takes part. GetCharacterInfo asks the narrower question whether the glyph is in
// the texture at a given size and style, so it can fail where this succeeds.
VANTU_BINDING MonoBoolean Font_CUSTOM_HasCharacter(MonoObject* self, uint16_t character)
{
    return ToBindingBool(Receiver(self, "HasCharacter").HasCharacter(character));
}

VANTU_BINDING MonoArray* Font_Get_Custom_PropFontNames(MonoObject* self)
{
    const std::vector<std::string>& names = Receiver(self, "get_fontNames").GetFontNames();
    // A new array on each call: editing it in script changes nothing in the font until it is
    // passed to set_fontNames.
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        SetScriptingArrayElement(array, uint32_t(i), reinterpret_cast<MonoObject*>(NewScriptingString(names[i])));
    return array;
}

VANTU_BINDING void Font_Set_Custom_PropFontNames(MonoObject* self, MonoArray* array)
{
    Font& font = Receiver(self, "set_fontNames");
    std::vector<std::string> names;
    // A null array counts as empty, so assigning null removes the font's names rather than
    // raising.
    const uint32_t count = array ? GetScriptingArrayLength(array) : 0;
    for (uint32_t i = 0; i < count; ++i)
        names.push_back(ScriptingStringToUTF8(reinterpret_cast<MonoString*>(GetScriptingArrayElement(array, i))));
    font.SetFontNames(names);
}

VANTU_BINDING MonoArray* Font_Get_Custom_PropCharacterInfo(MonoObject* self)
{
    const std::vector<CharacterInfo>& rects = Receiver(self, "get_characterInfo").GetCharacterRects();
    MonoArray* array =
        mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().characterInfo, rects.size());
    for (size_t i = 0; i < rects.size(); ++i)
    {
        // The elements are value types stored inline, so each is filled in place. They hold no
        // object references, which is why a plain struct assignment is enough.
        ScriptCharacterInfo* out = static_cast<ScriptCharacterInfo*>(
            GetScriptingArrayElementAddress(array, uint32_t(i), sizeof(ScriptCharacterInfo)));
        const CharacterInfo& in = rects[i];
        *out = ScriptCharacterInfo{int32_t(in.index), in.uv, in.vert, in.width, in.size, in.style,
                                   ToBindingBool(in.flipped)};
    }
    return array;
}

VANTU_BINDING void Font_Set_Custom_PropCharacterInfo(MonoObject* self, MonoArray* array)
{
    Font& font = Receiver(self, "set_characterInfo");
    std::vector<CharacterInfo> rects;
    const uint32_t count = array ? GetScriptingArrayLength(array) : 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ScriptCharacterInfo* in = static_cast<const ScriptCharacterInfo*>(
            GetScriptingArrayElementAddress(array, i, sizeof(ScriptCharacterInfo)));
        // The managed struct has no last-used frame, so that member keeps what the constructor
        // gives it. Reading the table and assigning it back does not preserve the old value.
        CharacterInfo info;
        info.index = uint32_t(in->index);
        info.uv = in->uv;
        info.vert = in->vert;
        info.width = in->width;
        info.size = in->size;
        info.style = in->style;
        info.flipped = BindingBool(in->flipped);
        rects.push_back(info);
    }
    // The new table is complete before it goes in. The swap leaves the old entries in the local
    // vector, which frees them on return.
    font.GetCharacterRectsForEdit().swap(rects);
    // The lookup was built from the entries just replaced, so it must be rebuilt after the swap;
    // before it, the lookup would still describe the old table.
    font.RebuildCharacterLookup();
}

VANTU_BINDING void Font_CUSTOM_RequestCharactersInTexture(MonoObject* self, MonoString* characters, int32_t size,
                                                          int32_t style)
{
    Font& font = Receiver(self, "RequestCharactersInTexture");
    // Tested after the receiver, so a font that no longer exists raises even when the string is
    // null.
    if (!characters)
        return;
    // The length counts UTF-16 units, not characters: a character outside the basic plane counts
    // as two.
    const UTF16String text(mono_string_chars(characters), int(mono_string_length(characters)));
    font.CacheFontForText(text.Data(), text.Length(), size, style);
}

VANTU_BINDING MonoBoolean Font_CUSTOM_GetCharacterInfo(MonoObject* self, uint16_t character, ScriptCharacterInfo* info,
                                                       int32_t size, int32_t style)
{
    Font& font = Receiver(self, "GetCharacterInfo");
    // On failure the caller's struct is left untouched, so scripts must look at the result before
    // they read it.
    if (!font.HasCharacterInTexture(character, size, style))
        return 0;
    // Filled as a zeroed local and copied out in one step at the end. The index, size and style
    // are the requested values, while the rectangles, flip flag and width come from the font.
    ScriptCharacterInfo out{};
    out.index = character;
    out.size = size;
    out.style = style;
    bool flipped = false;
    font.GetCharacterRenderInfo(character, size, style, out.vert, out.uv, flipped);
    out.flipped = ToBindingBool(flipped);
    out.width = font.GetCharacterWidth(character, size, style);
    *info = out;
    return 1;
}

VANTU_BINDING MonoBoolean Font_Get_Custom_PropDynamic(MonoObject* self)
{
    return ToBindingBool(Receiver(self, "get_dynamic").IsDynamic());
}

VANTU_BINDING void TextMesh_Set_Custom_PropText(MonoObject* self, MonoString* value)
{
    TextMesh& mesh = GetReceiverOrRaise<TextMesh>(self, ClassID_TextMesh, "set_text");
    // Null text is shown as empty text.
    mesh.SetText(value ? ScriptingStringToUTF8(value) : std::string());
}
} // namespace

// The function is given separately because its name does not follow from the managed one:
// get_dynamic is served by Font_Get_Custom_PropDynamic and registered as
// "VantuEngine.Font::get_dynamic".
#define FONT_CALL(name, function)                                                                            \
    VANTU_INTERNAL_CALL(VantuEngine_Font_##name, "VantuEngine.Font::" #name, function)
FONT_CALL(Internal_CreateFont, Font_CUSTOM_Internal_CreateFont)
FONT_CALL(get_material, Font_Get_Custom_PropMaterial)
FONT_CALL(set_material, Font_Set_Custom_PropMaterial)
FONT_CALL(HasCharacter, Font_CUSTOM_HasCharacter)
FONT_CALL(get_fontNames, Font_Get_Custom_PropFontNames)
FONT_CALL(set_fontNames, Font_Set_Custom_PropFontNames)
FONT_CALL(get_characterInfo, Font_Get_Custom_PropCharacterInfo)
FONT_CALL(set_characterInfo, Font_Set_Custom_PropCharacterInfo)
FONT_CALL(RequestCharactersInTexture, Font_CUSTOM_RequestCharactersInTexture)
FONT_CALL(GetCharacterInfo, Font_CUSTOM_GetCharacterInfo)
FONT_CALL(get_dynamic, Font_Get_Custom_PropDynamic)
VANTU_INTERNAL_CALL(VantuEngine_TextMesh_set_text, "VantuEngine.TextMesh::set_text", TextMesh_Set_Custom_PropText)
