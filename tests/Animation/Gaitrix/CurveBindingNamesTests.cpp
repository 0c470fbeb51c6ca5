// The muscle and root curve binding names: the fixed channel order, the name-ID table sorted by
// CRC with every channel once, and transforms read from bound and unbound channels.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Animation/Gaitrix/ClipTestSupport.h"
#include "Runtime/Gaitrix/CurveBindingNames.h"

using namespace gaitrix;

// Checks the mapping from a fixed channel number to its curve name and name ID, and from a channel
// through a clip's index array to the value of a curve. The first two tests read tables that
// BuildCurveBindingNames fills. The third builds a seven-curve clip of constants, points chosen
// channels at curves, and reads whole transforms at time 0. Together they fix what a channel
// without a usable curve yields.
TEST(CurveBindingNamesTests, ChannelsInTheirFixedOrder)
{
    BuildCurveBindingNames();
    BuildCurveBindingNames(); // built once, read many times
    struct Case
    {
        int32_t channel;
        const char* name;
    } cases[] = {{0, "MotionT.x"},
                 {6, "MotionQ.w"},
                 {13, "RootQ.w"},
                 {14, "LeftFootT.x"},
                 {27, "RightFootQ.w"},
                 {41, "RightHandQ.w"},
                 {42, "Spine Front-Back"},
                 {93, "Right Hand In-Out"},
                 {94, "LeftHand.Thumb.1 Stretched"},
                 {111, "LeftHand.Little.Spread"},
                 {114, "RightHand.Thumb.1 Stretched"},
                 {133, "RightHand.Little.3 Stretched"},
                 {134, ""},
                 {-1, ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(GetCurveBindingName(c.channel), c.name) << c.channel;
}

// The strict less-than also rules out two channels sharing an ID. The set catches a channel listed
// twice, since its size would then fall below the count.
TEST(CurveBindingNamesTests, NameIDsSortedWithEveryChannelOnce)
{
    const CurveBindingNameID* ids = GetCurveBindingNameIDs();
    std::set<int32_t> channels;
    for (int32_t i = 0; i < kCurveBindingChannelCount; ++i)
    {
        channels.insert(ids[i].m_Channel);
        if (i > 0)
            EXPECT_LT(ids[i - 1].m_ID, ids[i].m_ID) << i;
        const std::string name = GetCurveBindingName(ids[i].m_Channel);
        EXPECT_EQ(ids[i].m_ID, ComputeNameID(name)) << name;
        // One ID is pinned as a literal, because the comparison above uses ComputeNameID on both
        // sides and would still pass if the hash itself changed.
        if (ids[i].m_Channel == 0)
            EXPECT_EQ(ids[i].m_ID, 0x0934FEA1u);
    }
    EXPECT_EQ(channels.size(), size_t(kCurveBindingChannelCount));
    EXPECT_EQ(*channels.begin(), 0);
    EXPECT_EQ(*channels.rbegin(), 133);
}

TEST(CurveBindingNamesTests, TransformsFromBoundAndUnboundChannels)
{
    memory::GaitrixAllocator allocator{kMemAnimation};
    ClipMuscleConstant constant;
    // Constant curves: 0.5, 0, 0, 0.25, 3, 9, 1.5.
    clip_test::SetConstants(clip_test::EditClip(constant), {0.5f, 0, 0, 0.25f, 3, 9, 1.5f});
    for (int32_t k = 0; k < 3; ++k)
        constant.m_IndexArray[kMotionChannels + 3 + k] = k; // MotionQ.x, y, z: (0.5, 0, 0); w unbound
    constant.m_IndexArray[kMotionChannels + 0] = 3;         // MotionT.x
    constant.m_IndexArray[kRootChannels + 1] = 4;           // RootT.y
    constant.m_IndexArray[kRootChannels + 6] = 6;           // RootQ.w
    constant.m_IndexArray[kGoalChannels + 7 * 3 + 2] = 5;   // RightHandT.z
    // The clip has curves 0 to 6, so index 7 is the first one past the end and 70000 lies far
    // beyond it; both must read as unbound.
    constant.m_IndexArray[kGoalChannels + 7 * 2 + 0] = 7;   // LeftHandT.x: no such curve
    constant.m_IndexArray[kGoalChannels + 7 * 2 + 1] = 70000;
    ClipMemory* memory = CreateClipMemory(GetClip(constant), 7, allocator);

    xform motion, root, rightHand, leftHand, none;
    GetMotionX(motion, constant, *memory, 0);
    GetRootX(root, constant, *memory, 0);
    GetGoalX(rightHand, constant, *memory, 0, 3);
    GetGoalX(leftHand, constant, *memory, 0, 2);
    // Goals run from 0 to 3, so 4 is one past the last; the identity rotation is expected for it.
    GetGoalX(none, constant, *memory, 0, 4);
    // MotionQ.w unbound: normalised from (x, y, z, 1).
    EXPECT_FLOAT_EQ(motion.q.x, 0.4472136f);
    // The length of (0.5, 0, 0, 1) is √1.25 ≈ 1.118, which gives 0.5 / 1.118 ≈ 0.447 and 1 / 1.118
    // ≈ 0.894.
    EXPECT_FLOAT_EQ(motion.q.w, 0.8944272f);
    EXPECT_FLOAT_EQ(motion.t.x, 0.25f);
    EXPECT_EQ(motion.s.x, 1.0f);
    EXPECT_EQ(root.t.y, 3.0f);
    EXPECT_FLOAT_EQ(root.q.w, 1.0f); // (0, 0, 0, 1.5) normalised
    EXPECT_EQ(rightHand.t.z, 9.0f);
    EXPECT_EQ(leftHand.t.x, 0.0f);
    EXPECT_EQ(leftHand.t.y, 0.0f);
    // No component of this rotation is bound, so it reads as the identity and not as a zero
    // quaternion.
    EXPECT_EQ(leftHand.q.w, 1.0f);
    EXPECT_EQ(none.q.w, 1.0f);
    DestroyClipMemory(memory, allocator);
}
