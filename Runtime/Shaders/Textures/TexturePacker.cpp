/*
 * Several textures are packed into one atlas, and each gets its rectangle as fractions of the
 * atlas size. The outer function drops nulls and repeats, then spreads the results back over the
 * caller's list. The inner one picks the atlas format, grows the atlas or shrinks the entries
 * until the node tree takes them all, and only then creates the atlas and copies pixels. The node
 * stored in each entry links placing to copying, so the tree must outlive the copy.
 */
#include "Runtime/Shaders/Textures/TexturePacker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Textures/AtlasNode.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Entries stop shrinking once an edge is below 5, so without this limit too many of them would
// keep the placing loop running for ever.
constexpr int kMaxReductions = 100;

enum CompressedKind
{
    kAtlasARGB32 = 0,
    kAtlasDXT1 = 1,
    kAtlasDXT5 = 2,
};

uint32_t NextPowerOfTwoAtLeast(uint32_t value)
{
    uint32_t p = 1;
    // Stopping at 2^31 matters: one more shift would make p zero and the loop endless. A value of
    // 0 gives 1.
    while (p < value && p < 0x80000000u)
        p <<= 1;
    return p;
}

// The size starts as the texture's own and may be reduced to make it fit; the node is borrowed
// from the tree and goes stale when the tree is reset.
struct PackEntry
{
    Texture2D* texture;
    int index; // position in the caller's distinct list
    int w, h;
    AtlasNode* node = nullptr;
};

// Copies whole blocks level by level, so the entry must still have the texture's own size. That
// holds because any reduction switches the atlas to ARGB32.
void CopyCompressed(Texture2D& atlas, int atlasFormat, const PackEntry& entry, int atlasW, int atlasH)
{
    Texture2D& texture = *entry.texture;
    if (!texture.GetRawImageData())
    {
        char message[512];
        snprintf(
            message, sizeof(message),
            "Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in "
            "the texture importer advanced settings\n",
            texture.GetName());
        ReportLogMessage(message, 0, "", __LINE__, LogModeError, texture.GetInstanceID(), 0);
        // Only this entry is skipped; its area in the atlas stays zero.
        return;
    }
    const int blockSize = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int format = texture.GetTextureFormat();
    const int levels = std::min(texture.CountDataMipmaps(), atlas.CountDataMipmaps());
    int x = int(entry.node->x), y = int(entry.node->y);
    int nw = int(entry.node->width), nh = int(entry.node->height);
    int w = entry.w, h = entry.h, W = atlasW, H = atlasH;
    const uint8_t* source = texture.GetRawImageData();
    uint8_t* destination = atlas.GetRawImageData();
    for (int level = 0; level < levels; ++level)
    {
        // Block rows come first, then blocks within the row: x 8, y 4 in an atlas 64 wide is block
        // 16 + 2 = 18, 144 bytes in for DXT1.
        uint8_t* at = destination + ((y / 4) * W / 4 + x / 4) * blockSize;
        if (format == atlasFormat)
            CopyCompressedBlocks(format, source, w, h, at, W, H, false);
        else
            ExpandDXT1ToDXT5(source, w, h, at, W);
        // The next level must start on a block border and cover at least one block: x 16 halves to
        // 8 and goes on, x 12 halves to 6 and ends the copy.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nw < 8 || nh < 8)
            break;
        // Both pointers move by the size of the level just copied, so this must come before the
        // halving.
        source += CalculateImageSize(w, h, format);
        destination += CalculateImageSize(W, H, atlasFormat);
        x /= 2, y /= 2, nw /= 2, nh /= 2;
        w = std::max(w / 2, 4), h = std::max(h / 2, 4), W = std::max(W / 2, 4), H = std::max(H / 2, 4);
    }
}

void CopyUncompressed(Texture2D& atlas, const PackEntry& entry, int padding, Image& temporary)
{
    Texture2D& texture = *entry.texture;
    const int levels = std::min(atlas.CountDataMipmaps(), texture.CountDataMipmaps());
    // The node includes the padding, which is taken off so that neighbours keep their gap; the
    // copy never exceeds the entry's size.
    int cw = std::min(std::max(int(entry.node->width) - padding, 1), entry.w);
    int ch = std::min(std::max(int(entry.node->height) - padding, 1), entry.h);
    int x = int(entry.node->x), y = int(entry.node->y);
    int tw = entry.w, th = entry.h;
    for (int level = 0; level < levels; ++level)
    {
        ImageReference atlasLevel;
        if (!atlas.GetImageReference(&atlasLevel, 0, level))
            break;
        ImageReference clipped = atlasLevel.ClipImage(x, y, cw, ch);
        ImageReference source;
        if (texture.GetImageReference(&source, 0, level))
        {
            // A texture reduced to fit differs in size from its place and is scaled; an unreduced
            // one is copied pixel for pixel.
            const bool same = source.GetWidth() == cw && source.GetHeight() == ch;
            ImageReference::BlitImage(clipped, source, same ? kBlitNoScale : kBlitBilinearScale);
        }
        else
        {
            // When the level gives no direct view, its pixels are extracted as RGBA32 first, at
            // the entry's size for this level.
            temporary.SetImage(tw, th, kTexFormatRGBA32, false);
            if (texture.ExtractImage(temporary, 0))
            {
                const bool same = tw == cw && th == ch;
                ImageReference::BlitImage(clipped, temporary, same ? kBlitNoScale : kBlitBilinearScale);
            }
        }
        x /= 2, y /= 2, cw /= 2, ch /= 2;
        tw = std::max(tw / 2, 1), th = std::max(th / 2, 1);
    }
}
} // namespace

// Expects textures without nulls. Rectangles are written in the order of the input, although the
// entries are sorted by size.
bool PackDistinctTextures(Texture2D* atlas, int maxSize, int count, Texture2D** textures, Rectf* rects,
                          int padding, int textureFlags)
{
    maxSize = std::max(maxSize, 8);
    int kind = kAtlasDXT1;
    bool anyMips = false, allMips = true;
    std::vector<PackEntry> entries;
    entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = textures[i];
        PackEntry entry{texture, i, texture->GetDataWidth(), texture->GetDataHeight()};
        // Each edge is halved on its own until it fits: 3000 under a limit of 1024 becomes 750.
        // Blocks cannot be rescaled, hence ARGB32.
        while (entry.w > maxSize)
            entry.w /= 2, kind = kAtlasARGB32;
        while (entry.h > maxSize)
            entry.h /= 2, kind = kAtlasARGB32;
        const int format = texture->GetTextureFormat();
        // The kind only moves from DXT1 to DXT5 to ARGB32, never back, so the order of the
        // textures does not matter.
        if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            kind = kAtlasARGB32;
        else if (format == kTexFormatDXT5 && kind == kAtlasDXT1)
            kind = kAtlasDXT5;
        anyMips |= texture->HasMipMap();
        allMips &= texture->HasMipMap();
        entries.push_back(entry);
    }
    // Compressed levels are only copied, never generated, so a texture without mips would leave
    // holes in the smaller levels.
    if (anyMips && !allMips)
        kind = kAtlasARGB32;

    // Largest first, as big entries are hard to place once space is broken up. The 64-bit product
    // avoids overflow.
    std::sort(entries.begin(), entries.end(),
              [](const PackEntry& a, const PackEntry& b) { return int64_t(a.w) * a.h > int64_t(b.w) * b.h; });
    uint64_t area = 0;
    for (const PackEntry& entry : entries)
        area += uint64_t(entry.w) * uint64_t(entry.h);
    const uint32_t side = uint32_t(std::sqrt(float(area)));
    // Sizes never pass maxSize, so the growing ends at maxSize whether or not it is a power of
    // two; all-empty input still gets a 1x1 atlas.
    int W = int(std::min<uint64_t>(uint64_t(maxSize), NextPowerOfTwoAtLeast(side)));
    // The first guess covers the bare area: three 100x100 textures give side 173, so W is 256 and
    // H, from 30000 / 256 = 117, is 128. Only two fit there, and the loop below doubles H.
    int H = int(std::min<uint64_t>(
        uint64_t(maxSize), NextPowerOfTwoAtLeast(uint32_t(std::min<uint64_t>(area / W, 0x80000000u)))));

    AtlasNode root;
    int reductions = 0;
    for (;;)
    {
        // Every attempt starts from an empty tree and places all entries again, as earlier nodes
        // belong to the old size.
        root.Reset();
        root.x = root.y = 0;
        root.width = float(W);
        root.height = float(H);
        bool placedAll = true;
        for (PackEntry& entry : entries)
        {
            // A compressed atlas is flagged to the tree because its copy divides positions by 4
            // and would round down one off the block grid.
            entry.node = root.Insert(float(entry.w), float(entry.h), float(padding), kind != kAtlasARGB32);
            if (!entry.node)
            {
                placedAll = false;
                break;
            }
        }
        if (placedAll)
            break;
        // Entries shrink only when the atlas can grow no further; until then the shorter edge is
        // doubled, or the height when both are equal.
        if (W == maxSize && H == maxSize)
        {
            // The 101st failure at full size gives up, with the atlas and the rectangles still
            // untouched.
            if (reductions++ >= kMaxReductions)
                return false;
            for (PackEntry& entry : entries)
                if (entry.w >= 5 && entry.h >= 5)
                    entry.w = entry.w * 3 / 4, entry.h = entry.h * 3 / 4;
            kind = kAtlasARGB32;
        }
        else if (W == maxSize)
            H = std::min(H * 2, maxSize);
        else if (H == maxSize)
            W = std::min(W * 2, maxSize);
        else if (W >= H)
            H = std::min(H * 2, maxSize);
        else
            W = std::min(W * 2, maxSize);
    }

    for (const PackEntry& entry : entries)
    {
        const float x = entry.node->x, y = entry.node->y;
        const float fw = float(W), fh = float(H);
        // Padding is left out of the rectangle: an entry 128 wide at x 256 in an atlas 1024 wide
        // gets x 0.25 and width 0.125.
        rects[entry.index] =
            Rectf(x / fw, y / fh, (float(entry.w) + x) / fw - x / fw, (float(entry.h) + y) / fh - y / fh);
    }

    const int atlasFormat = kind == kAtlasDXT1   ? kTexFormatDXT1
                            : kind == kAtlasDXT5 ? kTexFormatDXT5
                                                 : kTexFormatARGB32;
    if (!atlas->InitTexture(W, H, atlasFormat, (anyMips ? kTextureInitMipmap : 0) | textureFlags, 1, 0))
        return false;
    // Padding, unused space and levels the copy leaves out then hold zeros.
    if (uint8_t* data = atlas->GetRawImageData())
        memset(data, 0, atlas->GetRawImageDataSize());
    if (kind != kAtlasARGB32)
    {
        for (const PackEntry& entry : entries)
            CopyCompressed(*atlas, atlasFormat, entry, W, H);
    }
    else
    {
        Image temporary;
        for (const PackEntry& entry : entries)
            CopyUncompressed(*atlas, entry, padding, temporary);
    }
    return true;
}

bool PackTextureAtlas(Texture2D* atlas, int maxSize, int count, Texture2D** textures, Rectf* rects,
                      int padding, bool apply, bool makeNoLongerReadable)
{
    if (!atlas || count < 0)
        return false;
    maxSize = std::min(maxSize, GetGraphicsCaps().maxTextureSize);
    std::vector<Texture2D*> distinct;
    // -1 marks a null texture, whose rectangle is left empty.
    std::vector<int> indices(size_t(count), -1);
    for (int i = 0; i < count; ++i)
    {
        if (!textures[i])
        {
            rects[i] = Rectf();
            continue;
        }
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // For a new texture this is the current length of the list, the place push_back is about
        // to give it. It must be computed first, since push_back can invalidate the iterator.
        indices[i] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        std::vector<Rectf> packed(distinct.size());
        if (!PackDistinctTextures(atlas, maxSize, int(distinct.size()), distinct.data(), packed.data(),
                                  padding, apply ? 0 : kTextureInitKeepData))
            return false;
        for (int i = 0; i < count; ++i)
            if (indices[i] >= 0)
                rects[i] = packed[size_t(indices[i])];
    }
    if (apply)
    {
        // An uncompressed atlas gets its smaller levels from level 0; a compressed one keeps the
        // levels copied from its sources.
        if (!IsCompressedTextureFormat(atlas->GetTextureFormat()))
            atlas->RebuildMipMap();
        if (makeNoLongerReadable)
        {
            atlas->SetIsReadable(false);
            atlas->SetIsUnreloadable(false);
        }
        atlas->AwakeAfterLoad(0);
    }
    return true;
}
