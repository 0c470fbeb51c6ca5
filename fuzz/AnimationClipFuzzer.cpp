// Fuzz target of the animation clip reader: the bytes are a clip's binary form, read with the
// class's own transfer (plain or compressed rotation curves, the muscle constant, bindings and
// events), then used the ways the engine uses a loaded clip: its range, a component that plays
// and samples it at a few times, a frame range of it added and played, and a write back.
// Whatever the bytes: never a crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

template <class T> T* Produce(int32_t classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    auto* clip = Produce<AnimationClip>(ClassID_AnimationClip);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ReadObjectFromBuffer(*clip, bytes, kReadWriteFromSerializedFile);
    clip->CheckConsistency();
    clip->AwakeAfterLoad(0);
    clip->GetRange();
    clip->GetLength();
    clip->GetRuntimeAsset();

    // A small hierarchy whose child paths the clip may name.
    auto* root = Produce<Vantu::GameObject>(ClassID_GameObject);
    root->AddComponentInternal(Produce<Transform>(ClassID_Transform));
    auto* child = Produce<Vantu::GameObject>(ClassID_GameObject);
    child->SetName("a");
    child->AddComponentInternal(Produce<Transform>(ClassID_Transform));
    child->GetTransform()->SetParent(root->GetTransform());
    auto* animation = Produce<Animation>(ClassID_Animation);
    animation->SetPlayAutomatically(false);
    animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
    root->AddComponentInternal(animation);
    root->Activate();
    if (clip->m_AnimationType == AnimationClip::kLegacy)
    {
        animation->SetWrapMode(AnimationState::kWrapPingPong);
        animation->Play(clip->GetName(), Animation::kStopAll);
        for (double t : {0.0, 0.3, 1.7, 100.0})
            animation->UpdateAnimation(t);
    }
    // A frame range of the clip, taken through its frame rate, whatever that rate is.
    AnimationClip* range = nullptr;
    if (clip->m_AnimationType == AnimationClip::kLegacy)
    {
        animation->AddClip(*clip, "range", 1, 5, true);
        if (AnimationState* state = animation->GetState("range"))
        {
            range = state->GetClip();
            animation->Play("range", Animation::kStopAll);
            for (double t : {100.1, 100.5})
                animation->UpdateAnimation(t);
        }
    }
    WriteObjectToBuffer(*clip, bytes, kReadWriteFromSerializedFile);
    Object::Delete(child);
    Object::Delete(root);
    if (range && range != clip)
        Object::Delete(range);
    Object::Delete(clip);
    return 0;
}
