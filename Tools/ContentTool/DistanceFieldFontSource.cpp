#include "Tools/ContentTool/DistanceFieldFontSource.h"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Shaders/Textures/TextureFormat.h"
#include "Tools/ContentTool/FontSource.h"
#include "Tools/ContentTool/TextureSource.h"

namespace
{
constexpr int kMaxAtlasSize = 2048;

struct Coverage
{
    int width = 0, height = 0;
    std::vector<uint8_t> inside; // rows from the top
};

// The signed distance, in texels, from each texel centre of the glyph's cell (its bitmap with
// `spread` texels around it) to the nearest texel centre on the other side of the outline.
std::vector<uint8_t> DistanceField(const Coverage& glyph, int spread, int& cellWidth, int& cellHeight)
{
    cellWidth = glyph.width + 2 * spread;
    cellHeight = glyph.height + 2 * spread;
    std::vector<uint8_t> field(size_t(cellWidth) * size_t(cellHeight));
    auto inside = [&](int x, int y)
    {
        x -= spread;
        y -= spread;
        return x >= 0 && y >= 0 && x < glyph.width && y < glyph.height && glyph.inside[size_t(y) * glyph.width + x];
    };
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < cellWidth; ++x)
        {
            const bool in = inside(x, y);
            float nearest = float(spread) + 0.5f;
            for (int dy = -spread; dy <= spread; ++dy)
                for (int dx = -spread; dx <= spread; ++dx)
                    if (inside(x + dx, y + dy) != in)
                        nearest = std::min(nearest, std::sqrt(float(dx * dx + dy * dy)));
            // The outline runs half way between two texels of either side.
            const float distance = (in ? 1.0f : -1.0f) * (nearest - 0.5f);
            const float value = std::clamp(0.5f + distance / (2.0f * float(spread)), 0.0f, 1.0f);
            field[size_t(y) * cellWidth + x] = uint8_t(std::lround(value * 255.0f));
        }
    return field;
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
        error = "a distance-field font needs its \"file\" (a path or a list of paths) and its integer \"size\"";
        return false;
    }
    const int size = source["size"].get<int>();
    const int spread = source.value("spread", Json(4)).is_number_integer() ? source.value("spread", Json(4)).get<int>() : -1;
    const int width = source.value("width", Json(256)).is_number_integer() ? source.value("width", Json(256)).get<int>() : -1;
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
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) !=
            0 ||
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
        Coverage coverage;
        coverage.width = int(bitmap.width);
        coverage.height = int(bitmap.rows);
        coverage.inside.resize(size_t(coverage.width) * size_t(coverage.height));
        for (int y = 0; y < coverage.height; ++y)
            for (int x = 0; x < coverage.width; ++x)
                coverage.inside[size_t(y) * coverage.width + x] =
                    bitmap.buffer[size_t(y) * size_t(std::abs(bitmap.pitch)) + size_t(x)] >= 128;
        Placed glyph{code, 0, 0, coverage.width, coverage.height, face->glyph->bitmap_left, face->glyph->bitmap_top,
                     float(face->glyph->advance.x) / 64.0f, {}};
        glyph.field = DistanceField(coverage, spread, glyph.cellWidth, glyph.cellHeight);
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
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return placed[a].code < placed[b].code; });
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
                                   FT_Get_Char_Index(face, FT_ULong(right.code)), FT_KERNING_DEFAULT, &kerning) == 0 &&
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
