#pragma once
// Textures in the content sources. An object of class Texture2D may carry, beside its fields,
//   "image": {"file": "logo.png", "format": "RGBA32", "mipmap": false}
// naming a PNG or JPEG file in the source's folder (or below it); the builder decodes it,
// converts it to the format (RGBA32, ARGB32, RGB24, Alpha8, RGB565, ARGB4444, RGBA4444,
// BGRA32, BGR24; RGBA32 when left out), builds the mip chain when asked and fills the size,
// format and "image data" fields from it. The dump shows a texture's pixels as a short summary.
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kTextureImageMember = "image";

// Lays the image's fields over the source's fields; false with a message naming the problem.
bool ExpandTextureImage(const Json& image, const std::string& sourceFolder, Json& fields, std::string& error);
// Replaces a texture's "image data" hex by a summary of its pixels.
void SummarizeTexturePixels(Json& fields);
// The format's name as the sources spell it, or null.
const char* TextureFormatSourceName(int format);
