#pragma once
// Rich-text markup: tags that change style, colour, size or material for a stretch of text, or
// place an image quad. Parsing gives one format run per tag; when the tags do not nest, the
// list is empty and the text shows as written.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Text/UTF16String.h"

enum FormatFlags
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatQuad = 32,
    kFormatClose = 0x8000,
};

struct TextFormatChange
{
    int position = 0; // index of the tag's '<'
    int length = 0;   // '<' to '>' inclusive; 0 for the automatic end of a quad
    ColorRGBA color{255, 255, 255, 255};
    int size = 0;
    int material = 0;
    Rectf quadRect{0, 0, 1, 1};
    int flags = 0;
};

namespace RichText
{
void Parse(const UTF16* text, int length, std::vector<TextFormatChange>& runs, float scale);
ColorRGBA ParseColour(const char* text);
} // namespace RichText
