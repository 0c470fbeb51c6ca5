#pragma once
// What WWW.texture needs of the texture side: decoding downloaded image bytes into a 2D texture.
// The platform layer installs the decoder; until then a texture is made without pixels.
#include <cstddef>
#include <cstdint>

class Object;

// Decodes the bytes (null for none) into the texture; with markNonReadable its pixels go after
// the upload. False when the bytes are no image (the texture then shows the error image).
typedef bool WWWImageDecoder(Object& texture, const uint8_t* bytes, size_t length, bool markNonReadable);
// Null restores the default.
void SetWWWImageDecoder(WWWImageDecoder* decoder);
