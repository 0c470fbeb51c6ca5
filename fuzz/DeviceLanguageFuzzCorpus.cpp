// Writes the seed corpus of the device language fuzzer into a folder: codes with and without a
// region, in either case, known and unknown, and none.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: DeviceLanguageFuzzCorpus FOLDER\n");
        return 2;
    }
    const char* seeds[] = {"", "en", "fr-FR", "pt_BR", "ZH-Hans-CN", "nb", "xx", "english", "-", "de-"};
    int index = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}
