// Internal calls of VantuEngine.Material and VantuEngine.Shader: materials made from shader
// text, shaders or other materials; their properties by property ID (texture offset and scale
// by name), render queue, keywords and passes; shaders found by name and property IDs.
#include <string>

#include "Runtime/Camera/ObjectRenderState.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/GameObjectQueries.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
using Vantu::Material;

// Resolves self to its native Material or raises. It returns a reference, so the calls below have
// no null case for their receiver. The name is the script-side member name of the call, such as
// get_shader.
Material& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Material>(self, ClassID_Material, name);
}

// Turns a script string into the integer ID the native property calls take. PropertyToID and the
// two texture transform calls share it, so a name given directly and an ID looked up in advance
// lead to the same property.
int32_t PropertyID(MonoString* name)
{
    return PropertyIDFromScriptString(reinterpret_cast<ScriptingObjectPtr>(name));
}

// With no script mapper there is nothing to search, and the script gets null.
VANTU_BINDING MonoObject* Shader_CUSTOM_Find(MonoString* name)
{
    ThrowIfNotMainThread("Find");
    ScriptMapper* mapper = GetScriptMapper();
    return mapper ? GetScriptingWrapper(mapper->FindShader(ScriptingStringToUTF8(name))) : nullptr;
}

// The name table has no lock.
VANTU_BINDING int32_t Shader_CUSTOM_PropertyToID(MonoString* name)
{
    ThrowIfNotMainThread("PropertyToID");
    return PropertyID(name);
}

VANTU_BINDING MonoObject* Material_Get_Custom_PropShader(MonoObject* self)
{
    return GetScriptingWrapper(Receiver(self, "get_shader").GetShader());
}

// The shader argument is resolved leniently, unlike self: one that does not resolve to a native
// Shader reaches SetShader as a null pointer and raises nothing here.
VANTU_BINDING void Material_Set_Custom_PropShader(MonoObject* self, MonoObject* shader)
{
    Material& material = Receiver(self, "set_shader");
    material.SetShader(static_cast<Shader*>(TryGetNativeObjectFromScriptingWrapper(shader, ClassID_Shader)));
}

// The color comes in by pointer and is copied component by component, because the material has its
// own color type. GetColor makes the same conversion the other way and returns the struct by
// value.
VANTU_BINDING void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, int32_t nameID,
                                                          const ColorRGBAf* color)
{
    Receiver(self, "INTERNAL_CALL_SetColor")
        .SetColor(nameID, MaterialColor{color->r, color->g, color->b, color->a});
}

VANTU_BINDING ColorRGBAf Material_CUSTOM_GetColor(MonoObject* self, int32_t nameID)
{
    const MaterialColor c = Receiver(self, "GetColor").GetColor(nameID);
    return ColorRGBAf{c.r, c.g, c.b, c.a};
}

VANTU_BINDING void Material_CUSTOM_SetTexture(MonoObject* self, int32_t nameID, MonoObject* texture)
{
    Material& material = Receiver(self, "SetTexture");
    Object* resolved = TryGetNativeObjectFromScriptingWrapper(texture, ClassID_Texture);
    // The material is given an instance ID, not a pointer, and 0 stands for no texture. A null
    // argument and a wrapper that resolves to no native Texture both end up as 0.
    material.SetTexture(nameID, resolved ? resolved->GetInstanceID() : 0);
}

VANTU_BINDING MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, int32_t nameID)
{
    Material& material = Receiver(self, "GetTexture");
    if (!material.GetTexture(nameID))
        return nullptr;
    return GetScriptingWrapper(PPtr<Texture>(material.GetTextureInstanceID(nameID)));
}

// Unlike the float, color and texture calls, the two texture transform calls take the property
// name, so the ID is looked up on every call.
VANTU_BINDING void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* name,
                                                                  const Vector2f* offset)
{
    Material& material = Receiver(self, "INTERNAL_CALL_SetTextureOffset");
    material.SetTextureOffset(PropertyID(name), *offset);
}

VANTU_BINDING void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(MonoObject* self, MonoString* name,
                                                                 const Vector2f* scale)
{
    Material& material = Receiver(self, "INTERNAL_CALL_SetTextureScale");
    material.SetTextureScale(PropertyID(name), *scale);
}

VANTU_BINDING void Material_CUSTOM_SetFloat(MonoObject* self, int32_t nameID, float value)
{
    Receiver(self, "SetFloat").SetFloat(nameID, value);
}

VANTU_BINDING float Material_CUSTOM_GetFloat(MonoObject* self, int32_t nameID)
{
    return Receiver(self, "GetFloat").GetFloat(nameID);
}

VANTU_BINDING MonoBoolean Material_CUSTOM_HasProperty(MonoObject* self, int32_t nameID)
{
    return ToBindingBool(Receiver(self, "HasProperty").HasProperty(nameID));
}

VANTU_BINDING int32_t Material_Get_Custom_PropPassCount(MonoObject* self)
{
    return Receiver(self, "get_passCount").GetPassCount();
}

// Returns true only when the pass exists, is enabled by quality and the material's own SetPass
// gives a non-null result. A pass turned off by quality returns false without a log, so false
// alone does not mean a mistake in the script.
VANTU_BINDING MonoBoolean Material_CUSTOM_SetPass(MonoObject* self, int32_t pass)
{
    Material& material = Receiver(self, "SetPass");
    const int count = material.GetPassCount();
    // Valid indices run from 0 to count - 1. With two passes, 0 and 1 go on, while -1 and 2 are
    // logged and refused. A material with no passes refuses every index.
    if (pass < 0 || pass >= count)
    {
        const std::string message = FormatString(
            "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
            material.GetName(), count);
        ErrorStringObject(message.c_str(), material.GetInstanceID());
        return 0;
    }
    if (!IsPassEnabledByQuality(pass, material))
        return 0;
    return ToBindingBool(material.SetPass(pass) != nullptr);
}

VANTU_BINDING int32_t Material_Get_Custom_PropRenderQueue(MonoObject* self)
{
    return Receiver(self, "get_renderQueue").GetRenderQueue();
}

// The comparison is with the custom queue, not with the value get_renderQueue returns, which comes
// from a different native call. Writing 3000 when the custom queue is already 3000 leaves the
// material untouched.
VANTU_BINDING void Material_Set_Custom_PropRenderQueue(MonoObject* self, int32_t queue)
{
    Material& material = Receiver(self, "set_renderQueue");
    if (material.GetCustomRenderQueue() != queue)
        material.SetCustomRenderQueue(queue);
}

// Links a freshly made native material to the managed object that asked for it. All three creation
// calls end here, and a creation that returned null leaves the managed object without a native
// one.
void Bind(MonoObject* managed, Material* material)
{
    if (managed && material)
        AttachScriptingWrapper(managed, material);
}

VANTU_BINDING void Material_CUSTOM_Internal_CreateWithString(MonoObject* managed, MonoString* contents)
{
    ThrowIfNotMainThread("Internal_CreateWithString");
    Bind(managed, Material::CreateMaterialFromSource(ScriptingStringToUTF8(contents), 0));
}

// Here it is the shader argument that must resolve, not managed. One that does not raises before
// CreateMaterial runs, so no material is made for it.
VANTU_BINDING void Material_CUSTOM_Internal_CreateWithShader(MonoObject* managed, MonoObject* shader)
{
    Shader& resolved = GetReceiverOrRaise<Shader>(shader, ClassID_Shader, "Internal_CreateWithShader");
    Bind(managed, Material::CreateMaterial(resolved, 0));
}

VANTU_BINDING void Material_CUSTOM_Internal_CreateWithMaterial(MonoObject* managed, MonoObject* source)
{
    Material& resolved = Receiver(source, "Internal_CreateWithMaterial");
    Bind(managed, Material::CreateMaterialCopy(resolved, 0));
}

// The source is looked at first: a null one is only reported, whatever the receiver.
VANTU_BINDING void Material_CUSTOM_CopyPropertiesFromMaterial(MonoObject* self, MonoObject* source)
{
    ThrowIfNotMainThread("CopyPropertiesFromMaterial");
    Object* other = TryGetNativeObjectFromScriptingWrapper(source, ClassID_Material);
    if (!other)
    {
        ErrorString("Trying to copy properties from null material.");
        return;
    }
    // The cast relies on the ClassID_Material filter used when other was resolved.
    Receiver(self, "CopyPropertiesFromMaterial").CopyPropertiesFromMaterial(*static_cast<Material*>(other));
}

VANTU_BINDING void Material_CUSTOM_EnableKeyword(MonoObject* self, MonoString* keyword)
{
    Material& material = Receiver(self, "EnableKeyword");
    material.EnableKeyword(ScriptingStringToUTF8(keyword));
}

// Builds a new string array on each read, so changing the array in a script does not change the
// material's keywords. A material without keywords gives an empty array, not null.
VANTU_BINDING MonoArray* Material_Get_Custom_PropShaderKeywords(MonoObject* self)
{
    const std::vector<std::string>& keywords = Receiver(self, "get_shaderKeywords").GetShaderKeywords();
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_string_class(), uintptr_t(keywords.size()));
    // Strings are references, so they are created and stored one at a time through the element
    // setter instead of being copied as a block.
    for (size_t i = 0; i < keywords.size(); ++i)
        SetScriptingArrayElement(array, uint32_t(i),
                                 reinterpret_cast<MonoObject*>(NewScriptingString(keywords[i])));
    return array;
}
} // namespace

// Derives both registered names from one token. For get_shader, pasting gives the identifier
// VantuEngine_Material_get_shader and stringizing gives "VantuEngine.Material::get_shader", the
// Namespace.Class::Method form by which Mono finds an internal call.
#define MATERIAL_CALL(name, function)                                                                        \
    VANTU_INTERNAL_CALL(VantuEngine_Material_##name, "VantuEngine.Material::" #name, function)
// The first argument has to match the managed method name letter for letter, accessor prefixes
// such as get_ included; the second is the C++ function and may be named differently.
MATERIAL_CALL(get_shader, Material_Get_Custom_PropShader)
MATERIAL_CALL(set_shader, Material_Set_Custom_PropShader)
MATERIAL_CALL(INTERNAL_CALL_SetColor, Material_CUSTOM_INTERNAL_CALL_SetColor)
MATERIAL_CALL(GetColor, Material_CUSTOM_GetColor)
MATERIAL_CALL(SetTexture, Material_CUSTOM_SetTexture)
MATERIAL_CALL(GetTexture, Material_CUSTOM_GetTexture)
MATERIAL_CALL(INTERNAL_CALL_SetTextureOffset, Material_CUSTOM_INTERNAL_CALL_SetTextureOffset)
MATERIAL_CALL(INTERNAL_CALL_SetTextureScale, Material_CUSTOM_INTERNAL_CALL_SetTextureScale)
MATERIAL_CALL(SetFloat, Material_CUSTOM_SetFloat)
MATERIAL_CALL(GetFloat, Material_CUSTOM_GetFloat)
MATERIAL_CALL(HasProperty, Material_CUSTOM_HasProperty)
MATERIAL_CALL(get_passCount, Material_Get_Custom_PropPassCount)
MATERIAL_CALL(SetPass, Material_CUSTOM_SetPass)
MATERIAL_CALL(get_renderQueue, Material_Get_Custom_PropRenderQueue)
MATERIAL_CALL(set_renderQueue, Material_Set_Custom_PropRenderQueue)
MATERIAL_CALL(Internal_CreateWithString, Material_CUSTOM_Internal_CreateWithString)
MATERIAL_CALL(Internal_CreateWithShader, Material_CUSTOM_Internal_CreateWithShader)
MATERIAL_CALL(Internal_CreateWithMaterial, Material_CUSTOM_Internal_CreateWithMaterial)
MATERIAL_CALL(CopyPropertiesFromMaterial, Material_CUSTOM_CopyPropertiesFromMaterial)
MATERIAL_CALL(EnableKeyword, Material_CUSTOM_EnableKeyword)
MATERIAL_CALL(get_shaderKeywords, Material_Get_Custom_PropShaderKeywords)

#define SHADER_CALL(name, function)                                                                          \
    VANTU_INTERNAL_CALL(VantuEngine_Shader_##name, "VantuEngine.Shader::" #name, function)
SHADER_CALL(Find, Shader_CUSTOM_Find)
SHADER_CALL(PropertyToID, Shader_CUSTOM_PropertyToID)
