#pragma once
// PNG and JPEG files held in memory decoded into a 2D texture. Images larger than the device's
// maximum texture size on either edge are refused before anything is allocated for them.
#include <cstddef>
#include <cstdint>
#include <vector>

class Texture2D;

// JPEG into RGB24, PNG into ARGB32, at the texture's current mip setting, decoded straight into
// the texture's level 0; false when the data is not of that kind or cannot be decoded (a failure
// past the header leaves the texture resized and part written). The compressed form (an RGBA32
// copy handed back in compressionBuffer for a device that loads images compressed) is never made:
// the OpenGL ES devices load no image compressed, so compress is ignored and compressionBuffer is
// left empty.
bool LoadJPEGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                         std::vector<uint8_t>& compressionBuffer);
bool LoadPNGIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                        std::vector<uint8_t>& compressionBuffer);
// Tries JPEG, then PNG; when neither takes the data the texture shows the built-in 8x8 error
// image. The answer is true in both cases: the texture is usable. With markNonReadable the pixels go after
// the upload and the texture cannot be reloaded. Rebuilds the mips and uploads in every case. Compression is
// never asked of the decoders: the OpenGL ES devices load no image compressed.
bool LoadMemoryImageIntoTexture(Texture2D& texture, const uint8_t* bytes, size_t length, bool compress,
                                bool markNonReadable);
