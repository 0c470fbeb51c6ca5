// Writes the seed corpus of the Animator's fuzz target: animators written by the class itself
// (references by the IDs the target resolves: 1 the avatar, 2 the controller), each with an
// avatar (none, or a generic rig of three nodes) and a controller (none, or two states over two
// clips on one or two layers), each part after its 16-bit length; then the two-state controller
// with a transition duration, a state speed or an exit time that is not finite (which once
// made the sprite vanish, freeze or stay in its state for ever).
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "Animation/AnimatorTestControllers.h"
#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Gaitrix/Animator/Animator.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
void Append(std::string& seed, const dynamic_array<uint8_t>& part)
{
    seed += char(part.size() & 0xFF);
    seed += char((part.size() >> 8) & 0xFF);
    seed.append(reinterpret_cast<const char*>(part.data()), part.size());
}

gaitrix::AvatarConstant* ThreeNodeRig(gaitrix::memory::Allocator& allocator)
{
    auto* skeleton = allocator.Construct<gaitrix::Skeleton>(4);
    skeleton->m_Count = 3;
    auto* nodes = allocator.AllocateArray<gaitrix::Node>(3, 4);
    auto* ids = allocator.AllocateArray<uint32_t>(3, 4);
    for (int i = 0; i < 3; ++i)
    {
        nodes[i].m_ParentId = i - 1;
        ids[i] = i == 0 ? 0 : animator_content::NameID(i == 1 ? "sprite" : "sprite/tip");
    }
    skeleton->m_Node.Reset(nodes);
    skeleton->m_ID.Reset(ids);
    auto* pose = gaitrix::CreateSkeletonPose(*skeleton, allocator);
    auto* defaults = gaitrix::CreateSkeletonPose(*skeleton, allocator);
    return gaitrix::CreateAvatarConstant(skeleton, pose, defaults, nullptr, nullptr, 1, gaitrix::xform(), allocator);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AnimatorFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    AnimationClip* clips[2];
    for (int i = 0; i < 2; ++i)
    {
        clips[i] = static_cast<AnimationClip*>(
            Object::Produce(ClassID_AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        clips[i]->SetName(i == 0 ? "A" : "B");
        animator_content::MakeMovingClip(*clips[i], "sprite", i * 10.0f, i * 10.0f + 1);
    }
    std::vector<std::string> seeds;
    for (int variant = 0; variant < 9; ++variant)
    {
        auto& animator =
            *static_cast<Animator*>(Object::Produce(ClassID_Animator, 0, kMemAnimation, kCreateObjectDefault));
        animator.Reset();
        animator.m_Avatar = PPtr<Avatar>(variant & 1 ? 1 : 0);
        animator.m_Controller = PPtr<RuntimeAnimatorController>(variant > 0 ? 2 : 0);
        animator.m_CullingMode = variant == 3 ? 1 : 0;
        animator.m_UpdateMode = variant % 3;
        animator.m_HasTransformHierarchy = variant != 5;
        auto& avatar = *static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemAnimation, kCreateObjectDefault));
        avatar.SetName("rig");
        dynamic_array<uint8_t> avatarBytes(kMemTempAlloc);
        WriteObjectToBuffer(avatar, avatarBytes, 0); // the default constant
        *const_cast<gaitrix::AvatarConstant*>(avatar.GetAsset()) = *ThreeNodeRig(avatar.GetAllocator());
        WriteObjectToBuffer(avatar, avatarBytes, 0);
        auto& controller = *static_cast<AnimatorController*>(
            Object::Produce(ClassID_AnimatorController, 0, kMemAnimation, kCreateObjectDefault));
        controller.SetName("states");
        animator_content::GiveTwoStateConstant(controller, *clips[0], *clips[1], variant != 2, variant == 4 ? 2 : 1);
        if (variant >= 6)
        {
            auto* constant = const_cast<gaitrix::ControllerConstant*>(controller.GetControllerConstant());
            gaitrix::StateConstant& first = *constant->StateMachine(0).m_StateConstantArray.Get()[0];
            gaitrix::TransitionConstant& toB = *first.m_TransitionConstantArray.Get()[0];
            const float nan = std::numeric_limits<float>::quiet_NaN();
            if (variant == 6)
                toB.m_TransitionDuration = nan;
            else if (variant == 7)
                first.m_Speed = nan;
            else
                toB.m_ConditionConstantArray.Get()[0]->m_ExitTime = nan;
        }
        dynamic_array<uint8_t> animatorBytes(kMemTempAlloc), controllerBytes(kMemTempAlloc);
        WriteObjectToBuffer(animator, animatorBytes, 0);
        WriteObjectToBuffer(controller, controllerBytes, 0);
        std::string seed;
        Append(seed, animatorBytes);
        Append(seed, avatarBytes);
        Append(seed, controllerBytes);
        seeds.push_back(seed);
        Object::Delete(&animator);
        Object::Delete(&avatar);
        Object::Delete(&controller);
    }
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
