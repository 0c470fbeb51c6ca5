// Writes the seed corpus of the renderer components' fuzz target into a folder: a class byte (0
// mesh renderer, 1 mesh filter, 2 sprite renderer, 3 LOD group, 4 skinned mesh renderer) and the binary form the class
// itself writes, with defaults and with fields away from their defaults.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Player/Startup/ClassRegistration.h"
#include "Runtime/Rendering/MeshRenderer.h"
#include "Runtime/Rendering/SkinnedMeshRenderer.h"
#include "Runtime/Rendering/SpriteRenderer.h"

// Takes the components one at a time: a seed of the default state, then, for all but the mesh
// filter, a second one after setters have changed it, and the object is deleted before the next is
// made. The seeds gather in memory and are written only at the end, so a class that can't be
// produced returns 1 with no seed written. The number given to KindSeed must match the class's
// place in RendererFuzzer's table, which it indexes with the first byte modulo 5.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: RendererFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;

    MeshRenderer* renderer = ProduceWithDefaults<MeshRenderer>(ClassID_MeshRenderer);
    if (!renderer)
        return 1;
    seeds.push_back(KindSeed(0, *renderer));
    renderer->SetMaterialCount(3);
    // The material count is raised to 3 first, so that slot 1 exists.
    renderer->SetSubsetIndex(1, 2);
    renderer->SetSortingOrder(5);
    const float tiling[4] = {2, 2, 0.5f, 0.25f};
    renderer->SetLightmapTilingOffset(tiling);
    seeds.push_back(KindSeed(0, *renderer));
    Object::Delete(renderer);

    MeshFilter* filter = ProduceWithDefaults<MeshFilter>(ClassID_MeshFilter);
    if (!filter)
        return 1;
    seeds.push_back(KindSeed(1, *filter));
    Object::Delete(filter);

    SpriteRenderer* sprite = ProduceWithDefaults<SpriteRenderer>(ClassID_SpriteRenderer);
    if (!sprite)
        return 1;
    seeds.push_back(KindSeed(2, *sprite));
    sprite->SetColor(ColorRGBAf{0.5f, 0.25f, 1, 0.75f});
    sprite->SetMaterialCount(2);
    seeds.push_back(KindSeed(2, *sprite));
    Object::Delete(sprite);

    SkinnedMeshRenderer* skinned = ProduceWithDefaults<SkinnedMeshRenderer>(ClassID_SkinnedMeshRenderer);
    if (!skinned)
        return 1;
    // Kind 4 comes before kind 3 here; the number follows the fuzzer's table, not the order of
    // writing.
    seeds.push_back(KindSeed(4, *skinned));
    skinned->SetQuality(2);
    skinned->SetUpdateWhenOffscreen(true);
    skinned->SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)));
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.resize(3);
    skinned->SetBones(bones);
    seeds.push_back(KindSeed(4, *skinned));
    Object::Delete(skinned);

    LODGroup* group = ProduceWithDefaults<LODGroup>(ClassID_LODGroup);
    if (!group)
        return 1;
    seeds.push_back(KindSeed(3, *group));
    group->ResetWithDependencies();
    LOD lods[3];
    for (int i = 0; i < 3; ++i)
    {
        // Heights fall with each level: 0.5, 0.25, then about 0.167.
        lods[i].screenRelativeHeight = 0.5f / float(i + 1);
        LODRenderer reference;
        // Gives IDs 2, 4 and 6, distinct and never 0; no object is made for them here.
        reference.renderer.SetInstanceID(2 * i + 2);
        lods[i].renderers.push_back(reference);
    }
    group->SetLODs(lods, 3);
    group->SetSize(2);
    group->SetScreenRelativeTransitionHeight(0.05f);
    seeds.push_back(KindSeed(3, *group));
    Object::Delete(group);
    // The strings hold their own bytes, so the deleted objects are no longer needed.
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
