// Writes the seed corpus of the procedural package fuzz target into a folder: packages with
// each node kind and input references, and linked data with shuffles, constants and selections.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: ProceduralPackageFuzzCorpus FOLDER\n");
        return 2;
    }
    const char* seeds[] = {
        "graph ramp\nnode g gradient horizontal 0 0 0 1 1 0 0 1\noutput 7 g\n",
        "graph mix\ninput 3 $mix 0\ninput 4 $randomseed 4\nnode a constant 1 0 0 1\n"
        "node b noise $randomseed 4\nnode m blend a b $mix\noutput 1 m\noutput 2 b\n",
        "graph v\nnode g gradient vertical 0 0 0 0 1 1 1 1\noutput 5 g\n"
        "shuffle 6 1 0 0 5 1 1 0 5 1 1 0 5 1 1 0 5 0 0 1\nconstant 9 1 2 3 4\nselect 6\nselect 5\n",
    };
    int index = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}
