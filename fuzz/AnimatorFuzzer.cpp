// Fuzz target of the Animator's reader together with the constants its references reach: the
// bytes hold three parts, each after its 16-bit length (an animator's binary form, an avatar's
// and an animator controller's), read with the classes' own transfers into fresh objects. An
// animator reference read as instance ID 1 names the avatar read alongside and ID 2 the
// controller, whose constants are whatever their readers kept; a controller that lists two clips
// plays two clips made for the animator. The animator then goes onto
// an active game object with a child and is used the ways the engine uses one: bound, updated
// (also by zero and negative steps), asked for states, sent to states, sampled with a clip of
// the controller, asked for bones, and rebound after its assets change. Whatever the bytes:
// never a crash, an overread or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Animation/AnimatorTestControllers.h"
#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/Animator/GaitrixAnimation.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
// The instance IDs by which a seed's animator names the avatar and the controller.
constexpr int32_t kAvatarReference = 1;
constexpr int32_t kControllerReference = 2;

AnimationClip* NewClip(const char* name, float x)
{
    auto* clip = static_cast<AnimationClip*>(
        Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetName(name);
    animator_content::MakeMovingClip(*clip, "sprite", x, x + 1);
    return clip;
}

// The part at the cursor (after its length), or empty once the bytes run out.
dynamic_array<uint8_t> TakePart(const uint8_t*& data, size_t& size)
{
    dynamic_array<uint8_t> part(kMemTempAlloc);
    if (size < 2)
    {
        size = 0;
        return part;
    }
    size_t length = size_t(data[0]) | size_t(data[1]) << 8;
    data += 2;
    size -= 2;
    if (length > size)
        length = size;
    part.assign(data, data + length);
    data += length;
    size -= length;
    return part;
}

Vantu::GameObject* NewGameObject(const char* name, Transform* parent)
{
    Vantu::GameObject* gameObject = CreateBareGameObject(kAwakeCreatedFromCode, kMemBaseObject);
    gameObject->SetName(name);
    auto* transform =
        static_cast<Transform*>(Object::Produce(ClassID_Transform, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    if (parent)
        transform->SetParent(parent);
    return gameObject;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
    static AnimationClip* const clips[2] = {NewClip("A", 0), NewClip("B", 10)};
    auto* avatar = static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemAnimation, kCreateObjectDefault));
    auto* controller = static_cast<AnimatorController*>(
        Object::Produce(ClassID_AnimatorController, 0, kMemAnimation, kCreateObjectDefault));

    dynamic_array<uint8_t> animatorBytes = TakePart(data, size);
    dynamic_array<uint8_t> avatarBytes = TakePart(data, size);
    dynamic_array<uint8_t> controllerBytes = TakePart(data, size);
    ReadObjectFromBuffer(*avatar, avatarBytes, 0);
    avatar->AwakeAfterLoad(0);
    avatar->CheckConsistency();
    ReadObjectFromBuffer(*controller, controllerBytes, 0);
    if (controller->m_AnimationClips.size() == 2)
        controller->m_AnimationClips = {PPtr<AnimationClip>(clips[0]), PPtr<AnimationClip>(clips[1])};
    controller->AwakeAfterLoad(0);

    Vantu::GameObject* root = NewGameObject("root", nullptr);
    NewGameObject("sprite", root->GetTransform());
    auto* animator =
        static_cast<Animator*>(Object::Produce(ClassID_Animator, 0, kMemAnimation, kCreateObjectDefault));
    ReadObjectFromBuffer(*animator, animatorBytes, 0);
    if (animator->m_Avatar.GetInstanceID() == kAvatarReference)
        animator->m_Avatar = avatar;
    if (animator->m_Controller.GetInstanceID() == kControllerReference)
        animator->m_Controller = controller;
    root->AddComponentInternal(animator);
    root->Activate();

    animator->IsBound();
    for (float step : {0.25f, 0.0f, -0.125f, 1.5f})
        animator->Update(step);
    AnimatorStateInfoRecord info;
    for (int32_t layer = -1; layer < 3; ++layer)
    {
        animator->GetAnimatorStateInfo(layer, true, info);
        animator->GetAnimatorStateInfo(layer, false, info);
        animator->GotoState(layer, layer < 0 ? 0 : uint32_t(layer) * 977u, 0.5f, 0, 0);
    }
    animator->Update(0.1f);
    for (const PPtr<AnimationClip>& clip : controller->GetAnimationClips())
        if (AnimationClip* resolved = clip)
            animator->SampleClip(*resolved, 0.3f);
    const uint32_t hashes[] = {0, 1, 0xFFFFFFFFu};
    uint16_t indices[3];
    GaitrixAnimation animation;
    animation.MapBonesToSkeleton(*animator, hashes, 3, indices);
    const uint16_t bones[] = {0, 1, 0xFFFF};
    Matrix4x4f matrices[3];
    GetBoneMatrices(*animator, bones, 3, matrices);
    controller->NotifyUsers();
    animator->Update(0.1f);
    dynamic_array<uint8_t> written(kMemTempAlloc);
    WriteObjectToBuffer(*animator, written, 0);
    DestroyGameObjectHierarchy(*root);
    // The controller and the avatar tell their users as they go.
    Object::Delete(controller);
    Object::Delete(avatar);
    return 0;
}
