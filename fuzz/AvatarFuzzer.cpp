// Fuzz target of the avatar reader: the first byte chooses whether the reader starts in
// resource-image mode, the rest is an avatar's binary form, read with the class's own
// transfer. A constant that survives its check is then used the ways the animator uses one:
// the consistency repair, poses of its skeletons made global and local again along every
// chain, the human index maps, a human pose put on a human skeleton with its twists, IK goals
// and look-at, an animator's blocks made for it with the human, IK and retarget passes and
// the root motion taken out of bound values along its root-motion chain, and a write back.
// Whatever the bytes: never a crash, an overread, an endless walk or an unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "Classes/Registration/RegisterClasses.h"
#include "FuzzEngine.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Gaitrix/AnimatorMemory.h"
#include "Runtime/Gaitrix/AvatarRoot.h"
#include "Runtime/Gaitrix/HumanIK.h"
#include "Runtime/Gaitrix/HumanPasses.h"
#include "Runtime/Gaitrix/HumanPoseToSkeleton.h"
#include "Runtime/Gaitrix/LimbTwist.h"
#include "Runtime/Gaitrix/SkeletonValues.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/ResourceImage.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
void InitializeOnce()
{
    if (StartFuzzEngineOnce())
        InitializeEngineClasses(RegisterAllClasses);
}

void UseSkeleton(const gaitrix::Skeleton& skeleton, gaitrix::memory::Allocator& allocator)
{
    gaitrix::SkeletonPose* local = gaitrix::CreateSkeletonPose(skeleton, allocator);
    gaitrix::SkeletonPose* global = gaitrix::CreateSkeletonPose(skeleton, allocator);
    if (!local || !global || local->m_Count != skeleton.m_Count || global->m_Count != skeleton.m_Count)
        return;
    gaitrix::SkeletonPoseComputeGlobal(skeleton, *local, *global);
    for (uint32_t node = 0; node < skeleton.m_Count; ++node)
    {
        gaitrix::SkeletonPoseComputeGlobalChain(skeleton, *local, *global, int32_t(node), -1);
        gaitrix::SkeletonPoseComputeLocalChain(skeleton, *global, *local, int32_t(node), -1);
    }
}
// The humanoid evaluation of one frame on a constant that passed its check.
void UseHuman(const gaitrix::Human& human, gaitrix::memory::Allocator& allocator)
{
    const gaitrix::Skeleton& skeleton = *human.m_Skeleton;
    gaitrix::SkeletonPose* poses[3];
    for (gaitrix::SkeletonPose*& pose : poses)
        if (!(pose = gaitrix::CreateSkeletonPose(skeleton, allocator)) || pose->m_Count != skeleton.m_Count)
            return;
    gaitrix::HumanPose pose, retargeted;
    gaitrix::InitHumanPose(pose);
    gaitrix::InitHumanPose(retargeted);
    for (int i = 0; i < gaitrix::kHumanMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.02f * float(i % 9) - 0.08f;
    pose.m_LeftHandPose.m_DoFArray[0] = pose.m_RightHandPose.m_DoFArray[5] = 0.3f;
    for (int k = 0; k < gaitrix::kHumanGoalCount; ++k)
    {
        pose.m_GoalArray[k].m_X.t = gaitrix::float4{0.2f * float(k), 0.5f, 0.3f, 0};
        pose.m_GoalArray[k].m_WeightT = pose.m_GoalArray[k].m_WeightR = 0.8f;
    }
    pose.m_LookAtPosition = gaitrix::float4{0.5f, 1.5f, 2, 0};
    pose.m_LookAtWeight = gaitrix::float4{0.5f, 1, 1, 1};
    gaitrix::HumanPoseToSkeleton(human, pose, &pose, gaitrix::xform(), retargeted, *poses[0], *poses[1]);
    gaitrix::DistributeLimbTwists(human, *poses[0], *poses[2]);
    gaitrix::SkeletonPoseComputeGlobal(skeleton, *poses[0], *poses[1]);
    gaitrix::HumanIK(human, pose, *poses[0], *poses[1], *poses[2]);
}
// The passes an animator runs over the avatar: pose A from the human's own pose, the human
// pass, feet stabilisation, IK, the retarget into the full skeleton, the avatar root, and the
// root motion out of values bound to every node.
void UseAnimatorBlocks(const gaitrix::AvatarConstant& avatar, gaitrix::memory::Allocator& allocator)
{
    gaitrix::AvatarOutput* output = gaitrix::CreateAvatarOutput(avatar, false, allocator);
    gaitrix::AvatarWorkspace* workspace = gaitrix::CreateAvatarWorkspace(avatar, allocator);
    gaitrix::AvatarMemory* memory = gaitrix::CreateAvatarMemory(allocator);
    gaitrix::AvatarInput* input = gaitrix::CreateAvatarInput(allocator);
    if (!output || !workspace || !memory || !input)
        return;
    gaitrix::ControllerConstant controller;
    controller.m_LayerCount = 2;
    input->m_DeltaTime = 0.1f;
    input->m_StabilizeFeet = true;
    memory->m_FirstEval = false;
    workspace->SetIKOnFeet(true);
    if (output->m_OutputPose)
        output->m_OutputPose->m_GoalArray[0].m_WeightT = 1;
    if (output->m_MotionOutput)
        output->m_MotionOutput->m_DX.t = gaitrix::float4{0.1f, 0, 0.2f, 0};
    gaitrix::UpdateAvatarX(avatar, *input, *output, *memory, *workspace);
    const gaitrix::SkeletonPose* humanPose = avatar.m_Human->m_SkeletonPose.Get();
    if (workspace->m_HumanLocalPose && humanPose &&
        humanPose->m_Count == workspace->m_HumanLocalPose->m_Count)
        gaitrix::SkeletonPoseCopy(*humanPose, *workspace->m_HumanLocalPose);
    gaitrix::EvaluateHumanPass(avatar, *input, *output, *memory, *workspace, &controller);
    gaitrix::EvaluateIKPass(avatar, *input, *output, *memory, *workspace, &controller);
    gaitrix::EvaluateRetargetPass(avatar, *input, *output, *memory, *workspace);
    const gaitrix::Skeleton* full = avatar.m_AvatarSkeleton.Get();
    if (full && workspace->m_RootMotionLocalPose && workspace->m_RootMotionGlobalPose)
    {
        const uint32_t types[] = {gaitrix::kPositionType, gaitrix::kQuaternionType, gaitrix::kScaleType};
        gaitrix::ValueArrayConstant* layout = gaitrix::CreateValueArrayConstantFromTypes(types, 3, allocator);
        gaitrix::ValueArray* values = layout ? gaitrix::CreateValueArray(*layout, allocator) : nullptr;
        int32_t* zeros = allocator.AllocateArray<int32_t>(full->m_Count);
        if (values && zeros)
        {
            gaitrix::ValueStateView view;
            view.m_Avatar = &avatar;
            view.m_Skeleton = gaitrix::SkeletonValueBindings{int32_t(full->m_Count), zeros, zeros, zeros};
            gaitrix::xform motion;
            motion.t = gaitrix::float4{1, 0, 2, 0};
            motion.s = gaitrix::float4{0, 1, 1, 1};
            gaitrix::ExtractRootMotionFromValues(view, motion, *values, *workspace->m_RootMotionLocalPose,
                                                 *workspace->m_RootMotionGlobalPose);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeOnce();
    if (size < 1)
        return 0;
    const bool resourceImageMode = data[0] & 1;
    auto* avatar =
        static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kCreateObjectDefault));
    avatar->Reset();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    {
        MemoryCacheReader source(bytes);
        BinaryReadTransfer transfer(kReadWriteFromSerializedFile);
        BlockReader& reader = transfer.GetReader();
        reader.InitRead();
        reader.Begin(source, 0, source.GetLength());
        ResourceImage image("fuzz.resS", true);
        ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, &image};
        if (resourceImageMode)
        {
            reader.SetResourceImages(images);
            reader.SetActiveResourceImage(&image);
        }
        avatar->TransferRead(transfer);
        reader.End();
    }
    avatar->AwakeAfterLoad(0);
    avatar->CheckConsistency();
    avatar->IsHuman();
    if (const gaitrix::AvatarConstant* constant = avatar->GetAsset())
    {
        gaitrix::memory::ChainedAllocator scratch(4096);
        const gaitrix::Skeleton* skeletons[] = {constant->m_AvatarSkeleton.Get(),
                                                constant->m_RootMotionSkeleton.Get(),
                                                constant->m_Human->m_Skeleton.Get()};
        for (const gaitrix::Skeleton* skeleton : skeletons)
            if (skeleton)
                UseSkeleton(*skeleton, scratch);
        const gaitrix::Skeleton* full = constant->m_AvatarSkeleton.Get();
        const gaitrix::Skeleton* human = constant->m_Human->m_Skeleton.Get();
        if (full && human)
        {
            int32_t* map = scratch.AllocateArray<int32_t>(human->m_Count);
            int32_t* reverse = scratch.AllocateArray<int32_t>(full->m_Count);
            if ((map || !human->m_Count) && (reverse || !full->m_Count))
            {
                gaitrix::SkeletonBuildIndexMap(map, *human, *full);
                gaitrix::SkeletonReverseIndexMap(reverse, map, *human, *full);
            }
        }
        if (constant->IsHuman())
            UseHuman(*constant->m_Human, scratch);
        UseAnimatorBlocks(*constant, scratch);
        WriteObjectToBuffer(*avatar, bytes, kReadWriteFromSerializedFile);
    }
    Object::Delete(avatar);
    return 0;
}
