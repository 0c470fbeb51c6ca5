#pragma once
// The process-wide cache of laid-out text: one generator per (font, text, settings), holding
// the layout as a mesh plus the cursor position of every character. Generators not used for
// six frames are dropped at the start of a frame; all are dropped when a dynamic font rebuilds
// its texture. Main thread only; a pointer from Get is valid for the current frame's work.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Text/TextLayout.h"
#include "Runtime/Text/UTF16String.h"

class Font;
class Mesh;
class ChannelAssigns;

class TextMeshGenerator
{
  public:
    static TextMeshGenerator* Get(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                                  float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                  ColorRGBA color, int fontSize = 0, int fontStyle = 0);
    static void GarbageCollect();
    static void Flush();
    static size_t GetCacheSize();

    Vector2f GetRawTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;
    Font* GetFont() const;
    void RenderRaw(const ChannelAssigns& channels);

    Mesh* GetMesh() const { return m_Mesh; }
    const Rectf& GetTextRect() const { return m_TextRect; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    int GetFontSize() const { return m_FontSize; }
    ~TextMeshGenerator();

  private:
    TextMeshGenerator() = default;
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    void Generate();
    void BuildMesh(const TextLayout& layout, const dynamic_array<TextVertex>& vertices);

    float m_WrapWidth = 0;
    int m_Anchor = 0;
    int m_Alignment = 0;
    float m_LineSpacing = 1;
    float m_TabSize = 4;
    bool m_RichText = false;
    int32_t m_Font = 0;
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA m_Color;
    bool m_PixelCorrect = false;
    Rectf m_TextRect;
    UTF16String m_Text;
    Mesh* m_Mesh = nullptr;
    dynamic_array<Vector2f> m_CursorPositions{kMemUTF16String};
    int m_LastUsedFrame = 0;
};

// The built-in font resource "Arial.ttf", looked up once and kept.
Font* GetBuiltinFont();
