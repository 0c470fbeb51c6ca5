#pragma once
// The scripts' text generator: a record the managed object owns, filled by laying a text out
// into a box with an anchor, a pivot and a wrap mode (two of which change the font size until
// the text fits). Nothing is cached: every populate lays the text out again. The result's
// y axis points up.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Text/TextLayout.h"

class Font;

// The scripts' UICharInfo and UILineInfo records, 12 and 8 bytes.
struct TextCharacterRecord
{
    float x, y, advance;
};
struct TextLineRecord
{
    int32_t startCharacter;
    int32_t height;
};
static_assert(sizeof(TextCharacterRecord) == 12 && sizeof(TextLineRecord) == 8);

enum TextWrapMode
{
    kTextWrapBox = 0,
    kTextWrapNone = 1,
    kTextWrapShrink = 2,
    kTextWrapGrow = 3,
    kTextWrapBestFit = 4,
};

struct TextGenerator
{
    // The text label of the layout's arrays: the label table has no label named for text, and
    // the text code keeps its strings and layout buffers under the UTF-16 string label.
    dynamic_array<TextVertex> vertices{kMemUTF16String};
    dynamic_array<TextCharacterRecord> characters{kMemUTF16String};
    dynamic_array<TextLineRecord> lines{kMemUTF16String};
    bool valid = false;
    Vector2f extents{0, 0};
    int32_t vertexCount = 0;

    bool Populate(const UTF16String& text, Font* font, ColorRGBA color, int size, int style, bool richText,
                  int wrapMode, int anchor, Vector2f extents, Vector2f pivot);
};

// Each channel clamped to 0..1 (not a number counts as 0), times 255, rounded.
ColorRGBA ColorFromScriptFloats(float r, float g, float b, float a);
