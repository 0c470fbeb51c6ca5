/*
 * Checks copying one object's serialized fields onto another, and the two halves of such a copy:
 * writing an object into a byte array and reading it back. The tests make objects through the
 * fixture, copy, and then compare fields, recorded awakenings or the captured log. A refused copy
 * shows in the log, not in a return value.
 */
#include <gtest/gtest.h>

#include "SerializeTestSupport.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace
{
const char kTypeMismatch[] = "Source and Destination Types do not match";

// Empties the log as it reads it, so the next check sees new messages only.
std::vector<std::string> TakeMessages(LogCapture& log)
{
    std::vector<std::string> messages = log.Messages();
    log.Clear();
    return messages;
}
} // namespace

TEST_F(SerializeFixture, CopyMakesTheDestinationsFieldsEqualAndWakesItAsCopied)
{
    SerializeTestObject* source = MakeTestObject();
    source->SetName("crate");
    source->m_Count = 42;
    source->m_Points = {Vector3f(1, 2, 3)};
    source->m_Labels = {{"a", 1}};
    source->m_Target = PPtr<Object>(1234);
    SerializeTestObject* destination = MakeTestObject();
    // The source has the default 0 here. The copy carries defaults too, so this 9 must be
    // overwritten.
    destination->m_Scale = 9;

    CopySerializedData(*source, *destination);
    EXPECT_STREQ(destination->GetName(), "crate");
    EXPECT_EQ(destination->m_Count, 42);
    EXPECT_EQ(destination->m_Scale, 0);
    EXPECT_EQ(destination->m_Points, source->m_Points);
    EXPECT_EQ(destination->m_Labels, source->m_Labels);
    // Outside content files references are copied as they are.
    EXPECT_EQ(destination->m_Target.GetInstanceID(), 1234);
    EXPECT_EQ(destination->awakeModes, std::vector<int32_t>{kAwakeAfterAddOrCopy});
    EXPECT_TRUE(source->awakeModes.empty());
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(SerializeFixture, CopyLeavesTheHierarchyLinksOfTransformsAlone)
{
    Transform* parent = static_cast<Transform*>(Make(ClassID_Transform));
    Transform* source = static_cast<Transform*>(Make(ClassID_Transform));
    Transform* destination = static_cast<Transform*>(Make(ClassID_Transform));
    source->SetParent(parent);
    source->SetLocalPosition(Vector3f(4, 5, 6));

    CopySerializedData(*source, *destination);
    EXPECT_EQ(destination->GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(destination->GetParent(), nullptr);
    // The one child is the source; the destination was not attached along with it.
    EXPECT_EQ(parent->GetChildrenCount(), 1);
}

TEST_F(SerializeFixture, CopyBetweenDifferentClassesOrLayoutsCopiesNothing)
{
    SerializeTestObject* source = MakeTestObject();
    source->SetName("source");
    Object* text = Make(ClassID_TextAsset);
    text->SetName("text");
    CopySerializedData(*source, *text);
    EXPECT_STREQ(text->GetName(), "text");
    EXPECT_EQ(TakeMessages(log), std::vector<std::string>{kTypeMismatch});

    // Per-instance layouts must agree field for field.
    SerializeTestObject* other = MakeTestObject();
    source->m_InstanceSpecificLayout = true;
    source->m_HasExtraField = true;
    source->m_Extra = 2;
    // The source now writes m_Extra and the destination does not, so the layouts differ although
    // the class is the same. Nothing is copied, not even the fields they share.
    CopySerializedData(*source, *other);
    EXPECT_STREQ(other->GetName(), "");
    EXPECT_TRUE(other->awakeModes.empty());
    EXPECT_EQ(TakeMessages(log), std::vector<std::string>{kTypeMismatch});

    other->m_HasExtraField = true;
    CopySerializedData(*source, *other);
    EXPECT_STREQ(other->GetName(), "source");
    EXPECT_EQ(other->m_Extra, 2);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(SerializeFixture, BufferHalvesReplaceTheArrayAndReportReadsPastItsEnd)
{
    SerializeTestObject* source = MakeTestObject();
    source->m_Count = 7;
    source->m_Big = 99;
    dynamic_array<uint8_t> bytes;
    // A marker byte that must be gone after writing. The object has no name, so its length, and
    // with it the first byte, is 0.
    bytes.push_back(0xAB);
    WriteObjectToBuffer(*source, bytes, 0);
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_NE(bytes[0], 0xAB); // the name's length comes first

    SerializeTestObject* whole = MakeTestObject();
    ReadObjectFromBuffer(*whole, bytes, 0);
    EXPECT_EQ(whole->m_Count, 7);
    EXPECT_EQ(whole->m_Big, 99u);
    EXPECT_TRUE(log.Take().empty());

    // The last field lies past the end of a shortened array: it reads as zero.
    bytes.resize(bytes.size() - 4);
    SerializeTestObject* shortened = MakeTestObject();
    ReadObjectFromBuffer(*shortened, bytes, 0);
    EXPECT_EQ(shortened->m_Count, 7);
    // m_Big is the last field, as m_HasExtraField is off, and takes 8 bytes. Half of them are
    // still there, yet it reads as 0, not as a partial value.
    EXPECT_EQ(shortened->m_Big, 0u);
    const std::vector<std::string> lines = TakeMessages(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Error while reading serialized data.");

    // Reading fewer bytes than the array holds is fine.
    bytes.resize(bytes.size() + 64);
    // The array is now 60 bytes longer than the object written to it: 4 were cut off and 64 added.
    SerializeTestObject* padded = MakeTestObject();
    ReadObjectFromBuffer(*padded, bytes, 0);
    EXPECT_TRUE(log.Take().empty());
}
