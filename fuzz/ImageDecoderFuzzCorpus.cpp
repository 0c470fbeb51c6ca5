// Writes the seed corpus of the image entry's fuzz target into a folder: the codec test
// fixtures (PNG kinds, JPEG kinds), images that declare more than their bytes hold, and a
// compressed-level seed per decoder family.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CodecFixtures.h"
#include "ImageBombs.h"

template <size_t N> static void Add(std::vector<std::string>& seeds, const uint8_t (&data)[N])
{
    seeds.emplace_back((const char*)data, N);
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: ImageDecoderFuzzCorpus FOLDER\n");
        return 2;
    }
    std::vector<std::string> seeds;
    Add(seeds, kGrey8Png);
    Add(seeds, kGreyAlphaPng);
    Add(seeds, kPalettePng);
    Add(seeds, kRgb16Png);
    Add(seeds, kInterlacedPng);
    Add(seeds, kGammaPng);
    Add(seeds, kBaselineJpeg);
    Add(seeds, kProgressiveJpeg);
    Add(seeds, kGreyJpeg);
    for (const std::vector<uint8_t>& bomb :
         {ImageBombs::PixelBombPng(16384, 16384), ImageBombs::HugeChunkPng("IDAT"),
          ImageBombs::HugeChunkPng("iCCP"),
          ImageBombs::ResizedJpeg(kProgressiveJpeg, sizeof kProgressiveJpeg, 16384, 16384),
          ImageBombs::ResizedJpeg(kBaselineJpeg, sizeof kBaselineJpeg, 8192, 8192)})
        seeds.emplace_back(bomb.begin(), bomb.end());
    for (int format = 0; format < 7; ++format)
        seeds.push_back(std::string("C") + (char)format + "\x0b\x07" +
                        std::string(96, (char)(0x35 + format)));
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i), std::ios::binary);
        out << seeds[i];
        if (!out)
            return 1;
    }
    return 0;
}
