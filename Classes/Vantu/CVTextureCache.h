#pragma once
// The video texture cache functions: pixel buffers turned into GL textures without the caller
// copying pixels, for the rendering surface's readable target, decoded movie frames and camera
// frames. Every function first asks whether the cache may be used, so callers call them
// unconditionally and fall back to plain GL textures when they get nothing. Ownership of every
// object made here passes to the caller, who releases it with ReleaseCVObject.
//
// Textures hold 32-bit BGRA frames seen by GL as RGBA. Main thread only.
#include <cstdint>

bool IsCVTextureCacheSupported();
// For the main display's context; null when unsupported or on failure (printed).
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
void* CreateCVTextureFromPixelBuffer(void* cache, void* pixelBuffer, int32_t width, int32_t height,
                                     int32_t format, int32_t internalFormat, int32_t type);
uint32_t GetCVTextureName(void* texture);
void* CreateGLCompatiblePixelBuffer(uint32_t width, uint32_t height);
// The new buffer goes to `outPixelBuffer` also when the texture cannot be made.
void* CreateCVTextureAndPixelBuffer(void* cache, uint32_t width, uint32_t height, void** outPixelBuffer);
// Null is ignored.
void ReleaseCVObject(void* object);
