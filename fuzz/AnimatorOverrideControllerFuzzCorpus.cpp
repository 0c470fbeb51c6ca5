// Writes the seed corpus of the override controller reader's fuzz target: the binary forms of
// override controllers written by the class itself, with references given as the instance IDs
// of the objects the fuzz target makes first (two clips, an override controller and an animator
// controller).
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
    Object* objects[4];
    for (int i = 0; i < 4; ++i)
        objects[i] = Object::Produce(i < 2    ? ClassID_AnimationClip
                                     : i == 2 ? ClassID_AnimatorOverrideController
                                              : ClassID_AnimatorController,
                                     0, kMemAnimation, kCreateObjectDefault);
    std::vector<std::string> seeds;
    for (int variant = 0; variant < 4; ++variant)
    {
        auto& controller = *static_cast<AnimatorOverrideController*>(
            Object::Produce(ClassID_AnimatorOverrideController, 0, kMemAnimation, kCreateObjectDefault));
        controller.SetName("seed");
        if (variant > 0)
            controller.SetController(static_cast<RuntimeAnimatorController*>(objects[variant == 3 ? 3 : 2]));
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
