// The engine core's classes through the binary transfers: what one writes, the other reads
// back into a fresh object.
#include <gtest/gtest.h>

#include "Player/Serialize/SerializeTestSupport.h"
#include "Runtime/Core/Input/InputManager.h"
#include "Runtime/Core/Input/TagManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

TEST_F(SerializeFixture, TransformPoseRoundTrips)
{
    Transform* source = static_cast<Transform*>(Make(ClassID_Transform));
    source->SetLocalPosition(Vector3f(1.5f, -2.0f, 3.25f));
    source->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    dynamic_array<uint8_t> bytes = WriteToBytes(*source);

    Transform* copy = static_cast<Transform*>(Make(ClassID_Transform));
    // Comparing the returned count with the buffer's size shows that the reader takes exactly the
    // bytes the writer made. A field that only one side handles would show up here even if
    // position and scale still matched.
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetLocalPosition(), source->GetLocalPosition());
    EXPECT_EQ(copy->GetLocalScale(), source->GetLocalScale());
}

TEST_F(SerializeFixture, InputAxesRoundTripByName)
{
    InputManager* source = static_cast<InputManager*>(Make(ClassID_InputManager));
    // A newly made manager must already have axes, because the next line writes to element 0.
    ASSERT_FALSE(source->GetAxes().empty());
    source->GetAxes()[0].gravity = 7.5f;
    dynamic_array<uint8_t> bytes = WriteToBytes(*source);

    InputManager* copy = static_cast<InputManager*>(Make(ClassID_InputManager));
    // The copy starts with axes of its own. Without the clear, the size and name checks below
    // could pass although nothing had been read.
    copy->GetAxes().clear();
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    ASSERT_EQ(copy->GetAxes().size(), source->GetAxes().size());
    for (size_t i = 0; i < copy->GetAxes().size(); ++i)
    {
        EXPECT_EQ(copy->GetAxes()[i].m_Name, source->GetAxes()[i].m_Name);
        EXPECT_EQ(copy->GetAxes()[i].positiveButton, source->GetAxes()[i].positiveButton);
    }
    EXPECT_EQ(copy->GetAxes()[0].gravity, 7.5f);
}

TEST_F(SerializeFixture, UserTagsComeBackFromTheTagManagersData)
{
    TagManager* source = static_cast<TagManager*>(Make(ClassID_TagManager));
    RegisterTag(kFirstUserTag, "Enemy");
    dynamic_array<uint8_t> bytes = WriteToBytes(*source);

    // Tag names are looked up through free functions that take no manager, so the name set above
    // would still be found. After the reset only the read can bring "Enemy" back.
    TagManager::ResetDefaults();
    EXPECT_NE(TagToString(kFirstUserTag), "Enemy");
    TagManager* copy = static_cast<TagManager*>(Make(ClassID_TagManager));
    EXPECT_EQ(ReadFromBytes(*copy, bytes), bytes.size());
    EXPECT_EQ(TagToString(kFirstUserTag), "Enemy");
    EXPECT_EQ(StringToTag("Enemy"), int32_t(kFirstUserTag));
}

TEST_F(SerializeFixture, VectorFieldsOfCoreClassesAreArraysInTheTypeTree)
{
    InputManager* input = static_cast<InputManager*>(Make(ClassID_InputManager));
    TypeTree tree;
    BuildTypeTreeOfObject(*input, tree, 0);
    const TypeTree* axes = FindTypeTreeChildByPath(tree, "m_Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_Type, "vector");
    // A size of -1 marks data of variable length. One such field is enough to make the whole
    // object variable, so the root has -1 as well.
    EXPECT_EQ(axes->m_ByteSize, -1);
    EXPECT_EQ(tree.m_ByteSize, -1);
    const TypeTree* array = FindTypeTreeChildByPath(tree, "m_Axes.Array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_IsArray, 1);
    EXPECT_EQ(array->m_ByteSize, -1);
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Axes.Array.size")->m_Type, "int");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Axes.Array.data")->m_Type, "InputAxis");
    EXPECT_EQ(FindTypeTreeChildByPath(tree, "m_Axes.Array.data.m_Name")->m_Type, "string");
}

TEST_F(SerializeFixture, HostileCountOfAVectorFieldReadsAsEmpty)
{
    InputManager* source = static_cast<InputManager*>(Make(ClassID_InputManager));
    dynamic_array<uint8_t> bytes = WriteToBytes(*source);
    // 2147483632 as a signed number: still positive, so a check for negative counts alone would
    // let it through, yet far more elements than the buffer can hold.
    const int32_t hostile = 0x7FFFFFF0;
    memcpy(bytes.data(), &hostile, 4); // the axes' count comes first
    InputManager* copy = static_cast<InputManager*>(Make(ClassID_InputManager));
    ReadFromBytes(*copy, bytes);
    // A new manager has axes by default, so an empty list means the read emptied it and did not
    // just leave the old contents in place.
    EXPECT_TRUE(copy->GetAxes().empty());
    EXPECT_TRUE(log.Saw("The file 'MemoryStream' is corrupted!"));
}
