#pragma once
// Animator content made in memory, as the native and the managed tests both need it: a clip for
// the animator whose dense curves move one transform along x, and a two-state controller (A
// plays the first clip of the controller's list, B the second; A can go to B when its first
// loop ends) given to a controller asset, whose awake then binds its clips.
#include <cstring>
#include <vector>

#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Gaitrix/AnimatorMemory.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Gaitrix/BlendTree.h"
#include "Runtime/Gaitrix/StateConstantBuilders.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace animator_content
{
inline uint32_t NameID(const char* text)
{
    return gaitrix::ComputeNameID(text, std::strlen(text));
}

// With several layers each has its own state machine over the same two states.
inline gaitrix::ControllerConstant* MakeTwoStateController(gaitrix::memory::Allocator& a, uint32_t clipA,
                                                           uint32_t clipB, bool exitToB, uint32_t layers = 1)
{
    using namespace gaitrix;
    BlendTreeConstant* treeA = CreateSingleClipBlendTree(clipA, a);
    BlendTreeConstant* treeB = CreateSingleClipBlendTree(clipB, a);
    auto* exit = a.Construct<ConditionConstant>(4);
    exit->m_ConditionMode = kConditionExitTime;
    exit->m_ExitTime = 1.0f;
    auto* conditions = a.AllocateArray<OffsetPtr<ConditionConstant>>(1, 4);
    conditions[0].Reset(exit);
    auto* toB = a.Construct<TransitionConstant>(4);
    toB->m_DestinationState = 1;
    toB->m_TransitionDuration = 0;
    toB->m_ConditionConstantCount = 1;
    toB->m_ConditionConstantArray.Reset(conditions);
    TransitionConstant* transitions[] = {toB};
    StateConstant* states[] = {CreateStateConstant(transitions, exitToB ? 1 : 0, 1, false, false, 0, &treeA,
                                                   1, NameID("A"), NameID("Base Layer.A"), NameID("Tag"),
                                                   true, a),
                               CreateStateConstant(nullptr, 0, 1, false, false, 0, &treeB, 1, NameID("B"),
                                                   NameID("Base Layer.B"), 0, true, a)};
    states[1]->m_LeafInfoArray.Get()[0].m_IndexOffset = 1;
    std::vector<LayerConstant*> layerConstants;
    std::vector<StateMachineConstant*> machines;
    for (uint32_t l = 0; l < layers; ++l)
    {
        machines.push_back(CreateStateMachineConstant(states, 2, 0, nullptr, 0, 1, a));
        layerConstants.push_back(CreateLayerConstant(l, 0, a));
    }
    auto* values = a.Construct<ValueArrayConstant>();
    ValueArray* defaults = CreateValueArray(*values, a);
    return CreateControllerConstant(layers, layerConstants.data(), layers, machines.data(), values, defaults,
                                    a);
}

// x of the transform at path goes from x0 at 0 s to x1 at 1 s; the clip loops.
inline void MakeMovingClip(AnimationClip& clip, const char* path, float x0, float x1)
{
    clip.m_AnimationType = AnimationClip::kGeneric;
    GenericBinding binding;
    binding.classID = ClassID_Transform;
    binding.path = GenericBindingHash(path);
    binding.attribute = AnimatorBindings::kBindPosition;
    clip.m_ClipBindingConstant.genericBindings.assign(&binding, &binding + 1);
    clip.m_MuscleClipSize = 1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(clip, bytes, 0); // makes the default constant
    // The constant is content data: written in place.
    auto* muscle = const_cast<ClipMuscleConstant*>(clip.GetRuntimeAsset());
    clip_test::SetDense(clip_test::EditClip(*muscle), 1, 0, {{x0, 0, 0}, {x1, 0, 0}});
    muscle->m_StartTime = 0;
    muscle->m_StopTime = 1;
    muscle->m_LoopTime = true;
}

// The controller lists the two clips and plays them in states A and B.
inline void GiveTwoStateConstant(AnimatorController& controller, AnimationClip& a, AnimationClip& b,
                                 bool exitToB, uint32_t layers = 1)
{
    // The clip list follows the leaves: each layer's leaves come after those of the layers before.
    controller.m_AnimationClips.clear();
    for (uint32_t l = 0; l < layers; ++l)
    {
        controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&a));
        controller.m_AnimationClips.push_back(PPtr<AnimationClip>(&b));
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(controller, bytes, 0); // makes the default constant
    auto* constant = const_cast<gaitrix::ControllerConstant*>(controller.GetControllerConstant());
    *constant = *MakeTwoStateController(controller.GetAllocator(), NameID(a.GetName()), NameID(b.GetName()),
                                        exitToB, layers);
    controller.AwakeAfterLoad(0);
}
// The clip's motion channels move 2 units along x over its second; the clip loops.
inline void MakeWalkClip(AnimationClip& clip)
{
    clip.m_AnimationType = AnimationClip::kGeneric;
    clip.m_MuscleClipSize = 1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(clip, bytes, 0); // makes the default constant
    auto* muscle = const_cast<ClipMuscleConstant*>(clip.GetRuntimeAsset());
    // Curves 0 to 6: the motion's position and rotation.
    clip_test::SetDense(clip_test::EditClip(*muscle), 1, 0, {{0, 0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 0, 1}});
    for (int32_t i = 0; i < ClipMuscleConstant::kIndexCount; ++i)
        muscle->m_IndexArray[i] = i < 7 ? i : -1;
    muscle->m_MotionStartX = gaitrix::xform();
    muscle->m_MotionStopX = gaitrix::xform();
    muscle->m_MotionStopX.t = gaitrix::float4{2, 0, 0, 0};
    muscle->m_StartTime = 0;
    muscle->m_StopTime = 1;
    muscle->m_LoopTime = true;
}

// A generic avatar constant of one node (path ID 0), which is the root-motion bone.
inline gaitrix::AvatarConstant* MakeWalkerAvatarConstant(gaitrix::memory::Allocator& allocator)
{
    auto* skeleton = allocator.Construct<gaitrix::Skeleton>(4);
    skeleton->m_Count = 1;
    auto* nodes = allocator.AllocateArray<gaitrix::Node>(1, 4);
    nodes[0].m_ParentId = -1;
    skeleton->m_Node.Reset(nodes);
    auto* ids = allocator.AllocateArray<uint32_t>(1, 4);
    ids[0] = 0;
    skeleton->m_ID.Reset(ids);
    auto* pose = gaitrix::CreateSkeletonPose(*skeleton, allocator);
    auto* defaults = gaitrix::CreateSkeletonPose(*skeleton, allocator);
    return gaitrix::CreateAvatarConstant(skeleton, pose, defaults, nullptr, nullptr, 0, gaitrix::xform(),
                                         allocator);
}

// The avatar asset takes the constant built in its own allocator.
inline void GiveAvatarConstant(Avatar& avatar, gaitrix::AvatarConstant* (*build)(gaitrix::memory::Allocator&))
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(avatar, bytes, 0); // makes the default constant
    auto* constant = const_cast<gaitrix::AvatarConstant*>(avatar.GetAsset());
    *constant = *build(avatar.GetAllocator());
}
} // namespace animator_content
