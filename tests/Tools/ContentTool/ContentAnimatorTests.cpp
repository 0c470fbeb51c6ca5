// Avatars as content: a JSON source with a generic and a human rig builds through the type
// tree, loads in the engine with its constant, and dumps back to a text that builds to the same
// bytes.
#include <gtest/gtest.h>

#include "ContentToolTestSupport.h"
#include "Runtime/Core/Files/WholeFile.h"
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
// skeleton whose index array the loader rebuilds.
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
           Pose(2) + R"(}}}}}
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
