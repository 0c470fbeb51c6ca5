// Writes the seed corpus of the shader text parser's fuzz target into a folder: the sample
// shaders of the parser's tests and a few small texts that reach each scanner mode.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PrismelSampleShaders.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: PrismelParserFuzzCorpus FOLDER\n");
        return 2;
    }
    std::vector<std::string> seeds = PrismelSamples::All();
    seeds.push_back(
        "Shader \"S\" { SubShader { Pass { ZTest [_Z] ColorMask RGB ColorMaterial Emission } } }");
    seeds.push_back("Shader \"S\" {\n#line 7\n#warning w\n/* a /* b */ */ // c\n Fallback Off }");
    seeds.push_back("Shader \"S\" { SubShader { Pass { SetTexture [_T] { Combine One - texture * primary + "
                    "previous Quad, texture Lerp(constant) previous } } } }");
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        std::ofstream out(path, std::ios::binary);
        out << seeds[i];
        if (!out)
            return 1;
    }
    return 0;
}
