// Writes the seed corpus of the override controller reader's fuzz target: the binary forms of
// override controllers written by the class itself, with references given as the instance IDs
// of the objects the fuzz target makes first (two clips and an override controller).
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AnimatorOverrideControllerFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    // Made in the fuzz target's order, so the IDs are theirs.
    Object* objects[3];
    for (int i = 0; i < 3; ++i)
        objects[i] = Object::Produce(i < 2 ? ClassID_AnimationClip : ClassID_AnimatorOverrideController, 0,
                                     kMemAnimation, kCreateObjectDefault);
    std::vector<std::string> seeds;
    for (int variant = 0; variant < 3; ++variant)
    {
        auto& controller = *static_cast<AnimatorOverrideController*>(
            Object::Produce(ClassID_AnimatorOverrideController, 0, kMemAnimation, kCreateObjectDefault));
        controller.SetName("seed");
        if (variant > 0)
            controller.SetController(static_cast<RuntimeAnimatorController*>(objects[2]));
        if (variant > 1)
            controller.GetClips() = {{PPtr<AnimationClip>(static_cast<AnimationClip*>(objects[1])),
                                      PPtr<AnimationClip>(static_cast<AnimationClip*>(objects[0]))},
                                     {PPtr<AnimationClip>(static_cast<AnimationClip*>(objects[0])), {}}};
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(controller, bytes, 0);
        seeds.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        Object::Delete(&controller);
    }
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
