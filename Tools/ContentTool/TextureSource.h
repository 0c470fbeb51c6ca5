#pragma once
// Textures in the content sources. An object of class Texture2D may carry, beside its fields,
//   "image": {"file": "logo.png", "format": "RGBA32", "mipmap": false}
// naming a PNG or JPEG file in the source's folder (or below it); the builder decodes it,
// converts it to the format (RGBA32, ARGB32, RGB24, Alpha8, RGB565, ARGB4444, RGBA4444,
// BGRA32, BGR24; RGBA32 when left out), builds the mip chain when asked and fills the size,
// format and "image data" fields from it. The dump shows a texture's pixels as a short summary.
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

class Image;

constexpr const char* kTextureImageMember = "image";

// Lays the image's fields over the source's fields; false with a message naming the problem.
bool ExpandTextureImage(const Json& image, const std::string& sourceFolder, Json& fields, std::string& error);
// Decodes the PNG or JPEG `file`, a path below the source's folder, whole or not at all.
bool DecodeSourceImage(const std::string& sourceFolder, const std::string& file, Image& decoded,
                       std::string& error);
// The size, format and "image data" fields of a texture holding these pixels.
void SetTexturePixelFields(Json& fields, int width, int height, int format, bool mipmap, const uint8_t* pixels,
                           int64_t imageSize);
// Replaces a texture's "image data" hex by a summary of its pixels.
void SummarizeTexturePixels(Json& fields);
// The format's name as the sources spell it, or null.
const char* TextureFormatSourceName(int format);
