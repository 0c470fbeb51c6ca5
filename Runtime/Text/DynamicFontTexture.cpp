// A dynamic font's glyphs: rasterised with FreeType on request and packed into the font's
// single-channel texture. When the texture is full it is cleared and refilled with what the
// current frame needs, and grown when even that does not fit; every cached text mesh is then
// regenerated, since all earlier texture coordinates became invalid.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Loading/BuiltinResourceManager.h"
#include "Runtime/Player/Startup/PlayerLoop.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/RichText.h"

namespace
{
constexpr int kMaxDynamicTextureSize = 4096;
int g_RebuildNesting = 0;

unsigned NextPowerOfTwo(unsigned value)
{
    unsigned result = 1;
    while (result < value && result < (1u << 30))
        result <<= 1;
    return result;
}

int MaxDynamicTextureSize()
{
    int maximum = kMaxDynamicTextureSize;
    if (GetGfxDevice() && GetGraphicsCaps().maxTextureSize > 0)
        maximum = std::min(maximum, GetGraphicsCaps().maxTextureSize);
    return maximum;
}

bool Overlaps(const IntRect& a, const IntRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool DeviceTakesPartialUploads()
{
    return !GetGraphicsCaps().noPartialTextureUploads;
}

// Glyphs go straight to the device when it takes partial uploads and already holds the
// texture; otherwise (no device yet, or one without partial uploads) into the texture's image
// in memory, which is sent whole at the end of the request.
bool CanUploadPartially(const Texture2D& texture)
{
    return DeviceTakesPartialUploads() && GetGfxDevice() != nullptr && texture.IsUploaded();
}

// Clears the texture on the device by uploading zeros over all of it; false when the zeros
// cannot be had.
bool UploadZeros(Texture2D& texture, int width, int height)
{
    const size_t bytes = size_t(width) * size_t(height);
    uint8_t onStack[1984] = {};
    dynamic_array<uint8_t> temporary(kMemTempAlloc);
    const uint8_t* zeros = onStack;
    if (bytes > sizeof(onStack))
    {
        if (!temporary.resize(bytes))
            return false;
        zeros = temporary.data();
    }
    GetGfxDevice()->UploadTextureSubData2D(texture.GetTextureID(), zeros, 0, 0, 0, width, height, kTexFormatAlpha8,
                                           texture.GetActiveTextureColorSpace());
    return true;
}

struct FormatEntry
{
    int style;
    int size;
};
} // namespace

void Font::ResetPacking()
{
    m_UsedRects.clear();
    m_FreePoints.clear();
    m_FreePoints.insert(IntPoint{0, 0});
    m_SearchPosition = m_FreePoints.begin();
    m_BlockIndex = 0;
}

Texture2D* Font::GetDynamicTexture() const
{
    return dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
}

void Font::LoadFontData()
{
    // Faces of earlier font data point into it: the data may have been read anew since.
    CloseFaces();
    if (m_FontData.empty())
        return;
    FT_Face face = nullptr;
    const FT_Byte* data = reinterpret_cast<const FT_Byte*>(m_FontData.data());
    // Without a started library the open fails too (FreeType refuses a null library).
    if (!FontEngine::GetLibrary() ||
        FT_New_Memory_Face(FontEngine::GetLibrary(), data, FT_Long(m_FontData.size()), 0, &face) != 0)
    {
        ErrorStringObject("Failed to load font from memory", GetInstanceID());
        return;
    }
    const std::string family = face->family_name ? face->family_name : "Unreadeable font name.";
    if (m_FontNames.empty() || m_FontNames[0] != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    int style = 0;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        style |= kFontStyleBold;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        style |= kFontStyleItalic;
    auto put = [this](const FontFaceKey& key, FT_Face value) {
        auto present = m_FaceCache.find(key);
        if (present != m_FaceCache.end() && present->second && present->second != value)
            FT_Done_Face(present->second);
        m_FaceCache[key] = value;
    };
    put(FontFaceKey(family, style), face);
    if (style != 0)
    {
        FT_Face plain = nullptr;
        if (FT_New_Memory_Face(FontEngine::GetLibrary(), data, FT_Long(m_FontData.size()), 0, &plain) == 0)
            put(FontFaceKey(family, 0), plain);
    }
}

bool Font::RenderGlyph(int character, int size, int style, RenderedGlyph& glyph)
{
    glyph = RenderedGlyph();
    if (size == 0)
        size = m_FontSize;
    const int requested = style | int(m_DefaultStyle);
    FT_Face face = FontEngine::FindFace(m_FaceCache, m_FontNames, m_FallbackFonts, requested, unsigned(character));
    if (!face)
    {
        Font* builtin = GetBuiltinResource<Font>("Arial.ttf");
        if (builtin && builtin != this)
            face = FontEngine::FindFace(builtin->m_FaceCache, m_FontNames, builtin->m_FallbackFonts, requested,
                                        unsigned(character));
    }
    if (!face)
        return false;

    const bool synthBold = (requested & kFontStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    const bool synthItalic = (requested & kFontStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    FT_Matrix matrix;
    matrix.xx = synthBold ? 0x14000 : 0x10000;
    matrix.xy = synthItalic ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    FT_Set_Transform(face, &matrix, nullptr);
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(character));
    if (index == 0)
        return false;

    FT_Int32 loadFlags = FT_LOAD_NO_HINTING;
    switch (m_FontRenderingMode)
    {
    case 0:
    case 3: loadFlags = FT_LOAD_NO_HINTING; break;
    case 1: loadFlags = FT_LOAD_DEFAULT; break;
    case 2: loadFlags = FT_LOAD_TARGET_MONO; break;
    default:
        ErrorStringObject("Unknown font rendering mode.", GetInstanceID());
        loadFlags = FT_LOAD_NO_HINTING;
    }
    if (FT_Load_Glyph(face, index, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;

    // A damaged outline or units-per-em value can scale a glyph far beyond the text size. One
    // that no block of the largest texture could hold is never rasterised: it is left out, so
    // that it neither takes the memory of its picture nor makes every request fail.
    int64_t pictureWidth = 0, pictureRows = 0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        pictureWidth = ((int64_t(box.xMax) + 63) >> 6) - (int64_t(box.xMin) >> 6);
        pictureRows = ((int64_t(box.yMax) + 63) >> 6) - (int64_t(box.yMin) >> 6);
    }
    else if (slot->format == FT_GLYPH_FORMAT_BITMAP)
    {
        pictureWidth = slot->bitmap.width;
        pictureRows = slot->bitmap.rows;
    }
    const int64_t largest = GetLargestGlyphExtent(size);
    if (pictureWidth > largest || pictureRows > largest)
    {
        if (!m_OversizedGlyphReported)
        {
            m_OversizedGlyphReported = true;
            char message[256];
            snprintf(message, sizeof message,
                     "The font's glyph for character %d at size %d (%lld x %lld pixels) is larger than its "
                     "texture can hold: the font draws it as missing.",
                     character, size, (long long)pictureWidth, (long long)pictureRows);
            ErrorStringObject(message, GetInstanceID());
        }
        const float advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f + 0.5f);
        glyph.advance = advance >= 0 && advance <= float(largest) ? advance : 0.0f;
        glyph.placement = Rectf(0, -m_Ascent, 0, 0);
        return true;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return false;

    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        FT_Bitmap& converted = *FontEngine::GetScratchBitmap();
        if (FT_Bitmap_Convert(FontEngine::GetLibrary(), bitmap, &converted, 4) != 0)
            return false;
        if (converted.num_grays != 256 && converted.num_grays > 1)
        {
            const int levels = converted.num_grays;
            for (unsigned row = 0; row < converted.rows; ++row)
                for (unsigned column = 0; column < converted.width; ++column)
                {
                    uint8_t& v = converted.buffer[row * unsigned(std::abs(converted.pitch)) + column];
                    v = uint8_t(int(float(v) * 255.0f / float(levels - 1)));
                }
        }
        bitmap = &converted;
    }
    glyph.width = int(bitmap->width);
    glyph.rows = int(bitmap->rows);
    glyph.pitch = std::abs(bitmap->pitch);
    glyph.placement = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(bitmap->width),
                            -float(bitmap->rows));
    glyph.advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f + 0.5f);
    if (glyph.width * glyph.rows != 0 && bitmap->buffer)
        glyph.pixels.assign(bitmap->buffer, bitmap->buffer + size_t(glyph.pitch) * size_t(glyph.rows));
    return true;
}

bool Font::FindPlace(int width, int height, IntRect& placed)
{
    const int block = int(m_BlockSize);
    // Larger than a block: no block of this texture can take it, so none is searched.
    if (width > block || height > block || width < 0 || height < 0)
        return false;
    auto fits = [&](const IntRect& r) {
        if (r.x < 0 || r.y < 0 || r.x + r.width > block || r.y + r.height > block)
            return false;
        for (const IntRect& used : m_UsedRects)
            if (Overlaps(r, used))
                return false;
        return true;
    };
    for (;;)
    {
        const bool fromStart = m_SearchPosition == m_FreePoints.begin();
        for (auto point = m_SearchPosition; point != m_FreePoints.end(); ++point)
        {
            IntRect r{point->x, point->y, width, height};
            if (!fits(r))
                continue;
            // Slide left, then up, while it still fits; never onto column or row 0.
            while (r.x - 1 >= 1 && fits(IntRect{r.x - 1, r.y, width, height}))
                --r.x;
            while (r.y - 1 >= 1 && fits(IntRect{r.x, r.y - 1, width, height}))
                --r.y;
            m_UsedRects.push_back(r);
            m_SearchPosition = m_FreePoints.erase(point);
            m_FreePoints.insert(IntPoint{r.x + r.width, r.y});
            m_FreePoints.insert(IntPoint{r.x, r.y + r.height});
            placed = r;
            return true;
        }
        if (!fromStart)
        {
            m_SearchPosition = m_FreePoints.begin();
            continue;
        }
        const unsigned blocks = (m_TexWidth / m_BlockSize) * (m_TexHeight / m_BlockSize);
        if (blocks <= m_BlockIndex + 1)
            return false;
        ++m_BlockIndex;
        m_FreePoints.clear();
        m_FreePoints.insert(IntPoint{0, 0});
        m_UsedRects.clear();
        m_SearchPosition = m_FreePoints.begin();
    }
}

bool Font::AddCharacterToTexture(int character, int size, int style)
{
    RenderedGlyph glyph;
    RenderGlyph(character, size, style, glyph);
    int width = glyph.width, height = glyph.rows, pitch = glyph.pitch;
    Rectf placement = glyph.placement;
    float advance = glyph.advance;
    std::vector<uint8_t> pixels = std::move(glyph.pixels);
    if (pixels.empty() && width * height != 0)
        width = height = 0, advance = 0;
    bool flipped = false;
    if (!pixels.empty() && width > height)
    {
        // Stored rotated: height columns by width rows.
        std::vector<uint8_t> rotated(size_t(width) * size_t(height));
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                rotated[size_t(width - 1 - i) * size_t(height) + size_t(height - 1 - j)] =
                    pixels[size_t(j) * size_t(pitch) + size_t(i)];
        pixels.swap(rotated);
        std::swap(width, height);
        pitch = width;
        flipped = true;
    }
    else if (!pixels.empty() && pitch > width)
    {
        std::vector<uint8_t> tight(size_t(width) * size_t(height));
        for (int j = 0; j < height; ++j)
            memcpy(&tight[size_t(j) * size_t(width)], &pixels[size_t(j) * size_t(pitch)], size_t(width));
        pixels.swap(tight);
        pitch = width;
    }
    // Padding and spacing come from the font's file: kept within what a texture can hold.
    const int p = std::clamp(m_CharacterPadding, 0, 256);
    const int spacing = std::clamp(m_CharacterSpacing, 0, 256);
    const Rectf grown(placement.x - float(p), placement.y + float(p), placement.width + float(2 * p),
                      placement.height - float(2 * p));
    IntRect placed;
    if (!FindPlace(width + spacing + 2 * p, height + spacing + 2 * p, placed))
        return false;
    const int b = int(m_BlockSize * m_BlockIndex);
    const int x = placed.x + b % int(m_TexWidth);
    const int y = placed.y + int(m_BlockSize) * (b / int(m_TexWidth));

    Texture2D* texture = GetDynamicTexture();
    if (texture && !pixels.empty())
    {
        uint8_t* image = texture->GetRawImageData();
        const int texWidth = texture->GetDataWidth(), texHeight = texture->GetDataHeight();
        if (CanUploadPartially(*texture))
            GetGfxDevice()->UploadTextureSubData2D(texture->GetTextureID(), pixels.data(), 0, x + p, y + p, pitch,
                                                   height, kTexFormatAlpha8, texture->GetActiveTextureColorSpace());
        else if (image && x + p + pitch <= texWidth && y + p + height <= texHeight)
            for (int row = 0; row < height; ++row)
                memcpy(image + size_t(y + p + row) * size_t(texWidth) + size_t(x + p), &pixels[size_t(row) * size_t(pitch)],
                       size_t(pitch));
    }
    const float tw = float(m_TexWidth), th = float(m_TexHeight);
    const Rectf uv(float(x) / tw, float(y + height + 2 * p) / th, float(width + 2 * p) / tw,
                   -float(height + 2 * p) / th);
    AddCharacterInfo(character, uv, grown, advance, flipped, size, style);
    return true;
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    const int maximum = MaxDynamicTextureSize();
    if (int(m_TexWidth) > maximum || int(m_TexHeight) > maximum)
    {
        if (!m_TextureErrorLogged)
            ErrorStringObject(
                "Failed to generate dynamic font texture, because all the needed characters do not "
                "fit onto a single texture. Try using less text or a smaller font size.",
                GetInstanceID());
        m_TextureErrorLogged = m_TextureErrorOnce > 0;
        m_TexWidth = m_TexHeight = unsigned(maximum);
        return false;
    }
    Texture2D* texture = GetDynamicTexture();
    if (!texture)
        return false;
    // With partial uploads the glyphs live on the device only (an unreadable texture drops its
    // image once sent); without them the image in memory is where glyphs are written.
    const bool partial = DeviceTakesPartialUploads();
    texture->SetIsReadable(!partial);
    texture->SetIsUnreloadable(partial);
    const int width = int(m_TexWidth), height = int(m_TexHeight);
    const bool held = partial && GetGfxDevice() ? texture->IsUploaded() : texture->GetRawImageData() != nullptr;
    const bool sameSize = texture->GetDataWidth() == width && texture->GetDataHeight() == height &&
                          texture->GetTextureFormat() == kTexFormatAlpha8 && held;
    if (!sameSize)
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1))
            return false;
        // The device's copy is made here and cleared below; an image kept in memory is cleared
        // first and sent then.
        if (partial && GetGfxDevice())
            texture->UploadTexture(true);
    }
    if (CanUploadPartially(*texture))
    {
        if (!UploadZeros(*texture, width, height))
            return false;
    }
    else if (uint8_t* image = texture->GetRawImageData())
    {
        memset(image, 0, size_t(width) * size_t(height));
        if (GetGfxDevice())
            texture->UploadTexture(true);
    }
    ResetPacking();
    const unsigned wanted =
        std::max(m_BlockSize, NextPowerOfTwo(unsigned(std::clamp<int64_t>(8 * int64_t(m_FontSize), 0, 1 << 30))));
    m_BlockSize = std::min(m_TexWidth, wanted);
    return true;
}

int Font::GetLargestGlyphExtent(int size) const
{
    // The block a texture of the largest size would have once it grew for this size.
    const unsigned grown = NextPowerOfTwo(unsigned(std::clamp<int64_t>(4 * int64_t(size), 0, 1 << 30)));
    const int block =
        int(std::min<unsigned>(unsigned(MaxDynamicTextureSize()), std::max(m_BlockSize, grown)));
    const int p = std::clamp(m_CharacterPadding, 0, 256);
    const int spacing = std::clamp(m_CharacterSpacing, 0, 256);
    return std::max(0, block - spacing - 2 * p);
}

void Font::GrowTexture(int largestSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const unsigned wanted =
        std::max(m_BlockSize, NextPowerOfTwo(unsigned(std::clamp<int64_t>(4 * int64_t(largestSize), 0, 1 << 30))));
    m_BlockSize = std::min(m_TexWidth, wanted);
}

bool Font::CacheFontForText(const UTF16* text, int length, int size, int style,
                            const std::vector<TextFormatChange>* runs)
{
    if (!IsDynamic())
        return true;
    if (!GetDynamicTexture() && !ResetCachedTexture())
        return false;

    // The work text: the text, then after a rebuild also the characters this frame used,
    // each with its own size and style (-1: the text's formatting applies).
    std::vector<UTF16> work(text, text + std::max(length, 0));
    std::vector<int> sizes(work.size(), -1), styles(work.size(), -1);
    bool rebuilt = false, uploadWhole = false, failedBefore = false;
    int largest = 0;
    for (;;)
    {
        bool failed = false;
        std::vector<FormatEntry> stack{{style, size}};
        size_t nextRun = 0;
        const size_t textLength = size_t(std::max(length, 0));
        for (size_t i = 0; i < work.size() && !failed; ++i)
        {
            // Apply the runs that start at or before i and skip their characters.
            while (runs && i < textLength && nextRun < runs->size() && size_t((*runs)[nextRun].position) <= i)
            {
                const TextFormatChange& run = (*runs)[nextRun++];
                if (run.flags & kFormatClose)
                {
                    if (stack.size() > 1)
                        stack.pop_back();
                }
                else
                {
                    FormatEntry entry = stack.back();
                    entry.style |= run.flags & (kFormatBold | kFormatItalic);
                    if (run.flags & kFormatSize)
                        entry.size = run.size;
                    stack.push_back(entry);
                }
                i = std::max(i, size_t(run.position + run.length));
            }
            if (i >= work.size())
                break;
            int charSize = sizes[i] != -1 ? sizes[i] : stack.back().size;
            const int charStyle = styles[i] != -1 ? styles[i] : stack.back().style;
            if (charSize == 0)
                charSize = m_FontSize;
            largest = std::max(largest, charSize);
            const int character = work[i];
            if (character < 32)
                continue;
            if (HasCharacterInTexture(character, charSize, charStyle))
                continue;
            Texture2D* texture = GetDynamicTexture();
            if (AddCharacterToTexture(character, charSize, charStyle))
            {
                uploadWhole = uploadWhole || !texture || !CanUploadPartially(*texture);
                continue;
            }
            failed = true;
        }
        if (!failed)
            break;
        if (!failedBefore)
        {
            failedBefore = true;
            const int frame = GetPlayerFrameCounter();
            const size_t textLength = size_t(std::max(length, 0));
            work.resize(textLength);
            sizes.assign(textLength, -1);
            styles.assign(textLength, -1);
            for (const CharacterInfo& info : m_CharacterRects)
                if (info.lastUsedFrame == frame)
                {
                    work.push_back(UTF16(info.index + uint32_t(m_AsciiStartOffset)));
                    sizes.push_back(info.size);
                    styles.push_back(info.style);
                }
        }
        else
            GrowTexture(largest);
        rebuilt = true;
        if (!ResetCachedTexture())
            return false;
    }
    if (uploadWhole && GetGfxDevice())
        if (Texture2D* texture = GetDynamicTexture())
            texture->UploadTexture(false);
    if (rebuilt)
    {
        ++g_RebuildNesting;
        RebuildAllTextMeshes();
        --g_RebuildNesting;
        if (g_RebuildNesting == 0)
            if (FontTextureRebuiltCallback callback = GetFontTextureRebuiltCallback())
                callback(*this);
    }
    return true;
}
