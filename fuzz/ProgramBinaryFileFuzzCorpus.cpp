// Seeds for the program binary file fuzzer: files as the cache writes them (format, then the
// binary), and the short ones it must refuse.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::vector<std::vector<uint8_t>> seeds = {{},
                                                     {0x01},
                                                     {0x01, 0x02, 0x03},
                                                     {0x5D, 0x8E, 0x00, 0x00},
                                                     {0x5D, 0x8E, 0x00, 0x00, 'M', 'E', 'S', 'A', 1, 2}};
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
        FILE* file = fopen(path.c_str(), "wb");
        if (!file)
            return 1;
        if (!seeds[i].empty())
            fwrite(seeds[i].data(), 1, seeds[i].size(), file);
        fclose(file);
    }
    return 0;
}
