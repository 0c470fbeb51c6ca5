// Internal calls of VantuEngine.Texture, Texture2D and RenderTexture: sizes, textures made by
// scripts, pixel writes and their upload. Pixel access needs the texture's readable copy.
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Every call first turns the managed object into its native texture, raising if that fails, and
// then forwards to it. Pixel writes and Apply take the stricter path through ReadableReceiver,
// which also demands a readable copy. A script normally creates a texture, sets pixels one by one
// and then calls Apply once to send them. Creation has a fixed order: the object is produced,
// reset, given size and format, tied to its managed object and only then awakened. Render textures
// have their own pair of size calls, bound to their own class.
Texture& TextureArgument(MonoObject* texture, const char* name)
{
    return GetReceiverOrRaise<Texture>(texture, ClassID_Texture, name);
}

// Raises the script error when the texture keeps no copy of its pixels for scripts.
Texture2D& ReadableReceiver(MonoObject* self, const char* name)
{
    // The type is settled before readability is asked about, so a missing or wrong object gets the
    // receiver error and not the one about import settings.
    Texture2D& texture = GetReceiverOrRaise<Texture2D>(self, ClassID_Texture2D, name);
    if (!texture.IsReadable())
        RaiseVantuException(
            "Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
            "You can make the texture readable in the Texture Import Settings.",
            texture.GetName());
    return texture;
}

VANTU_BINDING int32_t Texture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    // Asks for the data width, whereas the render texture call below asks for GetWidth; the two
    // are separate queries on the native side.
    return TextureArgument(texture, "Internal_GetWidth").GetDataWidth();
}

VANTU_BINDING int32_t Texture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    return TextureArgument(texture, "Internal_GetHeight").GetDataHeight();
}

// Refused parameters leave no texture behind: the script gets the exception after the
// texture's own message. Not made through CreateTexture2DFromCode: the size and format go in
// before the awake hook, so that the first upload has the pixels to send.
VANTU_BINDING void Texture2D_CUSTOM_Internal_Create(MonoObject* managed, int32_t width, int32_t height,
                                                    int32_t format, MonoBoolean mipmap, MonoBoolean linear,
                                                    void* nativeTexture)
{
    // Checked before anything is produced, so a call from another thread leaves nothing to undo.
    ThrowIfNotMainThread("Internal_Create");
    Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(ClassID_Texture2D, 0, kMemTexture, kCreateObjectDefault));
    // Raising leaves the function, which is why the lines below can use the pointer without
    // another test.
    if (!texture)
        RaiseVantuException("Failed to create texture because of invalid parameters.");
    // Defaults go in first; after InitTexture they could overwrite what it has set.
    texture->Reset();
    const int flags = BindingBool(mipmap) ? kTextureInitMipmap : 0;
    // The native pointer travels as an integer wide enough to hold it.
    if (!texture->InitTexture(width, height, format, flags, 1, reinterpret_cast<intptr_t>(nativeTexture)))
    {
        // The texture must go before the exception is raised, because nothing after that line runs
        // and no managed object refers to it yet.
        Object::Delete(texture);
        RaiseVantuException("Failed to create texture because of invalid parameters.");
    }
    // The flag is turned round: a linear texture stores colour space 0, any other stores 1.
    texture->SetStoredColorSpace(BindingBool(linear) ? 0 : 1);
    // Attached only once initialisation has succeeded, so a managed object is never tied to a
    // refused texture. Without a managed object the native texture is still completed.
    if (managed)
        AttachScriptingWrapper(managed, texture);
    texture->AwakeAfterLoad(4);
}

VANTU_BINDING void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(MonoObject* self, int32_t x, int32_t y,
                                                           const ColorRGBAf* color)
{
    // Coordinates are handed on as they come. No upload is requested here; that is left to Apply,
    // so many writes can share one.
    ReadableReceiver(self, "INTERNAL_CALL_SetPixel").SetPixel(0, x, y, *color);
}

VANTU_BINDING void Texture2D_CUSTOM_Apply(MonoObject* self, MonoBoolean updateMipmaps,
                                          MonoBoolean makeNoLongerReadable)
{
    // The readable check runs first, so a texture that has already given up its copy raises here
    // instead of uploading.
    ReadableReceiver(self, "Apply").Apply(BindingBool(updateMipmaps), BindingBool(makeNoLongerReadable));
}

// The receiver must be a RenderTexture: another kind of texture raises, although the method name
// is the same as in the Texture class.
VANTU_BINDING int32_t RenderTexture_CUSTOM_Internal_GetWidth(MonoObject* texture)
{
    return GetReceiverOrRaise<RenderTexture>(texture, ClassID_RenderTexture, "Internal_GetWidth").GetWidth();
}

VANTU_BINDING int32_t RenderTexture_CUSTOM_Internal_GetHeight(MonoObject* texture)
{
    return GetReceiverOrRaise<RenderTexture>(texture, ClassID_RenderTexture, "Internal_GetHeight")
        .GetHeight();
}
} // namespace

// Each of the three classes has its own macro because the class name is part of the registered
// string; the same method name can then be registered for both Texture and RenderTexture.
#define RENDER_TEXTURE_CALL(name, function)                                                                  \
    VANTU_INTERNAL_CALL(VantuEngine_RenderTexture_##name, "VantuEngine.RenderTexture::" #name, function)
RENDER_TEXTURE_CALL(Internal_GetWidth, RenderTexture_CUSTOM_Internal_GetWidth)
RENDER_TEXTURE_CALL(Internal_GetHeight, RenderTexture_CUSTOM_Internal_GetHeight)

#define TEXTURE_CALL(name, function)                                                                         \
    VANTU_INTERNAL_CALL(VantuEngine_Texture_##name, "VantuEngine.Texture::" #name, function)
TEXTURE_CALL(Internal_GetWidth, Texture_CUSTOM_Internal_GetWidth)
TEXTURE_CALL(Internal_GetHeight, Texture_CUSTOM_Internal_GetHeight)

#define TEXTURE2D_CALL(name, function)                                                                       \
    VANTU_INTERNAL_CALL(VantuEngine_Texture2D_##name, "VantuEngine.Texture2D::" #name, function)
TEXTURE2D_CALL(Internal_Create, Texture2D_CUSTOM_Internal_Create)
TEXTURE2D_CALL(INTERNAL_CALL_SetPixel, Texture2D_CUSTOM_INTERNAL_CALL_SetPixel)
TEXTURE2D_CALL(Apply, Texture2D_CUSTOM_Apply)
