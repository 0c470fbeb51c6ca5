#pragma once
// Software decoding of compressed texture data into RGBA32 pixels, for formats the driver
// cannot take and for reading pixels of compressed textures.
#include <cstdint>

// PVRTC (30 to 33) and ETC2 (45 to 47); false and nothing written for any other format. The
// source holds one level of the format's image size (see TextureFormat.h); the destination's
// pitch is destinationWidth * 4 and only pixels inside the destination size are written.
bool DecompressNativeTextureFormat(int format, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination);
