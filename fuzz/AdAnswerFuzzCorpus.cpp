// Writes the seed corpus of the ad answer fuzz target into a folder: answers of the shape the
// ad service gives, and some of the wrong shapes.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AdAnswerFuzzCorpus FOLDER\n");
        return 2;
    }
    const char* seeds[] = {
        "ad\tspring-sale\tinapp\tSpring sale: 20% off\n",
        "ad\tbrowser\tleave\tVisit us\r\n",
        "ad\tx\tinapp\t\xC3\xA9t\xC3\xA9\n",
        "ad\t\tinapp\tno identifier\n",
        "ad\tx\tmaybe\ttext\n",
        "ad\tx\tinapp\ttext\nad\ty\tleave\tmore\n",
        "ad\tx\tinapp\t\xED\xA0\x80\n",
        "banner\tx\tinapp\ttext\textra\n",
    };
    int index = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}
