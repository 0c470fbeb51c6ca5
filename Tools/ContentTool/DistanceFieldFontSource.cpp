#include "Tools/ContentTool/DistanceFieldFontSource.h"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Tools/ContentTool/FontSource.h"
#include "Tools/ContentTool/TextureSource.h"

namespace
{
constexpr int kMaxAtlasSize = 2048;
// A glyph is drawn this many times finer than its atlas texels (at most), so that its edge is
// known to a fraction of a texel; a large glyph is drawn less fine, so that a cell stays within
// kMaxFineEdge drawn pixels each way.
constexpr int kMaxFineFactor = 8;
constexpr int kMaxFineEdge = 1024;
constexpr float kFar = 1e20f;

// Squared distances along one line of n samples to the nearest site (a sample of f 0), f being 0
// at the sites and kFar elsewhere: the lower envelope of the sites' parabolas (Felzenszwalb and
// Huttenlocher), with v and z scratch of n and n + 1.
void SquaredDistances1D(const float* f, int n, float* d, int* v, float* z)
{
    int k = -1;
    for (int q = 0; q < n; ++q)
    {
        if (f[q] >= kFar)
            continue;
        float s = -kFar;
        while (k >= 0)
        {
            const int p = v[k];
            s = ((f[q] + float(q) * float(q)) - (f[p] + float(p) * float(p))) / (2.0f * float(q - p));
            if (s > z[k])
                break;
            --k;
        }
        ++k;
        v[k] = q;
        z[k] = k == 0 ? -kFar : s;
        z[k + 1] = kFar;
    }
    if (k < 0)
    {
        std::fill(d, d + n, kFar);
        return;
    }
    k = 0;
    for (int q = 0; q < n; ++q)
    {
        while (z[k + 1] < float(q))
            ++k;
        const float dq = float(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// The distance from each sample centre of a w x h grid to the nearest sample centre where
// `site` holds, in samples.
std::vector<float> DistancesToSites(const std::vector<uint8_t>& site, int w, int h)
{
    std::vector<float> grid(size_t(w) * size_t(h));
    for (size_t i = 0; i < grid.size(); ++i)
        grid[i] = site[i] ? 0.0f : kFar;
    const size_t n = size_t(std::max(w, h));
    std::vector<float> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y)
            f[size_t(y)] = grid[size_t(y) * w + x];
        SquaredDistances1D(f.data(), h, d.data(), v.data(), z.data());
        for (int y = 0; y < h; ++y)
            grid[size_t(y) * w + x] = d[size_t(y)];
    }
    for (int y = 0; y < h; ++y)
    {
        float* row = &grid[size_t(y) * w];
        std::copy(row, row + w, f.begin());
        SquaredDistances1D(f.data(), w, d.data(), v.data(), z.data());
        for (int x = 0; x < w; ++x)
            row[x] = std::sqrt(d[size_t(x)]);
    }
    return grid;
}

// A glyph's cell drawn `factor` times finer than the atlas: `inside` marks the fine samples
// whose coverage is at least half, rows from the top.
struct FineCoverage
{
    int width = 0, height = 0, factor = 1;
    std::vector<uint8_t> inside;
};

// The signed distance, in texels, from each texel centre of the cell to the glyph's outline,
// 0.5 on the edge and spread texels each way over 0 .. 1. The outline runs half a fine sample
// from the centres of the samples on either side of it; each texel takes the mean of its
// factor x factor fine samples, which keeps the edge where the finer drawing put it.
std::vector<uint8_t> DistanceField(const FineCoverage& fine, int spread, int cellWidth, int cellHeight)
{
    std::vector<uint8_t> outside(fine.inside.size());
    for (size_t i = 0; i < outside.size(); ++i)
        outside[i] = !fine.inside[i];
    const std::vector<float> toInside = DistancesToSites(fine.inside, fine.width, fine.height);
    const std::vector<float> toOutside = DistancesToSites(outside, fine.width, fine.height);
    const int f = fine.factor;
    const float limit = float(spread * f) + 1.0f;
    std::vector<uint8_t> field(size_t(cellWidth) * size_t(cellHeight));
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
        {
            float sum = 0.0f;
            for (int fy = y * f; fy < (y + 1) * f; ++fy)
                for (int fx = x * f; fx < (x + 1) * f; ++fx)
                {
                    const size_t i = size_t(fy) * fine.width + size_t(fx);
                    sum += fine.inside[i] ? std::min(toOutside[i], limit) - 0.5f
                                          : 0.5f - std::min(toInside[i], limit);
                }
            const float distance = sum / float(f * f) / float(f);
            const float value = std::clamp(0.5f + distance / (2.0f * float(spread)), 0.0f, 1.0f);
            field[size_t(y) * cellWidth + x] = uint8_t(std::lround(value * 255.0f));
        }
    return field;
}

// The glyph's outline, unhinted, drawn into its cell `factor` times finer than the atlas: the
// cell spans the hinted bitmap's box (left, top, in pixels from the pen, y up) and spread
// texels around it. False when the glyph has no outline (a bitmap-only font).
bool DrawFineOutline(FT_Library library, FT_Face face, FT_UInt index, int left, int top, int spread,
                     int cellWidth, int cellHeight, FineCoverage& fine)
{
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    fine.factor = std::clamp(kMaxFineEdge / std::max({cellWidth, cellHeight, 1}), 1, kMaxFineFactor);
    fine.width = cellWidth * fine.factor;
    fine.height = cellHeight * fine.factor;
    std::vector<uint8_t> coverage(size_t(fine.width) * size_t(fine.height), 0);
    FT_Outline* outline = &face->glyph->outline;
    FT_Outline_Translate(outline, -FT_Pos(left - spread) * 64, -FT_Pos(top + spread - cellHeight) * 64);
    FT_Matrix scale{FT_Fixed(fine.factor) << 16, 0, 0, FT_Fixed(fine.factor) << 16};
    FT_Outline_Transform(outline, &scale);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = unsigned(fine.width);
    bitmap.rows = unsigned(fine.height);
    bitmap.pitch = fine.width;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(library, outline, &bitmap) != 0)
        return false;
    fine.inside.resize(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i)
        fine.inside[i] = coverage[i] >= 128;
    return true;
}

// The hinted bitmap's own coverage, one sample a texel, for glyphs without an outline.
void CoarseCoverage(const FT_Bitmap& bitmap, int spread, int cellWidth, int cellHeight, FineCoverage& fine)
{
    fine.factor = 1;
    fine.width = cellWidth;
    fine.height = cellHeight;
    fine.inside.assign(size_t(cellWidth) * size_t(cellHeight), 0);
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    for (int y = 0; y < int(bitmap.rows); ++y)
        for (int x = 0; x < int(bitmap.width); ++x)
        {
            const uint8_t* row = bitmap.buffer + size_t(y) * size_t(std::abs(bitmap.pitch));
            const bool in =
                gray ? row[x] >= 128
                     : bitmap.pixel_mode == FT_PIXEL_MODE_MONO && ((row[x / 8] >> (7 - x % 8)) & 1);
            fine.inside[size_t(y + spread) * cellWidth + size_t(x + spread)] = in;
        }
}

std::vector<int> Characters(const Json& source, std::string& error)
{
    std::vector<int> codes;
    if (!source.contains("characters"))
    {
        for (int c = 32; c < 127; ++c)
            codes.push_back(c);
        return codes;
    }
    if (!source["characters"].is_string())
    {
        error = "\"characters\" must be a text";
        return codes;
    }
    // The characters as UTF-8; codes beyond 16 bits are not drawn by the toolkit.
    const std::string text = source["characters"].get<std::string>();
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int code = c, extra = 0;
        if (c >= 0xF0)
            code = c & 0x07, extra = 3;
        else if (c >= 0xE0)
            code = c & 0x0F, extra = 2;
        else if (c >= 0xC0)
            code = c & 0x1F, extra = 1;
        if (i + extra >= text.size() + (extra ? 0 : 1))
            break;
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += size_t(extra) + 1;
        if (code < 65536 && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    if (codes.empty())
        error = "\"characters\" holds no character";
    return codes;
}
} // namespace

bool BuildDistanceFieldFont(const Json& source, DistanceFieldFont& font, std::string& error)
{
    if (!source.is_object() || !source.contains("file") || !source.contains("size") ||
        !source["size"].is_number_integer())
    {
        error =
            "a distance-field font needs its \"file\" (a path or a list of paths) and its integer \"size\"";
        return false;
    }
    const int size = source["size"].get<int>();
    const int spread =
        source.value("spread", Json(4)).is_number_integer() ? source.value("spread", Json(4)).get<int>() : -1;
    const int width = source.value("width", Json(256)).is_number_integer()
                          ? source.value("width", Json(256)).get<int>()
                          : -1;
    if (size < 4 || size > 256 || spread < 1 || spread > 32 || width < 16 || width > kMaxAtlasSize)
    {
        error = "the size must be from 4 to 256, the spread from 1 to 32 and the width from 16 to 2048";
        return false;
    }
    const std::vector<int> codes = Characters(source, error);
    if (codes.empty())
        return false;

    std::string bytes, chosen;
    if (!ReadFirstFontFile(source["file"], bytes, chosen, error))
        return false;

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType cannot be started";
        return false;
    }
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0,
                           &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0)
    {
        if (face)
            FT_Done_Face(face);
        FT_Done_FreeType(library);
        error = "'" + chosen + "' is not a font FreeType can read";
        return false;
    }

    struct Placed
    {
        int code, cellWidth, cellHeight, bitmapWidth, bitmapHeight, left, top;
        float advance;
        std::vector<uint8_t> field;
    };
    std::vector<Placed> placed;
    for (int code : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
        if (index == 0 && code != 32)
            continue; // the font does not draw it: the layout shows its missing-glyph mark
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int bitmapWidth = int(bitmap.width), bitmapHeight = int(bitmap.rows);
        Placed glyph{code,
                     bitmapWidth + 2 * spread,
                     bitmapHeight + 2 * spread,
                     bitmapWidth,
                     bitmapHeight,
                     face->glyph->bitmap_left,
                     face->glyph->bitmap_top,
                     float(face->glyph->advance.x) / 64.0f,
                     {}};
        // Refused before the finer drawing, whose size follows the cell's.
        if (glyph.cellWidth > width || glyph.cellHeight > kMaxAtlasSize)
        {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            error = glyph.cellWidth > width ? "a glyph is wider than the atlas"
                                            : "the glyphs do not fit an atlas of 2048 texels";
            return false;
        }
        FineCoverage fine;
        CoarseCoverage(bitmap, spread, glyph.cellWidth, glyph.cellHeight, fine);
        FineCoverage finer;
        if (DrawFineOutline(library, face, index, glyph.left, glyph.top, spread, glyph.cellWidth,
                            glyph.cellHeight, finer))
            fine = std::move(finer);
        glyph.field = DistanceField(fine, spread, glyph.cellWidth, glyph.cellHeight);
        placed.push_back(std::move(glyph));
    }

    // Shelves from the top of the atlas, tallest glyphs first.
    std::vector<size_t> order(placed.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return placed[a].cellHeight > placed[b].cellHeight; });
    std::vector<std::pair<int, int>> origin(placed.size());
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order)
    {
        if (placed[i].cellWidth > width)
        {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            error = "a glyph is wider than the atlas";
            return false;
        }
        if (x + placed[i].cellWidth > width)
        {
            x = 0;
            y += shelf;
            shelf = 0;
        }
        origin[i] = {x, y};
        x += placed[i].cellWidth;
        shelf = std::max(shelf, placed[i].cellHeight);
    }
    const int needed = y + shelf;
    int height = 16;
    while (height < needed)
        height *= 2;
    if (height > kMaxAtlasSize)
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        error = "the glyphs do not fit an atlas of 2048 texels";
        return false;
    }

    font.width = width;
    font.height = height;
    font.alpha.assign(size_t(width) * size_t(height), 0);
    font.glyphs = Json::array();
    font.codes = Json::array();
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return placed[a].code < placed[b].code; });
    for (size_t i : order)
    {
        const Placed& glyph = placed[i];
        for (int row = 0; row < glyph.cellHeight; ++row)
            for (int column = 0; column < glyph.cellWidth; ++column)
            {
                const int atlasRow = height - 1 - (origin[i].second + row);
                font.alpha[size_t(atlasRow) * width + size_t(origin[i].first + column)] =
                    glyph.field[size_t(row) * glyph.cellWidth + column];
            }
        font.glyphs.push_back({{"id", glyph.code},
                               {"x", origin[i].first + spread},
                               {"y", origin[i].second + spread},
                               {"width", glyph.bitmapWidth},
                               {"height", glyph.bitmapHeight},
                               {"xOffset", glyph.left},
                               {"yOffset", glyph.top},
                               {"xAdvance", glyph.advance}});
        font.codes.push_back(glyph.code);
    }

    font.kerningPairs = Json::array();
    if (FT_HAS_KERNING(face))
        for (const Placed& left : placed)
            for (const Placed& right : placed)
            {
                FT_Vector kerning{};
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left.code)),
                                   FT_Get_Char_Index(face, FT_ULong(right.code)), FT_KERNING_DEFAULT,
                                   &kerning) == 0 &&
                    kerning.x != 0)
                    font.kerningPairs.push_back({{"firstGlyph", left.code},
                                                 {"secondGlyph", right.code},
                                                 {"xOffset", float(kerning.x) / 64.0f}});
            }

    const FT_Size_Metrics& metrics = face->size->metrics;
    const float underline = float(FT_MulFix(face->underline_position, metrics.y_scale)) / 64.0f;
    const float thickness = float(FT_MulFix(face->underline_thickness, metrics.y_scale)) / 64.0f;
    font.face = {{"Name", face->family_name ? face->family_name : ""},
                 {"PointSize", size},
                 {"Padding", spread},
                 {"LineHeight", float(metrics.height) / 64.0f},
                 {"Baseline", 0},
                 {"Ascender", float(metrics.ascender) / 64.0f},
                 {"Descender", float(metrics.descender) / 64.0f},
                 {"CenterLine", 0},
                 {"Underline", underline},
                 {"UnderlineThickness", thickness},
                 {"CapitalAdvance", 0},
                 {"CharacterCount", int(placed.size())},
                 {"AtlasWidth", width},
                 {"AtlasHeight", height}};
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

void ExpandDistanceFieldAtlas(const DistanceFieldFont& font, Json& fields)
{
    SetTexturePixelFields(fields, font.width, font.height, kTexFormatAlpha8, false, font.alpha.data(),
                          int64_t(font.alpha.size()));
}

void ExpandDistanceFieldTables(const DistanceFieldFont& font, Json& fields)
{
    fields["faceInfo"] = font.face;
    fields["glyphList"] = font.glyphs;
    fields["glyphCodes"] = font.codes;
    fields["kerningTable"] = {{"kerningPairs", font.kerningPairs}};
}
