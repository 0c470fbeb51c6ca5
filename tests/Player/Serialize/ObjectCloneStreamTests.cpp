/*
 * Checks that cloning an object through its own transfers keeps its state, and that the block
 * writer grows and trims its memory by whole blocks. The main test goes through the registered
 * classes that can be made, changes an object's fields by way of its type tree and JSON, copies it
 * and compares the serialized bytes of both. Writing, reading and the type tree use the same
 * transfer flags throughout, since bytes made with one set of flags need not fit a tree built with
 * another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SerializeTestSupport.h"
#include "Runtime/Core/Input/TimeManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/ObjectCloning.h"
#include "Runtime/Core/Objects/TransferFlags.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"
#include "Runtime/Player/Serialize/TypeTree.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"
#include "Tools/ContentTool/TypeTreeJson.h"

namespace
{
// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
struct ObjectCloneStreamTests : SerializeFixture
{
};

// Every plain value moved off its default; references and raw data stay as they are.
void MoveOffDefaults(Json& value, bool strings)
{
    // The order of the number tests matters: is_number_integer also holds for unsigned values, so
    // the unsigned case comes first. Integers become 0 or 1 (7 turns into 0, 0 into 1), which fits
    // a field of any width.
    if (value.is_object())
    {
        // An object with both members is a reference. Changing its numbers would make it point at
        // something else, so the walk stops here.
        if (value.contains("m_FileID") && value.contains("m_PathID"))
            return;
        for (auto& member : value.items())
            MoveOffDefaults(member.value(), strings);
    }
    else if (value.is_array())
    {
        // Only the elements change, never the length, so an empty array stays empty.
        for (Json& element : value)
            MoveOffDefaults(element, strings);
    }
    else if (value.is_boolean())
        value = !value.get<bool>();
    else if (value.is_number_unsigned())
        value = value.get<uint64_t>() == 0 ? 1u : 0u;
    else if (value.is_number_integer())
        value = value.get<int64_t>() == 0 ? 1 : 0;
    else if (value.is_number_float())
        value = value.get<double>() + 1.5;
    else if (value.is_string() && strings)
        value = value.get<std::string>() + "x";
}

// The object's state with its values moved off the defaults, where its type tree allows it.
void GiveNonDefaultFields(Object& object)
{
    TypeTree tree;
    BuildTypeTreeOfObject(object, tree, kSkipHierarchyLinks);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(object, bytes, kSkipHierarchyLinks);
    Json fields;
    FieldErrors errors;
    // Fields that cannot be expressed as JSON leave the object with its defaults; the caller
    // clones it all the same.
    if (!ReadFieldsAsJson(tree, bytes.data(), bytes.size(), fields, "", errors))
        return;
    // The first pass changes strings too. If the result cannot be written back, the second leaves
    // strings alone, so that the numbers and flags still differ from the defaults. If both fail,
    // the object is untouched.
    for (bool strings : {true, false})
    {
        // Each pass starts from the fields as read. MoveOffDefaults works in place, and a second
        // run over the same value would turn the booleans back.
        Json moved = fields;
        MoveOffDefaults(moved, strings);
        std::vector<uint8_t> data;
        FieldErrors writeErrors;
        if (!WriteFieldsFromJson(tree, moved, FieldWriteLimits(), data, "", writeErrors))
            continue;
        dynamic_array<uint8_t> movedBytes(kMemTempAlloc);
        movedBytes.assign(data.begin(), data.end());
        ReadObjectFromBuffer(object, movedBytes, kSkipHierarchyLinks);
        return;
    }
}

std::vector<uint8_t> StateOf(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(object, bytes, kSkipHierarchyLinks);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}
} // namespace

TEST_F(ObjectCloneStreamTests, EveryClassClonesThroughItsOwnTransfers)
{
    ASSERT_NE(GetObjectCloneStreamFactory(), nullptr);
    int cloned = 0;
    // Class IDs have gaps, so the whole range is tried and IDs without a usable record are
    // skipped.
    for (int32_t classID = 0; classID < 4096; ++classID)
    {
        const ClassRecord* record = Object::LookupClassInfo(classID);
        // The tag manager's read enters its layer names process-wide.
        if (!record || !record->factory || record->isAbstract || classID == ClassID_TagManager)
            continue;
        Object* source = Make(classID);
        if (!source)
            continue;
        GiveNonDefaultFields(*source);
        // Taken from the object after its read, not from the JSON, so a value that the class
        // adjusts while reading is expected in its adjusted form.
        const std::vector<uint8_t> expected = StateOf(*source);
        // The copy step alone: awakening the copies may change them as the class wants (a
        // rotation normalised, a default scene added).
        DuplicateIDTable table;
        Object* copy = CopyObjectsThroughStream(*source, table);
        ASSERT_NE(copy, nullptr) << record->name;
        EXPECT_EQ(copy->GetClassID(), classID);
        EXPECT_EQ(StateOf(*copy), expected) << record->name;
        ++cloned;
        Object::Delete(copy);
        Object::Delete(source);
    }
    // Guards against a pass in which the loop skipped nearly everything.
    EXPECT_GT(cloned, 10);
}

TEST_F(ObjectCloneStreamTests, StateOfPlayerClassesSurvivesCloning)
{
    TimeManager* time = static_cast<TimeManager*>(Make(ClassID_TimeManager));
    time->SetTimeScale(3);
    TimeManager* timeCopy = static_cast<TimeManager*>(DuplicateObject(time));
    ASSERT_NE(timeCopy, nullptr);
    EXPECT_EQ(timeCopy->GetTimeScale(), 3);

    PreloadData* preload = static_cast<PreloadData*>(Make(ClassID_PreloadData));
    Object* first = Make(ClassID_Material);
    Object* second = Make(ClassID_Material);
    preload->m_Assets.push_back(PPtr<Object>(first));
    preload->m_Assets.push_back(PPtr<Object>(second));
    PreloadData* preloadCopy = static_cast<PreloadData*>(DuplicateObject(preload));
    ASSERT_NE(preloadCopy, nullptr);
    ASSERT_EQ(preloadCopy->m_Assets.size(), 2u);
    // References outside the copied set are kept.
    EXPECT_EQ(preloadCopy->m_Assets[1].GetInstanceID(), second->GetInstanceID());
    // The source was given no name, so the suffix is all there is.
    EXPECT_STREQ(preloadCopy->GetName(), "(Clone)");
    Object::Delete(timeCopy);
    Object::Delete(preloadCopy);
}

TEST(BlockMemoryCacheWriter, GrowsByBlocksAndKeepsWhatTheLengthNeeds)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t *begin = nullptr, *end = nullptr;
    // Asking for block 3 creates blocks 0 to 3 at once, four of 256 bytes each, and holds a lock
    // until the matching release.
    writer.AcquireBlock(3, begin, end);
    ASSERT_NE(begin, nullptr);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(writer.GetBlockCount(), 4u);
    EXPECT_EQ(writer.GetLockCount(), 1);
    writer.ReleaseBlock(3);
    EXPECT_EQ(writer.GetLockCount(), 0);
    // 300 bytes need two blocks of 256, so the last two of the four are dropped.
    EXPECT_TRUE(writer.FinishWriting(300));
    EXPECT_EQ(writer.GetLength(), 300u);
    EXPECT_EQ(writer.GetBlockCount(), 2u);
    EXPECT_EQ(writer.GetBlockSize(), 256u);
    EXPECT_EQ(writer.GetSourceName(), "MemoryStream");
    // This test has no fixture, so it captures the log itself, and only for the call that is
    // expected to complain.
    LogCapture log;
    EXPECT_EQ(writer.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Saw("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}
