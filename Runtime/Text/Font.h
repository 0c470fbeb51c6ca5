#pragma once
// The font asset: the metrics of a set of characters and the texture and material that carry
// their pictures. A static font's characters come from its content file; a dynamic font
// (m_ConvertCase -2) carries the raw font file and family names, and rasterises characters on
// demand, per size and style, into its single-channel texture (DynamicFontTexture.cpp).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Shaders/Textures/Rectf.h"
#include "Runtime/Text/UTF16String.h"

typedef struct FT_FaceRec_* FT_Face;
class Texture;
class Texture2D;
struct TextFormatChange;
namespace Vantu
{
class Material;
}

enum FontStyleBits
{
    kFontStyleBold = 1,
    kFontStyleItalic = 2,
};

constexpr int kDynamicFontConvertCase = -2;

// A rectangle serialized as "Rectf" (version 2).
struct SerializedRectf
{
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect.x, "x");
        transfer.Transfer(rect.y, "y");
        transfer.Transfer(rect.width, "width");
        transfer.Transfer(rect.height, "height");
    }
};

struct CharacterInfo
{
    uint32_t index = uint32_t(-1);
    Rectf uv;
    Rectf vert;
    float width = 0;
    int size = 0;
    int style = 0;
    int lastUsedFrame = 0;
    bool flipped = false;
    // Where a lookup entry's record sits in the font's character list (not serialized): a
    // request stamps that record, which is what a texture rebuild reads.
    uint32_t listPosition = uint32_t(-1);

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(index, "index");
        SerializedRectf uvField{uv}, vertField{vert};
        transfer.Transfer(uvField, "uv");
        transfer.Transfer(vertField, "vert");
        transfer.Transfer(width, "width");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
    }
};

// Family name and style bits (bit 0 bold, bit 1 italic).
typedef std::pair<std::string, int> FontFaceKey;
typedef std::map<FontFaceKey, FT_Face> FontFaceCache;

struct IntRect
{
    int x, y, width, height;
};
struct IntPoint
{
    int x, y;
};
// Free corner points in order of x + y, then x.
struct IntPointOrder
{
    bool operator()(const IntPoint& a, const IntPoint& b) const
    {
        if (a.x + a.y != b.x + b.y)
            return a.x + a.y < b.x + b.y;
        return a.x < b.x;
    }
};

// A rasterised glyph (Font::RenderGlyph): 8-bit pixels, placement relative to the pen, advance.
struct RenderedGlyph
{
    std::vector<uint8_t> pixels; // empty when width times rows is 0
    int width = 0, rows = 0, pitch = 0;
    Rectf placement;
    float advance = 0;
};

class Font : public NamedObject
{
    VANTU_OBJECT_CLASS(Font, NamedObject)
  public:
    typedef std::pair<uint16_t, uint16_t> KerningPair;
    // Pairs compare by the low 8 bits of each code read as signed values: a pair stored with a
    // code above 255 applies to every code of that low byte, and the table keeps one of them.
    struct KerningPairLess
    {
        bool operator()(const KerningPair& a, const KerningPair& b) const
        {
            const int8_t a0 = int8_t(a.first & 0xFF), b0 = int8_t(b.first & 0xFF);
            if (a0 != b0)
                return a0 < b0;
            return int8_t(a.second & 0xFF) < int8_t(b.second & 0xFF);
        }
    };
    typedef std::map<KerningPair, float, KerningPairLess> KerningValues;

    explicit Font(MemoryLabel label);
    ~Font() override;
    void Reset() override;
    void AwakeAfterLoad(int32_t awakeMode) override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Character mapping and lookups.
    int GetCharacterIndex(int character) const;
    void GetCharacterRenderInfo(int character, int size, int style, Rectf& vert, Rectf& uv, bool& flipped);
    bool HasCharacterInTexture(int character, int size, int style);
    bool HasCharacter(int character);
    float GetCharacterWidth(int character, int size = 0, int style = 0);
    float GetLineSpacing(int size = 0) const;
    bool IsDynamic() const { return m_ConvertCase == kDynamicFontConvertCase; }
    void AddCharacterInfo(int character, const Rectf& uv, const Rectf& vert, float width, bool flipped, int size,
                          int style);
    void RebuildCharacterLookup();
    void SetFontNames(const std::vector<std::string>& names);

    // Dynamic glyphs (DynamicFontTexture.cpp).
    void LoadFontData();
    bool RenderGlyph(int character, int size, int style, RenderedGlyph& glyph);
    bool AddCharacterToTexture(int character, int size, int style);
    bool ResetCachedTexture();
    void GrowTexture(int largestSize);
    // Makes sure every character of the text is in the texture; runs are the text's markup.
    bool CacheFontForText(const UTF16* text, int length, int size = 0, int style = 0,
                          const std::vector<TextFormatChange>* runs = nullptr);
    // The widest or tallest glyph picture (in pixels, before padding and spacing) that a block of
    // the largest texture holds for a character of this size; larger glyphs are left out.
    int GetLargestGlyphExtent(int size) const;
    // While a caller tries one text at many sizes, the texture-size error is logged only once.
    void BeginTextureErrorOnce() { ++m_TextureErrorOnce; }
    void EndTextureErrorOnce()
    {
        if (--m_TextureErrorOnce == 0)
            m_TextureErrorLogged = false;
    }

    // Fields the layout and the bindings read and write.
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    KerningValues& GetKerningValuesForEdit() { return m_KerningValues; }
    float GetKerning() const { return m_Kerning; }
    void SetKerning(float kerning) { m_Kerning = kerning; }
    float GetLineSpacingField() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int mode) { m_ConvertCase = mode; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }
    unsigned GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(unsigned style) { m_DefaultStyle = style; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }
    PPtr<Vantu::Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Vantu::Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    const std::vector<char>& GetFontData() const { return m_FontData; }
    std::vector<char>& GetFontDataForEdit() { return m_FontData; }
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }
    std::vector<std::string>& GetFontNamesForEdit() { return m_FontNames; }
    std::vector<PPtr<Font>>& GetFallbackFonts() { return m_FallbackFonts; }
    FontFaceCache& GetFaceCache() { return m_FaceCache; }
    const std::vector<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    std::vector<CharacterInfo>& GetCharacterRectsForEdit() { return m_CharacterRects; }
    unsigned GetTexWidth() const { return m_TexWidth; }
    unsigned GetTexHeight() const { return m_TexHeight; }
    unsigned GetBlockSize() const { return m_BlockSize; }
    void SetTextureSize(unsigned width, unsigned height) { m_TexWidth = width, m_TexHeight = height; }

  private:
    // The entry for a lookup after normalising size and style; null when there is none.
    const CharacterInfo* FindCharacter(int character, int& size, int& style, bool& fromDirectTable);
    // Marks a found entry and its record in the character list as used this frame.
    void StampUsed(const CharacterInfo& entry);
    void NormaliseOverrides(int& size, int& style) const;
    void ApplyOldPixelScale();
    void CloseFaces();
    void ResetPacking();
    bool FindPlace(int width, int height, IntRect& placed);
    Texture2D* GetDynamicTexture() const;

    KerningValues m_KerningValues;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int m_CharacterSpacing = 1;
    int m_CharacterPadding = 0;
    int m_AsciiStartOffset = 0;
    int m_FontSize = 0;
    int m_ConvertCase = 0;
    PPtr<Vantu::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<CharacterInfo> m_SortedCharacters;
    CharacterInfo m_DirectTable[256];
    std::vector<char> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;

    // Packing state of the dynamic texture.
    std::vector<IntRect> m_UsedRects;
    std::set<IntPoint, IntPointOrder> m_FreePoints;
    std::set<IntPoint, IntPointOrder>::iterator m_SearchPosition;
    unsigned m_TexWidth = 256, m_TexHeight = 256;
    unsigned m_BlockSize = 1;
    unsigned m_BlockIndex = 0;

    // A glyph larger than the texture can hold was reported (once per font).
    bool m_OversizedGlyphReported = false;
    int m_TextureErrorOnce = 0;
    bool m_TextureErrorLogged = false;

    unsigned m_DefaultStyle = 0;
    float m_Ascent = 0;
    int m_FontRenderingMode = 0;
    FontFaceCache m_FaceCache;
};

template <class TransferFunction> void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_Texture, "m_Texture", 1);
        transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
        return;
    }
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's characters are made at run time: it writes none and discards what it reads.
    std::vector<CharacterInfo> noCharacters;
    const bool dynamicBefore = IsDynamic();
    transfer.Transfer(dynamicBefore ? noCharacters : m_CharacterRects, "m_CharacterRects");
    if (transfer.IsReading() && IsDynamic())
        m_CharacterRects.clear();
    transfer.Transfer(m_Texture, "m_Texture", 1);
    transfer.Transfer(m_KerningValues, "m_KerningValues", 1);
    transfer.Transfer(m_PixelScale, "m_PixelScale", 1);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", 1);
    transfer.Align();
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", 1);
    if (transfer.IsReading())
        m_FontSize = fontSize >= -2147483648.0f && fontSize < 2147483648.0f ? int(fontSize) : 0;
    transfer.Transfer(m_Ascent, "m_Ascent", 1);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", 1);
    transfer.Transfer(m_FontNames, "m_FontNames", 1);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", 1);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

void RegisterClass_Font();

// What a text mesh or other text user needs when a font changes its characters: the text
// generation cache flushes and the text meshes regenerate. Filled by the text mesh code.
void RebuildAllTextMeshes();
// The managed side's rebuild callback ("InvokeFontTextureRebuildCallback_Internal"): the
// scripting bindings install it; null calls nothing.
typedef void (*FontTextureRebuiltCallback)(Font& font);
void SetFontTextureRebuiltCallback(FontTextureRebuiltCallback callback);
FontTextureRebuiltCallback GetFontTextureRebuiltCallback();
