// Writes the seed corpus of the source reader's fuzzer into a folder: small sources in the
// content format as the tool's Json writes them, with every kind of value, escapes, a member
// given twice and deep nesting, so that mutations start from texts that parse.
#include <cstdio>
#include <fstream>
#include <string>

#include "Tools/ContentTool/TypeTreeJson.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: SourceTreeFuzzCorpus FOLDER\n");
        return 2;
    }
    Json scene = Json::object();
    scene["externals"] = Json::array({"sharedassets0.assets"});
    Json transform = {{"pathID", 2}, {"class", "Transform"}};
    transform["fields"] = {{"m_LocalPosition", {{"x", 1.5}, {"y", -2}, {"z", 0.1}}},
                           {"m_Children", Json::array({{{"m_FileID", 1}, {"m_PathID", 7}}})}};
    Json gameObject = {{"pathID", 1}, {"class", "GameObject"}, {"destroyed", false}};
    gameObject["fields"] = {{"m_Name", "Crate \xc3\xa9\n\"quoted\"\t"}, {"m_Layer", 18446744073709551615ull},
                            {"m_Tag", -9223372036854775807ll}, {"m_Icon", nullptr}};
    scene["objects"] = Json::array({transform, gameObject});
    const std::string seeds[] = {
        scene.dump(),
        scene.dump(1),
        R"({"a": 1, "b": [true, false, null], "a": {"c": 1e-7}, "\u00e9\ud83d\ude00": ""})",
        std::string(40, '[') + "1" + std::string(40, ']'),
        "\xef\xbb\xbf{\"objects\": []}",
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
