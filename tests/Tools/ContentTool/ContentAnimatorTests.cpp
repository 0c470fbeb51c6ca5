// Avatars and controllers as content: a JSON source with a generic and a human rig, or with a
// controller, builds through the type tree, loads in the engine with its constant, and dumps
// back to a text that builds to the same bytes; sources under the earlier names of renamed
// fields build the same bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "ContentToolTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Gaitrix/Assets/AnimatorController.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Player/Serialize/SerializedFile.h"
#include "Tools/ContentTool/ContentBuilder.h"
#include "Tools/ContentTool/ContentDumper.h"
#include "Tools/ContentTool/ReferenceTable.h"

namespace
{
// Node lists as JSON: parents and the axes index.
std::string Nodes(std::vector<int> parents)
{
    std::string text = "[";
    for (size_t i = 0; i < parents.size(); ++i)
        text += (i ? ", " : "") + std::string("{\"m_ParentId\": ") + std::to_string(parents[i]) +
                ", \"m_AxesId\": -1}";
    return text + "]";
}

std::string Pose(int count)
{
    std::string text = "{\"data\": {\"m_X\": [";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? ", " : "") + "{\"t\": {\"x\": " + std::to_string(i) +
                ", \"y\": 0, \"z\": 0, \"w\": 0}, \"q\": {\"x\": 0, \"y\": 0, \"z\": 0, \"w\": 1}, "
                "\"s\": {\"x\": 1, \"y\": 1, \"z\": 1, \"w\": 1}}";
    return text + "]}}";
}

// A generic rig of 4 nodes with a root-motion bone, and a human one with a 2-node human
// skeleton (every required bone mapped) whose index array the loader rebuilds.
std::string AvatarSource()
{
    return R"({"objects": [
  {"pathID": 1, "class": "Avatar", "fields": {"m_Name": "generic", "m_AvatarSize": 4096, "m_Avatar": {
    "m_AvatarSkeleton": {"data": {"m_Node": )" +
           Nodes({-1, 0, 1, 1}) + R"(, "m_ID": [10, 20, 30, 40], "m_AxesArray": []}},
    "m_AvatarSkeletonPose": )" +
           Pose(4) + R"(, "m_DefaultPose": )" + Pose(4) + R"(,
    "m_SkeletonNameIDArray": [1, 2, 3, 4], "m_RootMotionBoneIndex": 1},
    "m_TOS": [{"first": 10, "second": "hips"}, {"first": 20, "second": "spine"}]}},
  {"pathID": 2, "class": "Avatar", "fields": {"m_Name": "human", "m_Avatar": {
    "m_AvatarSkeleton": {"data": {"m_Node": )" +
           Nodes({-1, 0, 1}) + R"(, "m_ID": [10, 20, 30], "m_AxesArray": []}},
    "m_AvatarSkeletonPose": )" +
           Pose(3) + R"(, "m_DefaultPose": )" + Pose(3) + R"(,
    "m_Human": {"data": {"m_Skeleton": {"data": {"m_Node": )" +
           Nodes({-1, 0}) + R"(, "m_ID": [30, 99], "m_AxesArray": []}},
                "m_SkeletonPose": )" +
           Pose(2) + R"(,
                "m_HumanBoneIndex": [0, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, -1, -1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1]}}}}}
]})";
}
} // namespace

TEST_F(ContentToolFixture, AvatarsBuildLoadAndDumpToTheSameBytes)
{
    dynamic_array<uint8_t> first;
    ASSERT_EQ(BuildText(AvatarSource(), first), std::vector<std::string>());
    const std::string firstPath = folder / "avatars";
    ASSERT_TRUE(WriteWholeFile(first.data(), first.size(), firstPath));

    {
        ScopedReferenceTable references;
        SerializedFile file;
        ASSERT_TRUE(file.OpenFromDisk(firstPath, nullptr, 4096, 2, 0, 0));
        Object* objects[2] = {};
        for (int i = 0; i < 2; ++i)
            file.ReadObject(i + 1, 0, SerializedFile::kReadOnMainThread, false, nullptr, objects[i]);
        auto* generic = dynamic_cast<Avatar*>(objects[0]);
        auto* human = dynamic_cast<Avatar*>(objects[1]);
        ASSERT_NE(generic, nullptr);
        ASSERT_NE(human, nullptr);
        ASSERT_NE(generic->GetAsset(), nullptr);
        EXPECT_EQ(generic->GetAsset()->m_AvatarSkeleton->m_Count, 4u);
        EXPECT_EQ(generic->GetAsset()->m_RootMotionBoneIndex, 1);
        EXPECT_EQ(generic->GetAsset()->m_AvatarSkeleton->m_AxesCount, 0u);
        EXPECT_EQ(generic->StringFromID(20), "spine");
        EXPECT_FALSE(generic->IsHuman());
        EXPECT_TRUE(human->IsHuman());
        human->CheckConsistency();
        const gaitrix::AvatarConstant* constant = human->GetAsset();
        ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 2u);
        EXPECT_EQ(constant->m_HumanSkeletonIndexArray.Get()[0], 2);
        EXPECT_EQ(constant->m_HumanSkeletonIndexArray.Get()[1], -1);
        for (Object* object : objects)
            Object::Delete(object);
    }

    std::string text;
    std::vector<std::string> errors;
    ASSERT_TRUE(DumpSerializedFile(firstPath, text, errors)) << errors[0];
    EXPECT_NE(text.find("\"m_AvatarSkeleton\""), std::string::npos);
    dynamic_array<uint8_t> second;
    ASSERT_EQ(BuildText(text, second), std::vector<std::string>());
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
              std::vector<uint8_t>(second.begin(), second.end()));
}

namespace
{
// A controller of one layer on a state machine of one state with one parameter; the layer
// array and the state's path ID given under the names given (current or earlier).
std::string ControllerSource(const char* layerArray, const char* pathID)
{
    return std::string(R"({"objects": [
  {"pathID": 1, "class": "AnimatorController", "fields": {"m_Name": "ctl", "m_ControllerSize": 512, "m_Controller": {
    ")") + layerArray +
           R"(": [{"data": {"m_StateMachineIndex": 0, "m_StateMachineMotionSetIndex": 0,
      "m_BodyMask": {"word0": 3, "word1": 0}, "m_SkeletonMask": {"data": {"m_Data": [{"m_PathHash": 9, "m_Weight": 1}]}},
      "m_Binding": 0, "(int&)m_LayerBlendingMode": 1, "m_DefaultWeight": 0.5, "m_IKPass": false,
      "m_SyncedLayerAffectsTiming": false}}],
    "m_StateMachineArray": [{"data": {"m_StateConstantArray": [{"data": {"m_TransitionConstantArray": [],
      "m_BlendTreeConstantIndexArray": [-1], "m_LeafInfoArray": [{"m_IDArray": [5], "m_IndexOffset": 0}],
      "m_BlendTreeConstantArray": [], "m_NameID": 11, ")" +
           pathID + R"(": 12, "m_TagID": 0, "m_Speed": 2, "m_CycleOffset": 0,
      "m_IKOnFeet": true, "m_Loop": true, "m_Mirror": false}}],
      "m_AnyStateTransitionConstantArray": [], "m_DefaultState": 0, "m_MotionSetCount": 1}}],
    "m_Values": {"data": {"m_ValueArray": [{"m_ID": 101, "m_TypeID": 0, "m_Type": 1, "m_Index": 0}]}},
    "m_DefaultValues": {"data": {"m_FloatValues": [0.5]}}},
    "m_TOS": [{"first": 101, "second": "Speed"}]}}
]})";
}
} // namespace

TEST_F(ContentToolFixture, ControllersBuildLoadAndDumpToTheSameBytes)
{
    dynamic_array<uint8_t> first;
    ASSERT_EQ(BuildText(ControllerSource("m_LayerArray", "m_PathID"), first), std::vector<std::string>());
    const std::string firstPath = folder / "controllers";
    ASSERT_TRUE(WriteWholeFile(first.data(), first.size(), firstPath));
    {
        ScopedReferenceTable references;
        SerializedFile file;
        ASSERT_TRUE(file.OpenFromDisk(firstPath, nullptr, 4096, 2, 0, 0));
        Object* object = nullptr;
        file.ReadObject(1, 0, SerializedFile::kReadOnMainThread, false, nullptr, object);
        auto* controller = dynamic_cast<AnimatorController*>(object);
        ASSERT_NE(controller, nullptr);
        const gaitrix::ControllerConstant* constant = controller->GetControllerConstant();
        ASSERT_NE(constant, nullptr);
        ASSERT_EQ(constant->m_LayerCount, 1u);
        EXPECT_EQ(constant->Layer(0).m_LayerBlendingMode, gaitrix::kLayerBlendingAdditive);
        EXPECT_EQ(constant->Layer(0).m_SkeletonMask->m_Data.Get()[0].m_PathHash, 9u);
        const gaitrix::StateConstant& state = *constant->StateMachine(0).m_StateConstantArray.Get()[0];
        EXPECT_EQ(state.m_PathID, 12u);
        EXPECT_EQ(state.m_Speed, 2.0f);
        EXPECT_EQ(constant->m_DefaultValues->m_FloatValues.Get()[0], 0.5f);
        EXPECT_EQ(controller->StringFromID(101), "Speed");
        controller->AwakeAfterLoad(0);
        EXPECT_NE(controller->GetAnimationSetBindings(), nullptr);
        Object::Delete(object);
    }

    std::string text;
    std::vector<std::string> errors;
    ASSERT_TRUE(DumpSerializedFile(firstPath, text, errors)) << errors[0];
    EXPECT_NE(text.find("\"(int&)m_LayerBlendingMode\""), std::string::npos);
    dynamic_array<uint8_t> second;
    ASSERT_EQ(BuildText(text, second), std::vector<std::string>());
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
              std::vector<uint8_t>(second.begin(), second.end()));

    // A source under the earlier names of the renamed fields builds the same file.
    dynamic_array<uint8_t> earlier;
    ASSERT_EQ(BuildText(ControllerSource("m_HumanLayerArray", "m_ID"), earlier), std::vector<std::string>());
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.end()),
              std::vector<uint8_t>(earlier.begin(), earlier.end()));
}

TEST_F(ContentToolFixture, AnAvatarSourceUnderTheEarlierSkeletonNameBuilds)
{
    std::string source = AvatarSource();
    dynamic_array<uint8_t> current;
    ASSERT_EQ(BuildText(source, current), std::vector<std::string>());
    for (size_t at = source.find("\"m_AvatarSkeleton\""); at != std::string::npos;
         at = source.find("\"m_AvatarSkeleton\"", at))
        source.replace(at, strlen("\"m_AvatarSkeleton\""), "\"m_Skeleton\"");
    dynamic_array<uint8_t> earlier;
    ASSERT_EQ(BuildText(source, earlier), std::vector<std::string>());
    EXPECT_EQ(std::vector<uint8_t>(current.begin(), current.end()),
              std::vector<uint8_t>(earlier.begin(), earlier.end()));
}
