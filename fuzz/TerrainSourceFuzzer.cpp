// Fuzz target of the content tool's terrain source: any bytes taken as the text of a
// "terrain" member, read beside two small pictures (a 3 x 3 height ramp "h.png" and a 4 x 4
// counts picture "c.png"). Sources that parse are expanded into terrain data fields; nothing
// may crash, hang or read out of range, and a failure always says why. Grids are kept small
// for the fuzzer's sake: sources with more than 3 levels, a detail resolution above 128 or
// more than 8 detail layers are skipped (the reader itself takes up to 8 levels and 4096).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzEngine.h"
#include "Tools/ContentTool/TerrainSource.h"

namespace
{
const unsigned char kHeights[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0x56, 0x28, 0xb5,
    0xbf, 0x00, 0x00, 0x00, 0x18, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x60, 0x60, 0xf8,
    0x9f, 0x92, 0x92, 0xf2, 0xff, 0xc4, 0x89, 0x13, 0xff, 0x19, 0x70, 0x72, 0x00, 0x58, 0x64, 0x13,
    0x84, 0x3a, 0xab, 0xfd, 0x6c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const unsigned char kCounts[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00, 0x00, 0xa9, 0xf1, 0x9e,
    0x7e, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x84, 0x19, 0x60, 0x98, 0x74, 0x01, 0x00, 0x41, 0x2d, 0x17, 0xe9, 0xd5, 0x45, 0xde, 0x1c,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

std::string g_Folder;

void WriteFile(const std::string& path, const unsigned char* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0)
        abort();
}

void RemoveFolder()
{
    if (g_Folder.empty())
        return;
    unlink((g_Folder + "/h.png").c_str());
    unlink((g_Folder + "/c.png").c_str());
    rmdir(g_Folder.c_str());
}

void InitializeOnce()
{
    if (!StartFuzzEngineOnce())
        return;
    char path[] = "/tmp/vantu-terrain-source-fuzz-XXXXXX";
    if (!mkdtemp(path))
        abort();
    g_Folder = path;
    WriteFile(g_Folder + "/h.png", kHeights, sizeof(kHeights));
    WriteFile(g_Folder + "/c.png", kCounts, sizeof(kCounts));
    atexit(RemoveFolder);
}

bool TooLarge(const Json& source)
{
    if (!source.is_object())
        return false;
    const auto levels = source.find("levels");
    if (levels != source.end() && levels->is_number() && !(levels->get<double>() <= 3))
        return true;
    const auto details = source.find("details");
    if (details == source.end() || !details->is_object())
        return false;
    const auto resolution = details->find("resolution");
    if (resolution != details->end() && resolution->is_number() && !(resolution->get<double>() <= 128))
        return true;
    const auto layers = details->find("layers");
    return layers != details->end() && layers->is_array() && layers->size() > 8;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    const Json source = Json::parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (source.is_discarded() || TooLarge(source))
        return 0;
    Json fields = Json::object();
    std::string error;
    if (!ExpandTerrainSource(source, g_Folder, fields, error))
    {
        if (error.empty())
            abort();
        return 0;
    }
    if (!fields.contains("m_Heightmap"))
        abort();
    return 0;
}
