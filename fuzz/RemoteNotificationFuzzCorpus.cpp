// Writes the seed corpus of the remote notification fuzz target into a folder: payloads of the
// shapes the push service sends, and some of the wrong shapes.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: RemoteNotificationFuzzCorpus FOLDER\n");
        return 2;
    }
    const char* seeds[] = {
        R"({"aps": {"alert": "Your turn", "badge": 3, "sound": "ping.caf"}})",
        R"({"aps": {"alert": {"body": "Level 4", "show-view": false}}, "game": {"id": 12}, "who": "ann"})",
        R"({"aps": {"alert": 5, "badge": "7"}})",
        R"([{"aps": null}])",
    };
    int index = 0;
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary) << seed;
    return 0;
}
