#pragma once
// Sprites in the content sources. An object of class Sprite may carry, beside its fields,
//   "sprite": {"texture": {"m_FileID": 0, "m_PathID": 2}, "rect": [x, y, width, height],
//              "pivot": [0.5, 0.5], "pixelsToUnits": 100, "border": [l, b, r, t]}
// (pivot, pixelsToUnits and border optional); the builder fills the rectangle, pivot offset,
// border, scale and the render data: a quad in world units around the pivot whose texture
// coordinates the sprite derives when it loads.
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kSpriteSourceMember = "sprite";

bool ExpandSpriteSource(const Json& sprite, Json& fields, std::string& error);
