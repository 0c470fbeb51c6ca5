#pragma once
// Sprites in the content sources. An object of class Sprite may carry, beside its fields,
//   "sprite": {"texture": {"m_FileID": 0, "m_PathID": 2}, "rect": [x, y, width, height],
//              "pivot": [0.5, 0.5], "pixelsToUnits": 100, "border": [l, b, r, t]}
// (pivot, pixelsToUnits and border optional); the builder fills the rectangle, pivot offset,
// border, scale and the render data: a quad in world units around the pivot whose texture
// coordinates the sprite derives when it loads. In place of "rect", "atlasImage" names an image
// of the texture's atlas (AtlasSource.h): the rectangle is where the packer put it.
#include <functional>
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kSpriteSourceMember = "sprite";

// The rectangle [x, y, width, height] in pixels of an atlas image, for a texture reference.
typedef std::function<bool(const Json& texture, const std::string& image, float* rect, std::string& error)>
    AtlasRectLookup;

bool ExpandSpriteSource(const Json& sprite, Json& fields, std::string& error,
                        const AtlasRectLookup& atlasRect = AtlasRectLookup());
