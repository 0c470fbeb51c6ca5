// Writes the seed corpus of the terrain source's fuzzer into a folder: terrain sources over
// the fuzzer's two pictures, with splats, detail layers of each kind and trees, and a few that
// fail, so that mutations start from texts that expand.
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: TerrainSourceFuzzCorpus FOLDER\n");
        return 2;
    }
    const std::string seeds[] = {
        R"({"heights": "h.png", "levels": 0})",
        R"({"heights": "h.png", "levels": 1, "size": [10, 2, 20],
            "splats": [{"texture": {"m_FileID": 0, "m_PathID": 2}, "tileSize": [4, 4]}],
            "alphamaps": [{"m_FileID": 0, "m_PathID": 3}], "alphamapResolution": 16, "baseMapResolution": 16})",
        R"({"heights": "h.png", "levels": 0, "details": {"resolution": 16, "patchSamples": 8,
            "wavingGrassTint": [0.5, 0.5, 0.5, 1], "wavingGrassSpeed": 0.25,
            "layers": [{"counts": "c.png", "maxCount": 8, "renderMode": 2, "texture": {"m_FileID": 0, "m_PathID": 4},
                        "width": [1, 2], "height": [1, 3], "healthyColor": [1, 1, 1, 1]},
                       {"counts": "c.png", "renderMode": 1, "prototype": {"m_FileID": 0, "m_PathID": 5}}]}})",
        R"({"heights": "h.png", "levels": 0, "trees": {"prototypes": [{"prefab": {"m_FileID": 0, "m_PathID": 6},
            "bendFactor": 2}], "instances": [{"prototype": 0, "position": [0.5, 0, 0.5], "widthScale": 2,
            "color": [1, 0, 0, 1]}]}})",
        R"({"heights": "h.png", "levels": 0, "details": {"resolution": 12, "patchSamples": 8, "layers": []}})",
        R"({"heights": "missing.png", "levels": 0})",
    };
    int index = 0;
    for (const std::string& seed : seeds)
    {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(index++), std::ios::binary);
        out << seed;
        if (!out)
            return 1;
    }
    return 0;
}
