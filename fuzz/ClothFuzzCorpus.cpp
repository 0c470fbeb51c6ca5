// Writes the seed corpus of the cloth readers' fuzz target into a folder: a kind byte (0
// interactive cloth, 1 skinned cloth, 2 cloth renderer, 3 cooked cloth mesh) and the bytes
// the class or the kit itself writes, with defaults and with settings away from them.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

// Takes each cloth object's bytes with its defaults, then changes fields on the interactive and
// skinned ones and takes them again, so one object gives two seeds. A one-triangle mesh cooked in
// memory comes last. Files are written only at the end, so a class that cannot be produced ends
// the run with 1 and no seeds.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: ClothFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    // Registration comes before the first Produce, which is given nothing but a class ID.
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    InteractiveCloth* interactive = ProduceWithDefaults<InteractiveCloth>(ClassID_InteractiveCloth);
    SkinnedCloth* skinned = ProduceWithDefaults<SkinnedCloth>(ClassID_SkinnedCloth);
    ClothRenderer* renderer = ProduceWithDefaults<ClothRenderer>(ClassID_ClothRenderer);
    if (!interactive || !skinned || !renderer)
        return 1;
    seeds.push_back(KindSeed(0, *interactive));
    // KindSeed has already copied the default bytes into a string, so these changes leave the
    // first seed alone.
    interactive->m_Pressure = 2;
    interactive->m_TearFactor = 1;
    interactive->m_BendingStiffness = 0.5f;
    interactive->m_AttachedColliders.push_back(ClothAttachment{PPtr<Collider>(), true, true});
    seeds.push_back(KindSeed(0, *interactive));
    seeds.push_back(KindSeed(1, *skinned));
    skinned->m_Coefficients.resize(4);
    skinned->m_Coefficients[1].maxDistance = 0.3f;
    seeds.push_back(KindSeed(1, *skinned));
    seeds.push_back(KindSeed(2, *renderer));

    const float points[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t triangle[3] = {0, 1, 2};
    Platform::PhysicsKit::ClothMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points;
    desc.triangles = triangle;
    // The kind byte goes in first because the callback only appends; the fuzzer sees 3 % 4 == 3
    // and passes on the bytes after it.
    std::string cooked(1, char(3));
    Platform::PhysicsKit::CookClothMesh(
        desc,
        [](const void* bytes, size_t size, void* user)
        { static_cast<std::string*>(user)->append(static_cast<const char*>(bytes), size); },
        &cooked);
    seeds.push_back(cooked);
    Object::Delete(interactive);
    Object::Delete(skinned);
    Object::Delete(renderer);
    // Push order gives the names: seed0 is the default interactive cloth, seed5 the cooked mesh.
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
