#pragma once
// The native record of a GUI style: a name, eight interaction states (background texture and
// text colour), four rectangle offsets, a font and the text layout and sizing settings.
// References are held as instance IDs. A managed GUIStyle, GUIStyleState or RectOffset points at
// one of these; the immediate-mode GUI draws and measures with it, and the scripting host stores
// it in script fields and skins. Only the clip offset is not serialized.
#include <cstdint>
#include <string>

struct GUIContent;
struct Rectf;
struct Vector2f;
class Font;

struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

struct GUIStyleState
{
    int32_t background = 0; // a Texture2D
    float textColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct GUIStyle
{
    static const int kStateCount = 8;
    // In serialized order, after the name and the states.
    static const int kReferenceCount = kStateCount + 1;

    std::string name;
    GUIStyleState states[kStateCount];
    RectOffset border, margin, padding, overflow;
    int32_t font = 0; // a Font
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t clipping = 0; // 0 overflow, else clip to the content area
    int32_t imagePosition = 0;
    float contentOffset[2] = {0.0f, 0.0f};
    float clipOffset[2] = {0.0f, 0.0f}; // set while a text field scrolls; not serialized
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    // Stored right after the font in a skin; the transfer writes the fields by name, in the
    // stored order.
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    bool stretchWidth = true;
    bool stretchHeight = false;

    // The eight state backgrounds, then the font.
    int32_t& Reference(int index) { return index < kStateCount ? states[index].background : font; }

    // Copies every field, the name included.
    void CopyConstruct(const GUIStyle& other);

    // The measuring the managed layout calls (GUIStyle.cpp).
    Vector2f CalcSize(const GUIContent& content) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const;
    float GetLineHeight() const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int index) const;
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, Vector2f point) const;
    // Styles without a font of their own use this one; null selects the built-in "Arial.ttf".
    static void SetDefaultFont(Font* font);
};
