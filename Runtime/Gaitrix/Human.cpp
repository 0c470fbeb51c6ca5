#include "Runtime/Gaitrix/Human.h"

namespace gaitrix
{
namespace
{
// One table of the model's names: fingers, phalanges, finger muscles, bones, muscles.
const char* const kNames[88] = {"Thumb",
                                "Index",
                                "Middle",
                                "Ring",
                                "Little",
                                "Proximal",
                                "Intermediate",
                                "Distal",
                                "1 Stretched",
                                "Spread",
                                "2 Stretched",
                                "3 Stretched",
                                "Hips",
                                "LeftUpperLeg",
                                "RightUpperLeg",
                                "LeftLowerLeg",
                                "RightLowerLeg",
                                "LeftFoot",
                                "RightFoot",
                                "Spine",
                                "Chest",
                                "Neck",
                                "Head",
                                "LeftShoulder",
                                "RightShoulder",
                                "LeftUpperArm",
                                "RightUpperArm",
                                "LeftLowerArm",
                                "RightLowerArm",
                                "LeftHand",
                                "RightHand",
                                "LeftToes",
                                "RightToes",
                                "LeftEye",
                                "RightEye",
                                "Jaw",
                                "Spine Front-Back",
                                "Spine Left-Right",
                                "Spine Twist Left-Right",
                                "Chest Front-Back",
                                "Chest Left-Right",
                                "Chest Twist Left-Right",
                                "Neck Nod Down-Up",
                                "Neck Tilt Left-Right",
                                "Neck Turn Left-Right",
                                "Head Nod Down-Up",
                                "Head Tilt Left-Right",
                                "Head Turn Left-Right",
                                "Left Eye Down-Up",
                                "Left Eye In-Out",
                                "Right Eye Down-Up",
                                "Right Eye In-Out",
                                "Jaw Close",
                                "Jaw Left-Right",
                                "Left Upper Leg Front-Back",
                                "Left Upper Leg In-Out",
                                "Left Upper Leg Twist In-Out",
                                "Left Lower Leg Stretch",
                                "Left Lower Leg Twist In-Out",
                                "Left Foot Up-Down",
                                "Left Foot Twist In-Out",
                                "Left Toes Up-Down",
                                "Right Upper Leg Front-Back",
                                "Right Upper Leg In-Out",
                                "Right Upper Leg Twist In-Out",
                                "Right Lower Leg Stretch",
                                "Right Lower Leg Twist In-Out",
                                "Right Foot Up-Down",
                                "Right Foot Twist In-Out",
                                "Right Toes Up-Down",
                                "Left Shoulder Down-Up",
                                "Left Shoulder Front-Back",
                                "Left Arm Down-Up",
                                "Left Arm Front-Back",
                                "Left Arm Twist In-Out",
                                "Left Forearm Stretch",
                                "Left Forearm Twist In-Out",
                                "Left Hand Down-Up",
                                "Left Hand In-Out",
                                "Right Shoulder Down-Up",
                                "Right Shoulder Front-Back",
                                "Right Arm Down-Up",
                                "Right Arm Front-Back",
                                "Right Arm Twist In-Out",
                                "Right Forearm Stretch",
                                "Right Forearm Twist In-Out",
                                "Right Hand Down-Up",
                                "Right Hand In-Out"};

const char* NameAt(int32_t start, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? kNames[start + index] : "";
}

const int8_t kBoneMuscles[kHumanBoneCount][3] = {
    {-1, -1, -1}, {20, 19, 18}, {28, 27, 26}, {22, -1, 21}, {30, -1, 29}, {-1, 24, 23},
    {-1, 32, 31}, {2, 1, 0},    {5, 4, 3},    {8, 7, 6},    {11, 10, 9},  {-1, 35, 34},
    {-1, 44, 43}, {38, 37, 36}, {47, 46, 45}, {40, -1, 39}, {49, -1, 48}, {-1, 42, 41},
    {-1, 51, 50}, {-1, -1, 25}, {-1, -1, 33}, {-1, 13, 12}, {-1, 15, 14}, {-1, 17, 16}};

// Spread is finger muscle 1; the phalanges' stretches are 0, 2 and 3.
const int8_t kPhalangeMuscles[kPhalangeCount][3] = {{-1, 1, 0}, {-1, -1, 2}, {-1, -1, 3}};

const float kBoneMass[kHumanBoneCount] = {12,   10, 10, 4,    4,    0.8f, 0.8f, 2.5f, 24,   1, 4, 0.5f,
                                          0.5f, 2,  2,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
constexpr float kBoneMassTotal = 82.5f;
} // namespace

Hand::Hand()
{
    InitHand(*this);
}
Human::Human()
{
    InitHuman(*this);
}

void InitHand(Hand& hand)
{
    for (int i = 0; i < kHandBoneCount; ++i)
        hand.m_HandBoneIndex[i] = -1;
}

void InitHuman(Human& human)
{
    human.m_RootX = xform();
    human.m_Skeleton.Reset(nullptr);
    human.m_SkeletonPose.Reset(nullptr);
    human.m_LeftHand.Reset(nullptr);
    human.m_RightHand.Reset(nullptr);
    human.m_HandlesCount = 0;
    human.m_Handles.Reset(nullptr);
    human.m_ColliderCount = 0;
    human.m_ColliderArray.Reset(nullptr);
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        human.m_HumanBoneIndex[i] = -1;
        human.m_ColliderIndex[i] = -1;
        human.m_HumanBoneMass[i] = kBoneMass[i] / kBoneMassTotal;
    }
    human.m_Scale = 1;
    human.m_ArmTwist = human.m_ForeArmTwist = human.m_UpperLegTwist = human.m_LegTwist = 0.5f;
    human.m_ArmStretch = human.m_LegStretch = 0.05f;
    human.m_FeetSpacing = 0;
    human.m_HasLeftHand = human.m_HasRightHand = false;
}

void InitHandPose(HandPose& hand)
{
    hand.m_GrabX = xform();
    for (int i = 0; i < kHandDoFCount; ++i)
        hand.m_DoFArray[i] = 0;
    hand.m_Override = hand.m_CloseOpen = hand.m_InOut = hand.m_Grab = 0;
}

void InitHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    pose.m_LookAtPosition = float4{};
    pose.m_LookAtWeight = float4{};
    for (int i = 0; i < kHumanGoalCount; ++i)
        pose.m_GoalArray[i] = HumanGoal();
    InitHandPose(pose.m_LeftHandPose);
    InitHandPose(pose.m_RightHandPose);
    for (int i = 0; i < kHumanMuscleCount; ++i)
        pose.m_DoFArray[i] = 0;
}

void ResetHumanPose(HumanPose& pose)
{
    pose.m_RootX = xform();
    for (int i = 0; i < kHumanGoalCount; ++i)
        pose.m_GoalArray[i].m_X = xform();
    for (int i = 0; i < kHumanMuscleCount; ++i)
        pose.m_DoFArray[i] = 0;
    for (int i = 0; i < kHandDoFCount; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] = 0;
}

void InitFullHumanPoseMask(HumanPoseMask& mask)
{
    mask.word0 = 0xFFFFFFFF;
    mask.word1 = 0x07FFFFFF;
}

bool HumanPoseMaskHasLegs(const HumanPoseMask& mask)
{
    for (int bit = 19; bit <= 34; ++bit)
        if (!mask.Test(bit))
            return false;
    return true;
}

const char* GetFingerName(int32_t index)
{
    return NameAt(0, kFingerCount, index);
}
const char* GetPhalangeName(int32_t index)
{
    return NameAt(5, kPhalangeCount, index);
}
const char* GetFingerMuscleName(int32_t index)
{
    return NameAt(8, kFingerMuscleCount, index);
}
const char* GetHumanBoneName(int32_t index)
{
    return NameAt(12, kHumanBoneCount, index);
}
const char* GetMuscleName(int32_t index)
{
    return NameAt(36, kHumanMuscleCount, index);
}

int32_t GetBoneMuscle(int32_t bone, int32_t component)
{
    if (bone < 0 || bone >= kHumanBoneCount || component < 0 || component > 2)
        return -1;
    return kBoneMuscles[bone][component];
}

int32_t GetPhalangeMuscle(int32_t phalange, int32_t component)
{
    if (phalange < 0 || phalange >= kPhalangeCount || component < 0 || component > 2)
        return -1;
    return kPhalangeMuscles[phalange][component];
}
} // namespace gaitrix
