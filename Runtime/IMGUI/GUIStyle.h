#pragma once
// How an immediate-mode control looks: a background and text colour per interaction state,
// offsets, font, alignment, and the placement of an image beside the text. This file holds the
// native style record that a managed GUIStyle owns, the content that controls display, the
// choice of the style state, the drawing of background, image and text, and the measuring the
// managed layout calls. Main thread only.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/IMGUI/GUIStyleRecord.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Text/UTF16String.h"

class Font;
class GUIState;
typedef struct _MonoObject MonoObject;
class Texture;
class TextMeshGenerator;

enum GUIStyleStateIndex
{
    kStyleNormal,
    kStyleHover,
    kStyleActive,
    kStyleFocused,
    kStyleOnNormal,
    kStyleOnHover,
    kStyleOnActive,
    kStyleOnFocused,
};

enum GUIImagePosition : int32_t
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3,
};

// The rect grown by the offset, and shrunk by it.
Rectf AddRectOffset(const RectOffset& offset, const Rectf& r);
Rectf RemoveRectOffset(const RectOffset& offset, const Rectf& r);
// The rect less the style's padding.
inline Rectf StyleContentRect(const GUIStyle& style, const Rectf& r)
{
    return RemoveRectOffset(style.padding, r);
}
inline ColorRGBAf StyleTextColor(const GUIStyleState& state)
{
    return ColorRGBAf{state.textColor[0], state.textColor[1], state.textColor[2], state.textColor[3]};
}

struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0; // texture instance ID; 0 = none

    // Filled from a managed GUIContent (text, image, tooltip); a null one is reported ("GUIContent
    // is null. Use GUIContent.none.") and gives empty content. The scripting bindings define
    // these, where the managed object's fields are known (GUIContentConversion.cpp). Main thread.
    static void FromScripting(MonoObject* content, GUIContent& out);
    // The same into one process-wide record, valid until the next call.
    static GUIContent& FromScriptingTemp(MonoObject* content);
};

// The style's font, else the default font, else the built-in "Arial.ttf" (reported when
// missing: null).
Font* GetStyleFont(const GUIStyle& style);

const GUIStyleState& PickStyleState(const GUIStyle& style, const GUIState& state, bool hover, bool active,
                                    bool on, bool hasKeyboardFocus);
void DrawStyle(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
               bool hover, bool active, bool on, bool hasKeyboardFocus);
void DrawStyleBackground(const GUIStyle& style, GUIState& state, const Rectf& rect,
                         const GUIStyleState& styleState);
void DrawStyleContent(const GUIStyle& style, GUIState& state, const Rectf& rect, const GUIContent& content,
                      const GUIStyleState& styleState);

TextMeshGenerator* GetStyleGenerator(const GUIStyle& style, const Rectf& rect, const GUIContent& content,
                                     ColorRGBA color);
TextMeshGenerator* GetMeasureGenerator(const GUIStyle& style, const Rectf& rect, const GUIContent& content);

// The content layout inside the content rectangle c: where the image and the text go.
struct GUIContentLayout
{
    Rectf imageRect, textRect;
    float totalWidth = 0, totalHeight = 0;
};
GUIContentLayout LayoutGUIContent(const Rectf& c, float imageWidth, float imageHeight, float textWidth,
                                  float textHeight, int imagePosition, int alignment, Vector2f contentOffset);

// The GUI colour as the GUI code sees it: colour a times b per component.
ColorRGBAf MultiplyColors(const ColorRGBAf& a, const ColorRGBAf& b);
ColorRGBA ToColor32(const ColorRGBAf& color);
Texture* ResolveTexture(int32_t instanceID);

// The built-in skin table (three slots, only slot 0 is filled): the object's instance ID or 0.
int32_t GetBuiltinSkin(int index);
