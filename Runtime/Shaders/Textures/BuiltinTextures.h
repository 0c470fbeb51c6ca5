#pragma once
// The small textures the engine makes by code once the graphics device exists: plain colours,
// a grey ramp, a flat normal map, a random-rotation table for shadow filtering, the light
// attenuation ramp, the halo falloff disc, a default texture per dimension and the 3D dither
// mask. They are bound to the device's built-in texture environments under fixed names.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;

// Once per process (a second call does nothing); binds the device's texture environments.
void InitializeBuiltinTextures();
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
TextureID GetBlackTextureID();
// Indexed by texture dimension: 2 the default 2D texture, 3 the 3D one (0 without 3D textures),
// 4 the cube map, 5 the same as 2; 0 for anything else.
TextureID GetDefaultTextureID(int dimension);

// The values the textures hold, exposed for their tests.
uint8_t BuiltinHaloAlpha(int x, int y, int width, int height);
// 16-bit (LumAlpha16) or 8-bit (Alpha8) attenuation at pixel x of a width-wide row.
uint32_t BuiltinAttenuationValue(int x, int width, bool sixteenBit);
// The dither mask's 16 slices of 4x4 bytes.
void BuildDitherMask(uint8_t out[16 * 16]);
