// Fuzz target of the terrain data reader: the bytes are a terrain data asset's binary form,
// read with its own transfer, checked and awoken as a load awakes it (the trees checked against
// their prototypes, the grid and the detail patches checked, the kit height field made), then
// asked for heights, normals, patch bounds and vertices across its grid and for detail patch
// meshes in every render mode, and written back. Whatever the bytes: never a crash, an
// overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Rendering/Mesh/Mesh.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void UseHeightmap(TerrainData& data)
{
    Heightmap& map = data.GetHeightmap();
    const int32_t w = map.GetWidth(), h = map.GetHeight();
    for (int32_t x : {-1, 0, w / 2, w - 1, w})
        for (int32_t z : {-1, 0, h / 2, h - 1, h})
        {
            map.GetHeight(x, z);
            map.GetSobelNormal(x, z);
        }
    for (float u : {0.0f, 0.37f, 1.0f})
    {
        map.SampleHeight(u, 1 - u);
        map.SampleNormal(u, 1 - u);
    }
    map.GetWorldSize();
    Vector3f positions[289], normals[289];
    Vector2f uvs[289];
    const int32_t levels = map.GetLevels();
    for (int32_t level = 0; level <= levels && map.GetPatchCount() > 0; level += levels > 0 ? levels : 1)
    {
        const int32_t side = 1 << (levels - level);
        for (int32_t p : {0, side - 1})
        {
            map.GetPatchError(p, p, level);
            map.GetPatchBounds(p, p, level);
            map.FillPatchVertices(p, p, level, positions, sizeof(Vector3f), normals, sizeof(Vector3f), uvs,
                                  sizeof(Vector2f));
        }
    }
    // The detail patches in each render mode, at the grid's corners and centre.
    DetailDatabase& details = data.GetDetailDatabase();
    details.RefreshPrototypesIfDirty();
    const int32_t pc = details.patchCount;
    for (int32_t mode = 0; mode < 3; ++mode)
        for (int32_t p : {-1, 0, pc / 2, pc - 1, pc})
        {
            details.IsPatchEmpty(p, p);
            if (Mesh* mesh = details.BuildPatchMesh(p, p, map.GetWorldSize(), -1, mode, 1.0f))
                Object::Delete(mesh);
        }
    if (ITerrainManager* terrains = GetTerrainManager())
    {
        const float position[3] = {0, 0, 0}, point[3] = {1, 0, 1};
        float height;
        terrains->GetHeightAt(&data, position, point, height);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    Object* object = Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    object->CheckConsistency();
    object->AwakeAfterLoad(0);
    UseHeightmap(*static_cast<TerrainData*>(object));
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
