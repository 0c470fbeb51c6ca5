#pragma once
// Distance-field fonts of the text mesh toolkit in the content sources. Two objects share one
//   "distanceFieldFont": {"file": ["/first/choice.ttf", "/second/choice.ttf"], "size": 32,
//                         "spread": 4, "characters": " !\"#...", "width": 256}
// member: a Texture2D becomes the atlas (Alpha8; each glyph's unhinted outline drawn up to 8
// times finer than the atlas, the distance from each fine sample to the outline averaged over
// each texel, so that an edge lies between texel centres where the outline runs: 0.5 on the
// edge, spread texels each way over 0 .. 1), and a script asset of
// the toolkit's font class gets the face metrics, the glyph records (texels of the atlas, y from
// its top), the glyph codes and the kerning pairs. Both are made from the first file that
// exists, with FreeType; no font file or atlas is kept in the sources. "characters" defaults
// to the printable ASCII range, "spread" to 4 and "width" to 256 (the height is the power of
// two the glyphs need, at most 2048).
#include <string>
#include <vector>

#include "Tools/ContentTool/TypeTreeJson.h"

constexpr const char* kDistanceFieldFontMember = "distanceFieldFont";

struct DistanceFieldFont
{
    int width = 0, height = 0;
    std::vector<uint8_t> alpha; // rows from the bottom, as textures keep them
    Json face, glyphs, codes, kerningPairs;
};

// False with a message naming the problem.
bool BuildDistanceFieldFont(const Json& source, DistanceFieldFont& font, std::string& error);
// The atlas's size, format and pixels over a texture's fields.
void ExpandDistanceFieldAtlas(const DistanceFieldFont& font, Json& fields);
// The face, glyph list, codes and kerning table over a font asset's script fields.
void ExpandDistanceFieldTables(const DistanceFieldFont& font, Json& fields);
