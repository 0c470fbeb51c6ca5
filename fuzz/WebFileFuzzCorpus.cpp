// Writes the seed corpus of the web file fuzzer into a folder: small web files made by the
// content tool's packer, stored and compressed, so that mutations start from files that read.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Tools/ContentTool/WebFilePacker.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: WebFileFuzzCorpus FOLDER\n");
        return 2;
    }
    const std::vector<std::vector<WebFilePackEntry>> sets = {
        {},
        {{"level0", std::vector<uint8_t>(40, 'a')}},
        {{"a", {1, 2, 3}}, {"bb", std::vector<uint8_t>(3000, 'x')}, {"empty", {}}},
    };
    int written = 0;
    for (size_t i = 0; i < sets.size(); ++i)
        for (const bool compressed : {false, true})
        {
            WebFilePackOptions options;
            options.compressed = compressed;
            options.requiredLevelCount = sets[i].empty() ? 0 : 1;
            std::vector<uint8_t> bytes;
            std::vector<std::string> errors;
            if (!PackWebFile(sets[i], options, bytes, errors))
                return 1;
            const std::string path =
                std::string(argv[1]) + "/seed-" + std::to_string(i) + (compressed ? "-web" : "-raw");
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            written += bool(out);
        }
    return written == int(2 * sets.size()) ? 0 : 1;
}
