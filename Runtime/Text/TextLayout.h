#pragma once
// Lays one UTF-16 text out with a font: a quad per character (texture coordinates into the
// font's texture, a colour), triangle indices per material, the cursor position and advance of
// each character, the start and height of each line and the rectangle the text covers. Applies
// the rich-text markup, kerning, tab stops, word wrapping, a height limit, per-line alignment
// and whole-pixel rounding. y grows downward from the top of the first line; each line is
// aligned around x = 0.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/UTF16String.h"

class Font;

// One vertex of laid-out text, 24 bytes: the scripts' UIVertex has the same layout.
struct TextVertex
{
    float x, y, z;
    ColorRGBA color;
    float u, v;
};
static_assert(sizeof(TextVertex) == 24);

constexpr int kMaxTextMaterials = 8;
// 16-bit vertex indices: four vertices per character, one position more for the line end.
int ClampedTextLength(int length);

struct TextLayoutSettings
{
    ColorRGBA color{255, 255, 255, 255};
    int size = 0;               // 0: the font's own size
    Vector2f extents{0, 0};     // width <= 0: no wrapping; height: limit of the text's height
    bool richText = false;
    int style = 0;
    float lineSpacing = 1.0f;
    int alignment = 0;          // 0 left, 1 centre, 2 right
    int tabSize = 4;            // pixels between tab stops
    bool pixelCorrect = false;
    float scale = 1.0f;
};

class TextLayout
{
  public:
    TextLayout(const UTF16* text, int length, Font& font, const TextLayoutSettings& settings,
               dynamic_array<TextVertex>& output);
    // Lets a caller hand one material's indices storage of its own (its stack or temporary
    // memory) to fill first; beyond its capacity the indices grow into the text label.
    void SetIndexStorage(int material, uint16_t* storage, size_t capacity);

    bool Prepare();
    bool Run();
    bool LayoutText(bool fitRequired);
    Rectf GetTextRect() const;

    int GetCharacterCount() const { return m_Count; }
    int GetVertexCount() const { return m_VertexCount; }
    int GetMaterialCount() const { return m_MaterialCount; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }
    // Whether the font could put every character into its texture (always true for static fonts).
    bool AreCharactersInTexture() const { return m_CharactersInTexture; }
    const dynamic_array<uint16_t>& GetIndices(int material) const { return m_Indices[material]; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const std::vector<float>& GetAdvances() const { return m_Advances; }
    const std::vector<int>& GetLineStarts() const { return m_LineStarts; }
    const std::vector<float>& GetLineHeights() const { return m_LineHeights; }

  private:
    struct FormatEntry
    {
        int style;
        ColorRGBA color;
        int size;
        int material;
    };

    float Round(float v) const;
    float LineHeightOf(int size) const;
    void Collapsed(int index);
    void MoveDown(int from, int to, float dy);
    void MoveCharacters(int from, int to, float dx, float dy);
    void AlignLine(int from, int count, float width);
    void ApplyRuns(int& i);
    void Space(int i);
    void Tab(int i);
    bool LineEnd(int i);
    bool Character(int i, UTF16 c);

    UTF16String m_Text;
    Font& m_Font;
    TextLayoutSettings m_Settings;
    dynamic_array<TextVertex>& m_Vertices;
    std::vector<TextFormatChange> m_Runs;
    size_t m_NextRun = 0;
    std::vector<FormatEntry> m_Stack;

    int m_Count = 0;
    int m_PixelSize = 0;
    int m_MaterialCount = 1;
    int m_SmallestRunSize = 0x7FFFFFFF;
    float m_BaseLineHeight = 0;
    bool m_CharactersInTexture = true;
    int m_VertexCount = 0;

    dynamic_array<uint16_t> m_Indices[kMaxTextMaterials] = {
        dynamic_array<uint16_t>(kMemUTF16String), dynamic_array<uint16_t>(kMemUTF16String),
        dynamic_array<uint16_t>(kMemUTF16String), dynamic_array<uint16_t>(kMemUTF16String),
        dynamic_array<uint16_t>(kMemUTF16String), dynamic_array<uint16_t>(kMemUTF16String),
        dynamic_array<uint16_t>(kMemUTF16String), dynamic_array<uint16_t>(kMemUTF16String)};
    std::vector<Vector2f> m_CursorPositions;
    std::vector<float> m_Advances;
    std::vector<int> m_LineStarts;
    std::vector<float> m_LineHeights;
    std::vector<float> m_CharLineHeights;

    float m_PenX = 0, m_PenY = 0;
    int m_LineStart = 0, m_WordStart = 0;
    float m_LineWidth = 0, m_WordWidth = 0, m_PendingSpace = 0;
    float m_LineEndX = 0, m_WordStartX = 0;
    float m_LineHeight = 0, m_Widest = 0;
    float m_FirstLineOffset = 0;
    bool m_FirstLine = true;
    int m_Previous = -1;
};
