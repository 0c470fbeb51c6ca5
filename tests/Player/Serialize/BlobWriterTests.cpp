/*
 * Serializes small structs with BlobWriter and checks the bytes it produces. Each struct passes
 * its fields to the writer in declaration order, and the writer reproduces the struct's memory
 * layout, appending what a pointer leads to behind it and storing the distance in the pointer
 * field. The later tests call the block and field functions directly to check target platforms,
 * byte order and the links reported for a pointer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Player/Serialize/BlobWriter.h"

namespace
{
// The integer is followed at once by the 8-byte pointer field, 12 bytes in all with no padding.
struct IntAndNull
{
    int32_t value;
    OffsetPtr<int32_t> pointer;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(pointer, "pointer");
    }
};

// Two padding bytes follow small, since the pointer field needs a multiple of 4: leaf is at 4 and
// the size is 12.
struct Child
{
    uint16_t small;
    OffsetPtr<int32_t> leaf;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(small, "small");
        transfer.Transfer(leaf, "leaf");
    }
};

// Fields lie at 0, 4, 12 and 16. The flag leaves three bytes of padding before wide.
struct Root
{
    int32_t first;
    OffsetPtr<Child> child;
    uint8_t flag;
    OffsetPtr<double> wide;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(child, "child");
        transfer.Transfer(flag, "flag");
        transfer.Transfer(wide, "wide");
    }
};

// Its 12 bytes are no multiple of 8, which forces a gap before the double that value leads to.
struct Holder
{
    uint8_t byte;
    OffsetPtr<double> value;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(byte, "byte");
        transfer.Transfer(value, "value");
    }
};

std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& output)
{
    return std::vector<uint8_t>(output.begin(), output.end());
}
} // namespace

TEST(BlobWriterTests, AValueAndANullPointerTakeFourAndEightBytes)
{
    IntAndNull object{0x01020304, OffsetPtr<int32_t>()};
    dynamic_array<uint8_t> output(kMemTempAlloc);
    BlobWriter writer(output);
    writer.Transfer(object, "Base");
    EXPECT_EQ(Bytes(output), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Each block opened during the transfer has been closed again.
    EXPECT_EQ(writer.GetBlockDepth(), 0u);
}

TEST(BlobWriterTests, TargetsAreAppendedAlignedAndTheBlobRelocates)
{
    int32_t leaf = 77;
    Child child{0xBEEF, OffsetPtr<int32_t>(&leaf)};
    double wide = 2.5;
    Root root{-1, OffsetPtr<Child>(&child), 9, OffsetPtr<double>(&wide)};
    dynamic_array<uint8_t> output(kMemTempAlloc);
    BlobWriter writer(output);
    writer.Transfer(root, "Base");

    // Root at 0 (24 bytes), its child at 24 (12), the child's leaf at 36 (4), the double at
    // 40: depth first, each at the first position its alignment allows.
    ASSERT_EQ(sizeof(Root), 24u);
    ASSERT_EQ(output.size(), 48u);
    int32_t childOffset, leafOffset, wideOffset;
    // A stored offset counts from the pointer field itself, not from the start of the blob: the
    // child field at 4 holds 20 to reach 24.
    memcpy(&childOffset, output.data() + 4, 4);
    memcpy(&leafOffset, output.data() + 24 + 4, 4);
    memcpy(&wideOffset, output.data() + 16, 4);
    EXPECT_EQ(childOffset, 24 - 4);
    EXPECT_EQ(leafOffset, 36 - 28);
    EXPECT_EQ(wideOffset, 40 - 16);
    // Padding inside the root and the child stays zero.
    for (size_t padding : {13, 14, 15, 26, 27})
        EXPECT_EQ(output[padding], 0) << padding;

    // Copied anywhere, the pointers still lead to the values.
    std::vector<uint64_t> elsewhere(output.size() / 8 + 1);
    // The 64-bit elements align the copy for the double inside it; 48 / 8 + 1 = 7 of them leave
    // room to spare.
    memcpy(elsewhere.data(), output.data(), output.size());
    const Root* copy = reinterpret_cast<const Root*>(elsewhere.data());
    EXPECT_EQ(copy->first, -1);
    EXPECT_EQ(copy->flag, 9);
    ASSERT_NE(copy->child.Get(), nullptr);
    EXPECT_EQ(copy->child->small, 0xBEEF);
    ASSERT_NE(copy->child->leaf.Get(), nullptr);
    EXPECT_EQ(*copy->child->leaf, 77);
    EXPECT_EQ(*copy->wide, 2.5);
}

TEST(BlobWriterTests, AGapBeforeAnAlignedTargetIsZero)
{
    double value = 1;
    Holder holder{0xFF, OffsetPtr<double>(&value)};
    dynamic_array<uint8_t> output(kMemTempAlloc);
    BlobWriter writer(output);
    writer.Transfer(holder, "Base");
    // 12 bytes of holder, 4 skipped, the double at 16.
    ASSERT_EQ(output.size(), 24u);
    for (size_t i = 12; i < 16; ++i)
        EXPECT_EQ(output[i], 0) << i;
    // The field sits at 4 and the double at 16, so the offset is 12.
    EXPECT_EQ(output[4], 12);
}

TEST(BlobWriterTests, OffsetWidthAndByteOrderFollowTheTargetAndOptions)
{
    // Only wide platforms store the second half of the word; elsewhere those four bytes stay zero.
    // Swapping reverses all 8 bytes on a wide platform, which puts the second half first. The last
    // member is the room a pointer field takes, which can be 8 bytes even where the platform is
    // not wide.
    struct Case
    {
        int32_t platform;
        uint32_t options;
        std::vector<uint8_t> word; // WriteWord(0, 0x11223344, 0x55667788)
        uint32_t fieldAdvance;
    } cases[] = {
        {-2, 0, {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}, 8},
        {-2, BlobWriter::kSwapEndianess, {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0}, 8},
        {20, 0, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}, 8},
        {20, BlobWriter::kSwapEndianess, {0x55, 0x66, 0x77, 0x88, 0x11, 0x22, 0x33, 0x44}, 8},
        {9, 0, {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0}, 4},
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> output(kMemTempAlloc);
        BlobWriter writer(output, c.options, c.platform);
        // Opens 16 zeroed bytes to write into, as no object is transferred here.
        writer.PushBlock(16, nullptr, 4);
        writer.WriteWord(0, 0x11223344, 0x55667788);
        EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + 8), c.word) << c.platform;
        writer.WriteOffsetField(false, nullptr, 4);
        // WriteWord writes at a given position and leaves the cursor alone, so the cursor shows
        // the pointer field's size only.
        EXPECT_EQ(writer.GetTopBlock().cursor, c.fieldAdvance) << c.platform;
    }
    EXPECT_TRUE(IsWidePointerPlatform(19) && IsWidePointerPlatform(25));
    // 21 lies between the wide 19 and 25, so a plain range check would give the wrong answer.
    EXPECT_FALSE(IsWidePointerPlatform(-2) || IsWidePointerPlatform(-1) || IsWidePointerPlatform(21));
}

TEST(BlobWriterTests, SwappedValuesAreWrittenByteReversed)
{
    IntAndNull object{0x01020304, OffsetPtr<int32_t>()};
    dynamic_array<uint8_t> output(kMemTempAlloc);
    BlobWriter writer(output, BlobWriter::kSwapEndianess);
    writer.Transfer(object, "Base");
    // Without swapping, the same value comes out as 4, 3, 2, 1.
    EXPECT_EQ(std::vector<uint8_t>(output.begin(), output.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(BlobWriterTests, LinksNameTheFieldItsTargetAndTheOutputSize)
{
    dynamic_array<uint8_t> output(kMemTempAlloc);
    BlobWriter writer(output);
    // A size of 10 with alignment 1 leaves the output end unaligned, so the target position and
    // the output size differ below.
    writer.PushBlock(10, nullptr, 1);
    writer.AlignCursor(4);
    BlobLink link;
    // True announces a target, so the writer expects a block to be pushed next. The target is
    // placed at 16, the first multiple of 8 from 10 on, while outputSize keeps the unrounded 10.
    writer.WriteOffsetField(true, &link, 8);
    EXPECT_TRUE(writer.IsPushPending());
    EXPECT_EQ(link.fieldPosition, 0u);
    EXPECT_EQ(link.targetPosition, 16u);
    EXPECT_EQ(link.outputSize, 10u);
    // A null pointer takes back the pending push and fills the whole link with the marker 0xfffff.
    writer.WriteOffsetField(false, &link, 8);
    EXPECT_FALSE(writer.IsPushPending());
    EXPECT_EQ(link.fieldPosition, 0xfffffu);
    EXPECT_EQ(link.targetPosition, 0xfffffu);
    EXPECT_EQ(link.outputSize, 0xfffffu);
}
