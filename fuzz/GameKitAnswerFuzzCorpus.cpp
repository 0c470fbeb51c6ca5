// Writes the seed corpus of the game kit answer fuzz target into a folder: answers of the shapes
// the game-centre service gives, and some of the wrong shapes.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: GameKitAnswerFuzzCorpus FOLDER\n");
        return 2;
    }
    const char* seeds[] = {
        "player\tG:17\tAnn\t1\r\n",
        "friend\tG:2\nfriend\tG:3\n",
        "player\tG:2\tBea\t1\nplayer\tG:3\t\t0\n",
        "player\tG:2\t\xC3\xA9\t2\n\nplayer",
        "friend\t\n",
        "description\tchain5\tLong chain\tDone it\tMake a chain of 5\t0\t10\n",
        "achievement\tchain5\t100\t0\t1700000000\nachievement\tsecret\t42.5\t1\t-5\n",
        "board\tPoints\t250\nscore\tpoints\t9000\t1700000000\t9,000\tG:2\t1\nlocal\tpoints\t1\t0\t1\tG:"
        "1\t17\n",
    };
    int index = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}
