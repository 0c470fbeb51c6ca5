// Writes the seed corpus of the rating prompt fuzzer into a folder: stored states of a first
// play, of a later play with a time the controller wrote, and of answered prompts.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: RatePromptFuzzCorpus FOLDER\n");
        return 2;
    }
    struct Seed
    {
        int32_t plays;
        uint8_t flags, days, plays2;
        const char* time;
    } seeds[] = {
        {0, 8, 3, 5, ""},
        {3, 8 | 16, 3, 5, "1499990000.25"},
        {4, 8 | 4, 1, 1, "1499000000"},
        {7, 8 | 1, 2, 2, "0"},
        {2, 8 | 2 | 4, 2, 2, "1.5e9"},
    };
    int index = 0;
    for (const Seed& seed : seeds)
    {
        std::string bytes(7, '\0');
        std::memcpy(&bytes[0], &seed.plays, 4);
        bytes[4] = char(seed.flags);
        bytes[5] = char(seed.days);
        bytes[6] = char(seed.plays2);
        bytes += seed.time;
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << bytes;
    }
    return 0;
}
