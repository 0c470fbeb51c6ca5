// Fuzz target of the content tool's distance-field font source: the first four bytes choose the
// size, the spread, the atlas width and which characters are asked for; the rest is the font
// file, read with FreeType, rasterised, turned into distance fields, packed into the atlas and
// written into a texture's and a font asset's fields. Whatever the bytes: a font or an error,
// never a crash, an overread or an unbounded allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzEngine.h"
#include "Tools/ContentTool/DistanceFieldFontSource.h"

namespace
{
std::string g_File;

void RemoveFile()
{
    if (!g_File.empty())
        unlink(g_File.c_str());
}

void InitializeOnce()
{
    if (!StartFuzzEngineOnce())
        return;
    char path[] = "/tmp/vantu-distance-font-fuzz-XXXXXX";
    const int file = mkstemp(path);
    if (file < 0)
        abort();
    close(file);
    g_File = path;
    atexit(RemoveFile);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 4)
        return 0;
    FILE* out = fopen(g_File.c_str(), "wb");
    if (!out)
        abort();
    if (size > 4)
        fwrite(data + 4, 1, size - 4, out);
    fclose(out);

    // Sizes and widths run a little past the accepted ranges, so that the refusals are reached.
    static const char kCharacters[] = " AgjW_X@\xC3\xA9";
    std::string characters;
    for (int i = 0; i < 8; ++i)
        if (data[3] & (1 << i))
            characters += kCharacters[i];
    Json source = {{"file", Json::array({g_File})},
                   {"size", 2 + data[0] % 40},
                   {"spread", data[1] % 10},
                   {"width", 8 * (1 + data[2] % 40)}};
    if (!characters.empty())
        source["characters"] = characters;

    DistanceFieldFont font;
    std::string error;
    if (BuildDistanceFieldFont(source, font, error))
    {
        Json texture = Json::object(), asset = Json::object();
        ExpandDistanceFieldAtlas(font, texture);
        ExpandDistanceFieldTables(font, asset);
    }
    else if (error.empty())
    {
        abort(); // a refusal always says why
    }
    return 0;
}
