// Writes the seed corpus of the avatar reader's fuzz target: a fresh avatar and a small human
// rig (full and human skeletons with poses, names in the table of strings), each read plainly
// and in resource-image mode (the first byte); then the rig with a human scale or a stretch or
// twist setting that is not finite, or a scale of 0 (which once moved the game object to NaN).
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Registration/RegisterClasses.h"
#include "CorpusWriter.h"
#include "FuzzEngine.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Player/Startup/ClassRegistration.h"

namespace
{
gaitrix::Skeleton* MakeSkeleton(gaitrix::memory::Allocator& allocator, uint32_t count, uint32_t firstID)
{
    auto* skeleton = allocator.Construct<gaitrix::Skeleton>();
    skeleton->m_Count = count;
    auto* nodes = allocator.AllocateArray<gaitrix::Node>(count);
    auto* ids = allocator.AllocateArray<uint32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        nodes[i].m_ParentId = int32_t(i) - 1;
        nodes[i].m_AxesId = i == 1 ? 0 : -1;
        ids[i] = firstID + i;
    }
    skeleton->m_Node.Reset(nodes);
    skeleton->m_ID.Reset(ids);
    skeleton->m_AxesCount = 1;
    skeleton->m_AxesArray.Reset(allocator.AllocateArray<gaitrix::Axes>(1, 16));
    return skeleton;
}

gaitrix::SkeletonPose* MakePose(gaitrix::memory::Allocator& allocator, uint32_t count)
{
    auto* pose = allocator.Construct<gaitrix::SkeletonPose>(16);
    pose->m_Count = count;
    pose->m_X.Reset(allocator.AllocateArray<gaitrix::xform>(count, 16));
    return pose;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: AvatarFuzzCorpus FOLDER\n");
        return 2;
    }
    StartFuzzEngineOnce();
    InitializeEngineClasses(RegisterAllClasses);
    std::vector<std::string> seeds;
    auto* fresh = ProduceWithDefaults<Avatar>(ClassID_Avatar);
    const std::string freshBytes = SerializedObjectBytes(*fresh);

    auto* rig = ProduceWithDefaults<Avatar>(ClassID_Avatar);
    rig->SetName("rig");
    SerializedObjectBytes(*rig); // makes the default constant
    auto* constant = const_cast<gaitrix::AvatarConstant*>(rig->GetAsset());
    gaitrix::memory::Allocator& allocator = rig->GetAllocator();
    constant->m_AvatarSkeleton.Reset(MakeSkeleton(allocator, 4, 10));
    constant->m_AvatarSkeletonPose.Reset(MakePose(allocator, 4));
    constant->m_DefaultPose.Reset(MakePose(allocator, 4));
    constant->m_RootMotionBoneIndex = 1;
    constant->m_Human->m_Skeleton.Reset(MakeSkeleton(allocator, 3, 11));
    constant->m_Human->m_SkeletonPose.Reset(MakePose(allocator, 3));
    for (int bone : {gaitrix::kHips, gaitrix::kLeftUpperLeg, gaitrix::kRightUpperLeg, gaitrix::kLeftLowerLeg,
                     gaitrix::kRightLowerLeg, gaitrix::kLeftFoot, gaitrix::kRightFoot, gaitrix::kSpine,
                     gaitrix::kHead, gaitrix::kLeftUpperArm, gaitrix::kRightUpperArm, gaitrix::kLeftLowerArm,
                     gaitrix::kRightLowerArm, gaitrix::kLeftHand, gaitrix::kRightHand})
        constant->m_Human->m_HumanBoneIndex[bone] = bone == gaitrix::kHips ? 0 : 1;
    rig->GetTOS()[10] = "root";
    rig->GetTOS()[11] = "hips";
    const std::string rigBytes = SerializedObjectBytes(*rig);
    for (char mode : {'\0', '\1'})
    {
        seeds.push_back(mode + freshBytes);
        seeds.push_back(mode + rigBytes);
    }
    gaitrix::Human& human = *constant->m_Human;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float*, float> damaged[] = {
        {&human.m_Scale, nan}, {&human.m_Scale, 0}, {&human.m_ArmStretch, nan}, {&human.m_LegTwist, nan}};
    for (const auto& [setting, value] : damaged)
    {
        const float kept = *setting;
        *setting = value;
        seeds.push_back('\0' + SerializedObjectBytes(*rig));
        *setting = kept;
    }
    Object::Delete(fresh);
    Object::Delete(rig);
    return WriteSeedFiles(argv[1], seeds) ? 0 : 1;
}
