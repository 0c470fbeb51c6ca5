// Writes the seed corpus of the animation clip reader's fuzz target: the binary forms of small
// clips written by the class itself, with rotation (plain and compressed), position, scale and
// float curves, object-reference keys, bindings and events.
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
// Builds the same small clip twice, once with the compressed flag clear and once with it set, and
// turns each into bytes through the engine's own serialization. The engine and its classes must be
// started before the first clip is produced. The byte strings outlive the clips and are written to
// the folder together at the end.
AnimationCurve Ramp(float from, float to)
{
    AnimationCurve curve;
    Keyframe a(0, from), b(1, to);
    // The keys are one second apart, so the difference is the slope of the straight line: 1 going
    // up, -1 going down.
    a.outSlope = b.inSlope = to - from;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

AnimationClip& MakeClip(bool compressed)
{
    auto& clip = *static_cast<AnimationClip*>(
        Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip.SetName("seed");
    const AnimationCurve ramp = Ramp(0, 1), down = Ramp(1, 0);
    // Path "a" matches the child that the fuzz target creates, and the empty path its root, so
    // these curves find objects to drive.
    clip.SetCurve("a", ClassID_Transform, 0, "m_LocalRotation.y", &ramp);
    clip.SetCurve("a", ClassID_Transform, 0, "m_LocalRotation.w", &down);
    clip.SetCurve("", ClassID_Transform, 0, "m_LocalPosition.x", &ramp);
    clip.SetCurve("a", ClassID_Transform, 0, "m_LocalScale.z", &down);
    clip.SetCurve("", ClassID_GameObject, 0, "m_IsActive", &ramp);
    PPtrCurve frames;
    frames.attribute = "m_Sprite";
    frames.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>()});
    clip.GetPPtrCurves().push_back(frames);
    clip.m_ClipBindingConstant.genericBindings.push_back(GenericBinding());
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "Step";
    clip.AddEvent(event);
    clip.m_Compressed = compressed;
    return clip;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AnimationClipFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    for (bool compressed : {false, true})
    {
        AnimationClip& clip = MakeClip(compressed);
        seeds.push_back(SerializedObjectBytes(clip));
        // The caller owns the clip; its bytes are already stored.
        Object::Delete(&clip);
    }
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
