// Writes the seed corpus of the input script fuzzer into a folder: scripts with every kind of
// line, so that mutations start from scripts that read.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: InputScriptFuzzCorpus FOLDER\n");
        return 2;
    }
    const char* seeds[] = {
        "# taps\n3 touch began 0 100 200\n4 touch moved 0 120 200\n6 touch ended 0 120 200\n",
        "1 key down left ctrl\n2 key up 32\n3 accel 0.5 -1 0\n4 text hello\n5 keyboard return\n",
        "1 controller 1 button a down\n2 controller 2 axis lx -0.5\n3 controller 1 pause\n4 resign\n5 "
        "active\n"
        "6 background\n7 foreground\n8 memory-warning\n",
    };
    int index = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}
