// Value records and arrays: name and path IDs, constants from types, creation defaults, copies
// (plain, by map, by reverse map, masked), masks, the well-known IDs and the tables of strings.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Gaitrix/ValueArray.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

using namespace gaitrix;

namespace
{
struct ValueArrayTest : ::testing::Test
{
    memory::ChainedAllocator allocator{4096};
};
} // namespace

TEST(GaitrixValueIDs, NameAndPathIDs)
{
    EXPECT_EQ(ComputeNameID(""), 0u);
    EXPECT_EQ(ComputeNameID("T"), 0xBE047A60u);
    // The state is kept unfinished so that the next append can extend it; finishing works on its
    // value and leaves arm usable.
    const uint32_t arm = AppendPathState(kEmptyPathState, "arm");
    EXPECT_EQ(FinishPathID(arm), ComputeNameID("arm"));
    // Just "hand" is appended, yet the ID is that of "arm/hand": the append puts in the slash
    // itself. After the empty state, as for "arm", it adds none.
    EXPECT_EQ(FinishPathID(AppendPathState(arm, "hand")), ComputeNameID("arm/hand"));
}

TEST(GaitrixValueIDs, WellKnownIDsAgreeAcrossThreadsOnTheFirstCall)
{
    // Sized before any thread starts: each thread writes its own element, so no lock is needed,
    // but growing the vector meanwhile would move the elements away under them.
    std::vector<uint32_t> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetWellKnownValueID(kGravityWeightValue); });
    for (std::thread& thread : threads)
        thread.join();
    for (uint32_t id : seen)
        EXPECT_EQ(id, 0x7D7FBE84u);
    EXPECT_EQ(GetWellKnownValueID(0), 0xBE047A60u);
    EXPECT_EQ(GetWellKnownValueID(12), 0x14C6C425u);
    // Index 102 still has an ID, 103 is past the end and gives 0. As 0 is also the ID of the empty
    // name, a caller cannot tell the two apart by the result.
    EXPECT_EQ(GetWellKnownValueID(102), 0xC233C3B4u);
    EXPECT_EQ(GetWellKnownValueID(103), 0u);
}

TEST_F(ValueArrayTest, ConstantFromTypesNumbersEachStorageKind)
{
    // Indices count within a storage kind, not along the list. The trigger and the boolean share
    // one store, so they get 0 and 1, just as the two floats do; kLastType gets index 0 and adds
    // to none of the counts checked below.
    const uint32_t types[] = {kFloatType, kFloatType, kTriggerType, kBoolType, kQuaternionType, kLastType};
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 6, allocator);
    ASSERT_NE(constant, nullptr);
    const uint32_t indices[] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(constant->m_ValueArray.Get()[i].m_Index, indices[i]) << i;

    ValueArray* values = CreateValueArray(*constant, allocator);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->m_FloatCount, 2u);
    EXPECT_EQ(values->m_BoolCount, 2u);
    EXPECT_EQ(values->m_QuaternionCount, 1u);
    EXPECT_EQ(values->m_IntCount + values->m_PositionCount + values->m_ScaleCount, 0u);
    EXPECT_EQ(values->m_FloatValues.Get()[1], 0.0f);
    EXPECT_FALSE(values->m_BoolValues.Get()[1]);
    EXPECT_EQ(values->m_QuaternionValues.Get()[0].w, 1.0f);
    // A kind with no values has a null pointer, so its count has to be looked at before Get() is
    // used.
    EXPECT_TRUE(values->m_ScaleValues.IsNull());

    EXPECT_EQ(FindValueIndex(nullptr, 0), -1);
    constant->m_ValueArray.Get()[3].m_ID = 77;
    // The result is the position in the constant's list, not the entry's m_Index: the boolean at
    // position 3 has index 1.
    EXPECT_EQ(FindValueIndex(constant, 77), 3);
    EXPECT_EQ(FindValueIndex(constant, 78), -1);
}

TEST_F(ValueArrayTest, CopiesSkipUnmappedMistypedAndOutOfRangeEntries)
{
    // Source: floats 0 and 1, a position; destination: a float, a position, an integer.
    const uint32_t sourceTypes[] = {kFloatType, kFloatType, kPositionType};
    const uint32_t destinationTypes[] = {kFloatType, kPositionType, kInt32Type};
    ValueArrayConstant* sourceConstant = CreateValueArrayConstantFromTypes(sourceTypes, 3, allocator);
    ValueArrayConstant* destinationConstant =
        CreateValueArrayConstantFromTypes(destinationTypes, 3, allocator);
    ValueArray* source = CreateValueArray(*sourceConstant, allocator);
    ValueArray* destination = CreateValueArray(*destinationConstant, allocator);
    source->m_FloatValues.Get()[0] = 1;
    source->m_FloatValues.Get()[1] = 2;
    source->m_PositionValues.Get()[0] = float4{3, 4, 5, 0};

    struct Row
    {
        const char* name;
        // By map there is one entry for each destination value, naming the source position to
        // read; by reverse map one for each source value, naming the destination position to
        // write. -1 means no partner. Both lists here have three values, so every map has three
        // entries.
        std::vector<int32_t> map;
        bool reverse;
        float expectedFloat;
        float expectedPositionX;
        int32_t expectedInt;
    };
    // First row: destination 0 takes source 1, the float 2, and destination 1 takes source 2, the
    // position with x 3. The reverse row makes the same two pairs from the other side. Position 3
    // is the first one past either list.
    const Row rows[] = {
        {"by map", {1, 2, 0}, false, 2, 3, -5}, // the integer's entry is a float: skipped
        {"unmapped", {-1, -1, -1}, false, -1, -1, -5},
        {"beyond the source", {3, 99, -1}, false, -1, -1, -5},
        {"by reverse map", {-1, 0, 1}, true, 2, 3, -5}, // source 2 lands on destination 1
        {"reverse beyond", {7, 3, -1}, true, -1, -1, -5},
    };
    for (const Row& row : rows)
    {
        destination->m_FloatValues.Get()[0] = -1;
        destination->m_PositionValues.Get()[0] = float4{-1, -1, -1, -1};
        destination->m_IntValues.Get()[0] = -5;
        if (row.reverse)
            ValueArrayCopyByReverseMap(*sourceConstant, *source, *destinationConstant, *destination,
                                       row.map.data());
        else
            ValueArrayCopyByMap(*sourceConstant, *source, *destinationConstant, *destination, row.map.data());
        EXPECT_EQ(destination->m_FloatValues.Get()[0], row.expectedFloat) << row.name;
        EXPECT_EQ(destination->m_PositionValues.Get()[0].x, row.expectedPositionX) << row.name;
        EXPECT_EQ(destination->m_IntValues.Get()[0], row.expectedInt) << row.name;
    }

    // A plain copy copies the shorter count of each kind.
    destination->m_FloatValues.Get()[0] = 0;
    // No constants are passed, so types and positions in the lists play no part: two source floats
    // meet one destination float, and just the first, 1, is copied. The source has no integers, so
    // -5 stays.
    ValueArrayCopy(*source, *destination);
    EXPECT_EQ(destination->m_FloatValues.Get()[0], 1.0f);
    EXPECT_EQ(destination->m_PositionValues.Get()[0].y, 4.0f);
    EXPECT_EQ(destination->m_IntValues.Get()[0], -5);
}

TEST_F(ValueArrayTest, MasksCombineAndSelectValues)
{
    const uint32_t types[] = {kFloatType, kFloatType, kFloatType, kBoolType};
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 4, allocator);
    ValueArrayMask* a = CreateValueArrayMask(*constant, allocator);
    ValueArrayMask* b = CreateValueArrayMask(*constant, allocator);
    ASSERT_EQ(a->m_FloatCount, 3u);
    EXPECT_EQ(a->m_BoolCount, 0u); // booleans have no flags
    auto set = [](ValueArrayMask* mask, std::vector<bool> flags)
    {
        for (size_t i = 0; i < flags.size(); ++i)
            mask->m_FloatValues.Get()[i] = flags[i];
    };
    auto get = [](ValueArrayMask* mask)
    { return std::vector<bool>(mask->m_FloatValues.Get(), mask->m_FloatValues.Get() + 3); };
    set(a, {false, false, true});
    set(b, {true, false, false});
    // The first mask is an operand and also takes the result, while b stays as it was. That is why
    // a is set again before the And and the inversion.
    OrValueArrayMask(*a, *b);
    EXPECT_EQ(get(a), (std::vector<bool>{true, false, true}));
    set(a, {false, false, true});
    AndValueArrayMask(*a, *b);
    EXPECT_EQ(get(a), (std::vector<bool>{false, false, false}));
    set(a, {true, false, true});
    InvertValueArrayMask(*a);
    EXPECT_EQ(get(a), (std::vector<bool>{false, true, false}));
    // Equal masks would also follow from a copy the other way; that b still lets value 0 through
    // and holds value 1 back in the masked copy below shows that a is the one overwritten.
    CopyValueArrayMask(*a, *b);
    EXPECT_EQ(get(a), get(b));

    ValueArray* source = CreateValueArray(*constant, allocator);
    ValueArray* destination = CreateValueArray(*constant, allocator);
    for (int i = 0; i < 3; ++i)
        source->m_FloatValues.Get()[i] = float(i + 1);
    ValueArrayMaskedCopy(*source, *destination, *b);
    EXPECT_EQ(destination->m_FloatValues.Get()[0], 1.0f);
    EXPECT_EQ(destination->m_FloatValues.Get()[1], 0.0f);

    // An empty constant gives empty arrays and masks on which everything does nothing.
    ValueArrayConstant* empty = CreateValueArrayConstant(0, kFloatType, allocator);
    ValueArrayMask* emptyMask = CreateValueArrayMask(*empty, allocator);
    ValueArray* emptyValues = CreateValueArray(*empty, allocator);
    SetValueArrayMask(*emptyMask, true);
    ValueArrayMaskedCopy(*emptyValues, *emptyValues, *emptyMask);
    EXPECT_EQ(emptyValues->m_FloatCount, 0u);
}

TEST(GaitrixTOS, MissingIDsGiveTheEmptyString)
{
    TOSMap table{{5, "five"}};
    EXPECT_EQ(StringFromID(table, 5), "five");
    EXPECT_EQ(StringFromID(table, 6), "");
}

TEST_F(ValueArrayTest, StoredFormPadsTheBooleans)
{
    const uint32_t types[] = {kBoolType, kBoolType, kTriggerType, kInt32Type};
    ValueArrayConstant* constant = CreateValueArrayConstantFromTypes(types, 4, allocator);
    ValueArray* values = CreateValueArray(*constant, allocator);
    values->m_BoolValues.Get()[1] = true;
    values->m_IntValues.Get()[0] = -7;

    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer writer;
    writer.GetWriter().Begin(sink);
    values->Transfer(writer);
    writer.GetWriter().End();
    // Three booleans, one padding byte, then the integer count.
    const uint8_t expected[] = {3, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF};
    // The expected bytes are the boolean count 3, low byte first, the booleans 0, 1, 0 and a zero
    // to reach a multiple of four, then the integer count 1 and -7 as 0xFFFFFFF9. What follows is
    // not compared; the size check keeps memcmp inside the buffer.
    ASSERT_GE(bytes.size(), sizeof(expected));
    EXPECT_EQ(memcmp(bytes.data(), expected, sizeof(expected)), 0);

    ValueArray* read = allocator.Construct<ValueArray>(4);
    MemoryCacheReader source(bytes);
    BinaryReadTransfer reader;
    reader.SetUserData(static_cast<memory::Allocator*>(&allocator));
    reader.GetReader().Begin(source, 0, source.GetLength());
    read->Transfer(reader);
    // End gives the number of bytes consumed. That it equals the whole size shows that reading
    // skipped the padding just as writing put it in.
    EXPECT_EQ(reader.GetReader().End(), bytes.size());
    ASSERT_EQ(read->m_BoolCount, 3u);
    EXPECT_TRUE(read->m_BoolValues.Get()[1]);
    EXPECT_EQ(read->m_IntValues.Get()[0], -7);
    EXPECT_TRUE(read->m_FloatValues.IsNull());

    TypeTree tree;
    TypeTreeTransfer treeTransfer(0, tree, read, sizeof(*read));
    treeTransfer.Transfer(*read, "m_Values");
    const TypeTree* boolValues = FindTypeTreeChildByPath(tree, "m_BoolValues");
    if (!boolValues && !tree.m_Children.empty())
        boolValues = FindTypeTreeChildByPath(tree.m_Children.front(), "m_BoolValues");
    ASSERT_NE(boolValues, nullptr);
    EXPECT_EQ(std::string(boolValues->m_Type.c_str()), "vector");
    // The flag carries the padding rule into the type tree, so a reader going by the tree can skip
    // the same byte.
    EXPECT_NE(boolValues->m_MetaFlag & kAlignBytesFlag, 0u);
}
