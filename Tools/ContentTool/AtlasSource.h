#pragma once
// Atlas textures in the content sources. An object of class Texture2D may carry, beside its
// fields,
//   "atlas": {"files": ["cell.png", "frame.png"], "padding": 2, "extrude": 2, "maxSize": 1024}
// naming PNG or JPEG files in the source's folder (or below it); the builder gives each image a
// border of "extrude" pixels that repeat its outermost ones (so that filtering at a sprite's edge
// sees the sprite, not its neighbour or the gap), packs them side by side with the engine's
// texture packer, "padding" pixels apart, into one ARGB32 texture without mips (padding, extrude
// and maxSize optional: 2, 2 and 1024), and fills the texture's size, format and "image data"
// fields; the texture clamps unless its fields give "m_TextureSettings" a "m_WrapMode".
// A sprite of the same file takes its rectangle from the atlas by naming one of the files:
//   "sprite": {"texture": {"m_FileID": 0, "m_PathID": 100}, "atlasImage": "cell.png", ...}
#include <map>
#include <string>
#include <vector>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kTextureAtlasMember = "atlas";

struct AtlasLayout
{
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // ARGB32, bottom row first
    // Each file's rectangle in atlas pixels, inside its extruded border: x, y, width, height.
    std::map<std::string, std::vector<float>> rects;
};

// Packs the atlas a source describes; false with a message naming the problem.
bool PackAtlasSource(const Json& atlas, const std::string& sourceFolder, AtlasLayout& layout, std::string& error);
// Lays the packed atlas's fields over the source's fields.
void ExpandAtlasTexture(const AtlasLayout& layout, Json& fields);
