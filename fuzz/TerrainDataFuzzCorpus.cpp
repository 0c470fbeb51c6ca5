// Writes the seed corpus of the terrain data reader's fuzz target into a folder: the binary
// form the asset itself writes, empty, as the small test terrain (65 x 65 samples, two patch
// levels, two splat layers over one alphamap, a detail layer and a tree) and as a flat
// single-patch grid.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
void FillGrid(TerrainData& data, int32_t levels)
{
    const int32_t size = 16 * (1 << levels) + 1;
    std::vector<int16_t> heights(size_t(size) * size_t(size));
    for (int32_t x = 0; x < size; ++x)
        for (int32_t z = 0; z < size; ++z)
            heights[size_t(x) * size_t(size) + size_t(z)] = int16_t(x * 200 + (z % 7) * 30);
    int32_t patches = 0;
    for (int32_t l = 0; l <= levels; ++l)
        patches += 1 << (2 * (levels - l));
    Heightmap& map = data.GetHeightmap();
    map.GetPrecomputedError().assign(size_t(patches), 0.25f);
    map.GetMinMaxPatchHeights().assign(size_t(patches) * 2, 0.5f);
    map.SetGrid(size, size, levels, heights, Vector3f(1, 60, 1));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: TerrainDataFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    Object* object = Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 1;
    TerrainData& data = *static_cast<TerrainData*>(object);
    std::vector<std::string> seeds;
    seeds.push_back(SerializedObjectBytes(data));
    FillGrid(data, 2);
    data.GetSplatDatabase().splats.resize(2);
    data.GetSplatDatabase().alphaTextures.resize(1);
    data.GetSplatDatabase().alphamapResolution = 16;
    DetailDatabase& details = data.GetDetailDatabase();
    details.prototypes.resize(1);
    details.patchCount = 1;
    details.patches.resize(1);
    details.patches[0].layerIndices = {0};
    details.patches[0].numberOfObjects.assign(64, 1);
    details.randomRotations.resize(3);
    data.GetTreeDatabase().prototypes.resize(1);
    data.GetTreeDatabase().instances.resize(1);
    seeds.push_back(SerializedObjectBytes(data));
    Object::Delete(object);
    object = Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault);
    FillGrid(*static_cast<TerrainData*>(object), 0);
    seeds.push_back(SerializedObjectBytes(*object));
    Object::Delete(object);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
