// Fuzz target of the renderer components' readers: the first byte picks the class (mesh
// renderer, mesh filter, sprite renderer, LOD group, skinned mesh renderer), the rest is its binary form, read with the
// class's own transfer, repaired as a load repairs it, then used as drawing uses it (materials
// and their submeshes, the sprite's geometry and colour, the levels) and written back. Whatever
// the bytes: never a crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void UseRenderer(Renderer& renderer)
{
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
    {
        renderer.GetMaterial(i);
        renderer.GetSubsetIndex(i);
    }
    renderer.GetLightmapTilingOffset();
    renderer.GetSortingLayerValue();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 1)
        return 0;
    const int32_t classes[5] = {ClassID_MeshRenderer, ClassID_MeshFilter, ClassID_SpriteRenderer,
                                ClassID_LODGroup, ClassID_SkinnedMeshRenderer};
    const int32_t classID = classes[data[0] % 5];
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (!object)
        return 0;
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    ReadObjectFromBuffer(*object, bytes, kReadWriteFromSerializedFile);
    object->CheckConsistency();
    if (classID == ClassID_MeshRenderer)
        UseRenderer(*static_cast<MeshRenderer*>(object));
    else if (classID == ClassID_MeshFilter)
        static_cast<MeshFilter*>(object)->GetSharedMesh();
    else if (classID == ClassID_SpriteRenderer)
    {
        SpriteRenderer& sprite = *static_cast<SpriteRenderer*>(object);
        UseRenderer(sprite);
        uint32_t indices, vertices;
        sprite.GetGeometrySizes(indices, vertices);
        sprite.GetDeviceColor();
    }
    else if (classID == ClassID_SkinnedMeshRenderer)
    {
        SkinnedMeshRenderer& skinned = *static_cast<SkinnedMeshRenderer*>(object);
        UseRenderer(skinned);
        skinned.AwakeAfterLoad(0);
        for (int i = -1; i < 4; ++i)
            skinned.SetBlendShapeWeight(i, skinned.GetBlendShapeWeight(i) + 1);
        skinned.GetLocalAABB();
        skinned.GetBones();
    }
    else
    {
        LODGroup& group = *static_cast<LODGroup*>(object);
        if (group.GetLODCount() > kMaximumLODLevels)
            abort();
        // Registered without a game object: its record and renderers come and go with it.
        group.Register();
        group.Unregister();
    }
    WriteObjectToBuffer(*object, bytes, kReadWriteFromSerializedFile);
    Object::Delete(object);
    return 0;
}
