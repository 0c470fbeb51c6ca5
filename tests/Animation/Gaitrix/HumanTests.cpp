// The human body model: names by index (and outside the lists), the defaults of a new human
// and hand, the masses, the pose resets and the leg mask.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Gaitrix/Human.h"

using namespace gaitrix;

// The table holds plain function pointers, so lookups with the same signature share one loop, and
// valid and out-of-range indices run side by side.
TEST(GaitrixHuman, NamesByIndex)
{
    struct Row
    {
        const char* (*function)(int32_t);
        int32_t index;
        const char* name;
    };
    const Row rows[] = {
        {GetMuscleName, 0, "Spine Front-Back"},
        {GetMuscleName, 51, "Right Hand In-Out"},
        {GetHumanBoneName, 0, "Hips"},
        {GetHumanBoneName, 23, "Jaw"},
        {GetFingerName, 4, "Little"},
        {GetPhalangeName, 2, "Distal"},
        {GetFingerMuscleName, 1, "Spread"},
        {GetFingerName, 5, ""},
        {GetHumanBoneName, 24, ""},
        {GetMuscleName, 52, ""},
        {GetPhalangeName, -1, ""},
    };
    // Wrapping the result in std::string compares text rather than addresses. It also needs a
    // non-null pointer, so a lookup must return a real string even for an index such as -1.
    for (const Row& row : rows)
        EXPECT_EQ(std::string(row.function(row.index)), row.name) << row.index;
    EXPECT_EQ(GetBoneMuscle(kLeftUpperLeg, 0), 20);
    // An axis that no muscle drives gives -1, so a caller must test the result before indexing
    // with it.
    EXPECT_EQ(GetBoneMuscle(kHips, 2), -1);
    EXPECT_EQ(GetPhalangeMuscle(0, 1), 1);
}

TEST(GaitrixHuman, NewHumanAndHandDefaults)
{
    Human human;
    float total = 0;
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        total += human.m_HumanBoneMass[i];
        EXPECT_EQ(human.m_HumanBoneIndex[i], -1);
        EXPECT_EQ(human.m_ColliderIndex[i], -1);
    }
    EXPECT_NEAR(total, 1.0f, 1e-5f);
    // The default masses are shares of a whole: the chest has 24 parts of 82.5, about 0.291, and
    // the sum above comes to 1 within rounding.
    EXPECT_FLOAT_EQ(human.m_HumanBoneMass[kChest], 24 / 82.5f);
    EXPECT_EQ(human.m_ArmTwist, 0.5f);
    EXPECT_EQ(human.m_LegStretch, 0.05f);
    EXPECT_TRUE(human.m_Skeleton.IsNull());
    EXPECT_FALSE(human.m_HasLeftHand);
    Hand hand;
    EXPECT_EQ(hand.m_HandBoneIndex[14], -1);
}

TEST(GaitrixHuman, PoseResetKeepsWeightsAndLookAt)
{
    HumanPose pose;
    InitHumanPose(pose);
    // Goals, look-at, body values and both hands are all made non-zero first, so the checks can
    // tell a member that reset clears from one it keeps.
    pose.m_GoalArray[2].m_WeightT = 0.7f;
    pose.m_GoalArray[2].m_X.t.x = 3;
    pose.m_LookAtPosition = float4{1, 2, 3, 0};
    pose.m_DoFArray[10] = 0.4f;
    pose.m_LeftHandPose.m_DoFArray[3] = 0.2f;
    pose.m_RightHandPose.m_Grab = 0.9f;
    ResetHumanPose(pose);
    EXPECT_EQ(pose.m_GoalArray[2].m_WeightT, 0.7f);
    EXPECT_EQ(pose.m_GoalArray[2].m_X.t.x, 0.0f);
    EXPECT_EQ(pose.m_LookAtPosition.y, 2.0f);
    EXPECT_EQ(pose.m_DoFArray[10], 0.0f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_Grab, 0.9f);
    // Running init on the same used pose shows the difference: it also clears the goal weight and
    // grab that reset kept.
    InitHumanPose(pose);
    EXPECT_EQ(pose.m_GoalArray[2].m_WeightT, 0.0f);
    EXPECT_EQ(pose.m_RightHandPose.m_Grab, 0.0f);
}

TEST(GaitrixHuman, LegMask)
{
    HumanPoseMask full;
    InitFullHumanPoseMask(full);
    EXPECT_EQ(full.word1, 0x07FFFFFFu);
    EXPECT_TRUE(HumanPoseMaskHasLegs(full));
    HumanPoseMask missing = full;
    // Clearing one bit inside the leg range is enough to fail the test, so the mask must hold the
    // full set of leg bits.
    missing.Set(27, false);
    EXPECT_FALSE(HumanPoseMaskHasLegs(missing));
}
