// Internal calls of VantuEngine.Sprite and VantuEngine.SpriteRenderer: a sprite's rectangles
// and texture, a renderer's sprite and tint. A tightly packed sprite has no rectangle in its
// texture, so reading one raises.
#include "Runtime/Mono/HostBindings/BindingSupport.h"
#include "Runtime/Mono/HostBindings/InternalCallRegistry.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/Textures/Sprite.h"

namespace
{
// Bit 0 of the settings: packed; bit 1: the packing mode, set for rectangle packing.
constexpr uint32_t kSpritePacked = 1, kSpriteRectanglePacking = 2;

// Resolves self as a Sprite, while RendererReceiver does it for a SpriteRenderer. Which one a
// binding uses has to match the managed class it is registered under.
Sprite& Receiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<Sprite>(self, ClassID_Sprite, name);
}

SpriteRenderer& RendererReceiver(MonoObject* self, const char* name)
{
    return GetReceiverOrRaise<SpriteRenderer>(self, ClassID_SpriteRenderer, name);
}

// Tells whether the sprite lacks a rectangle in its texture; both texture rectangle getters ask
// this before reading.
bool IsTightlyPacked(const Sprite& sprite)
{
    const uint32_t settings = sprite.GetRenderData().settingsRaw;
    // Both bits count: settings 1 (packed, not rectangle) gives true, 3 (packed as a rectangle)
    // gives false, and 0 or 2 (not packed) give false whatever the mode bit says.
    return (settings & kSpritePacked) && !(settings & kSpriteRectanglePacking);
}

// Needs no packing check, unlike textureRect: it returns the sprite's own rectangle, not its place
// in the texture.
VANTU_BINDING Rectf Sprite_Get_Custom_PropRect(MonoObject* self)
{
    return Receiver(self, "get_rect").GetRect();
}

VANTU_BINDING MonoObject* Sprite_Get_Custom_PropTexture(MonoObject* self)
{
    // The texture is held as a PPtr, and the cast to Texture2D* resolves it to an object before it
    // is wrapped.
    return GetScriptingWrapper(static_cast<Texture2D*>(Receiver(self, "get_texture").GetTexturePPtr()));
}

VANTU_BINDING Rectf Sprite_Get_Custom_PropTextureRect(MonoObject* self)
{
    const Sprite& sprite = Receiver(self, "get_textureRect");
    // Has to run before the return below, since for a tightly packed sprite the stored rectangle
    // does not describe its area.
    if (IsTightlyPacked(sprite))
        RaiseVantuException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return sprite.GetRenderData().textureRect.rect;
}

// Here the receiver is the parameter named sprite. The output is written only after the packing
// check, so when that raises, the caller's vector keeps its old value.
VANTU_BINDING void Sprite_CUSTOM_Internal_GetTextureRectOffset(MonoObject* sprite, Vector2f* output)
{
    const Sprite& resolved = Receiver(sprite, "Internal_GetTextureRectOffset");
    if (IsTightlyPacked(resolved))
        RaiseVantuException("Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    *output = resolved.GetRenderData().textureRectOffset;
}

// The sprite is taken by instance ID, neither resolved nor checked: the renderer resolves it
// when it draws.
VANTU_BINDING void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(MonoObject* self, MonoObject* sprite)
{
    SpriteRenderer& renderer = RendererReceiver(self, "SetSprite_INTERNAL");
    // A null sprite becomes instance ID 0, the empty reference, which is how a script clears the
    // renderer's sprite.
    renderer.SetSprite(PPtr<Sprite>(sprite ? GetInstanceIDFromScriptingWrapper(sprite) : 0));
}

VANTU_BINDING void SpriteRenderer_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = RendererReceiver(self, "INTERNAL_get_color").GetColor();
}

// Colours cross by pointer in both directions; the setter reads the value during the call and does
// not change it.
VANTU_BINDING void SpriteRenderer_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    RendererReceiver(self, "INTERNAL_set_color").SetColor(*value);
}
} // namespace

// Sprite and SpriteRenderer are separate managed classes, so each has its own macro. An entry in
// the wrong one would register under a class that does not declare the method.
#define SPRITE_CALL(name, function)                                                                          \
    VANTU_INTERNAL_CALL(VantuEngine_Sprite_##name, "VantuEngine.Sprite::" #name, function)
SPRITE_CALL(get_rect, Sprite_Get_Custom_PropRect)
SPRITE_CALL(get_texture, Sprite_Get_Custom_PropTexture)
SPRITE_CALL(get_textureRect, Sprite_Get_Custom_PropTextureRect)
SPRITE_CALL(Internal_GetTextureRectOffset, Sprite_CUSTOM_Internal_GetTextureRectOffset)

#define SPRITE_RENDERER_CALL(name, function)                                                                 \
    VANTU_INTERNAL_CALL(VantuEngine_SpriteRenderer_##name, "VantuEngine.SpriteRenderer::" #name, function)
SPRITE_RENDERER_CALL(SetSprite_INTERNAL, SpriteRenderer_CUSTOM_SetSprite_INTERNAL)
SPRITE_RENDERER_CALL(INTERNAL_get_color, SpriteRenderer_CUSTOM_INTERNAL_get_color)
SPRITE_RENDERER_CALL(INTERNAL_set_color, SpriteRenderer_CUSTOM_INTERNAL_set_color)
