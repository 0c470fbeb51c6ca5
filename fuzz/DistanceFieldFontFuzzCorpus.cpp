// Writes the seed corpus of the distance-field font source's fuzz target into a folder: the
// installed Liberation Sans and DejaVu Sans Mono, each behind parameter bytes that ask for a few
// characters at small sizes, and a font cut short.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusWriter.h"

namespace
{
std::string ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: DistanceFieldFontFuzzCorpus FOLDER\n");
        return 2;
    }
    std::vector<std::string> fonts;
    for (const char* path : {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"})
    {
        std::string bytes = ReadFile(path);
        if (!bytes.empty())
            fonts.push_back(bytes);
    }
    std::vector<std::string> seeds;
    for (const std::string& font : fonts)
    {
        // size 2 + 14, spread 4, width 8 * 32, characters " AgjW"; then size 10, spread 2, width 64, "A".
        seeds.push_back(std::string("\x0e\x04\x1f\x1f", 4) + font);
        seeds.push_back(std::string("\x08\x02\x07\x02", 4) + font);
    }
    if (!fonts.empty())
        seeds.push_back(std::string("\x0e\x04\x1f\x1f", 4) + fonts[0].substr(0, fonts[0].size() / 3));
    seeds.push_back(std::string("\x0e\x04\x1f\x1f", 4) + "not a font");
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
