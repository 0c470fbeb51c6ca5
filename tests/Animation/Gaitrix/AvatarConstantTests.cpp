// The avatar constant: binary round trips of a table of constants, the fixed-capacity arrays
// that drop what is beyond their capacity, relocation by raw copy, the resource-image mode, the
// type tree, and the check that refuses broken constants.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/Files/TempFolder.h"
#include "LogCapture.h"
#include "Runtime/Core/Files/WholeFile.h"
#include "Runtime/Gaitrix/AvatarConstant.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/ResourceImage.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

using namespace gaitrix;

namespace
{
// Builds avatar constants by hand, sends them through the binary transfers and compares what comes
// back. The Make helpers place a constant and everything it points to in one allocator, Write
// turns it into bytes, and Read makes a new constant from them in an allocator of its own. Both
// transfers carry the allocator as user data, which must be set before the constant is
// transferred. Other tests edit or hand-build the stream, copy the raw memory, or walk the type
// tree, to pin down how the format treats odd counts, moved blocks and resource images.
dynamic_array<uint8_t> Write(AvatarConstant& constant, memory::Allocator& allocator)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetUserData(&allocator);
    transfer.GetWriter().Begin(sink);
    constant.Transfer(transfer);
    // The writer is ended before the return because it works through a sink that refers to the
    // local bytes.
    transfer.GetWriter().End();
    return bytes;
}

// The constant read from the bytes, null when the read failed; consumed is the bytes read.
AvatarConstant* Read(dynamic_array<uint8_t>& bytes, memory::Allocator& allocator,
                     uint32_t* consumed = nullptr)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer;
    transfer.SetUserData(&allocator);
    // The length given here is the bound that reads are checked against, so a stream that is cut
    // short shows up as out of bounds.
    transfer.GetReader().Begin(source, 0, source.GetLength());
    AvatarConstant* constant = allocator.Construct<AvatarConstant>(16);
    constant->Transfer(transfer);
    // The flag is fetched while the reader is still open; End then closes it and returns the
    // position reached.
    const bool failed = transfer.GetReader().IsOutOfBounds();
    const uint32_t end = transfer.GetReader().End();
    if (consumed)
        *consumed = end;
    // A failed read still reports its consumed bytes, and the partly read constant stays in the
    // allocator, as nothing here frees it.
    return failed ? nullptr : constant;
}

// Copies the values into allocator memory, 16-byte aligned for element types that hold vectors. A
// call with a bare braced list has to name T, because it can't be deduced from the braces.
template <class T> T* Array(memory::Allocator& allocator, std::vector<T> values)
{
    T* elements = allocator.AllocateArray<T>(values.size(), 16);
    for (size_t i = 0; i < values.size(); ++i)
        elements[i] = values[i];
    return elements;
}

// The node count comes from ids, so parents must be at least as long. The axes entries keep the
// values they are built with, which the round trip later checks.
Skeleton* MakeSkeleton(memory::Allocator& allocator, std::vector<int32_t> parents, std::vector<uint32_t> ids,
                       uint32_t axes = 0)
{
    Skeleton* skeleton = allocator.Construct<Skeleton>();
    skeleton->m_Count = uint32_t(ids.size());
    std::vector<Node> nodes(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        nodes[i].m_ParentId = parents[i];
    skeleton->m_Node.Reset(Array(allocator, nodes));
    skeleton->m_ID.Reset(Array(allocator, ids));
    skeleton->m_AxesCount = axes;
    skeleton->m_AxesArray.Reset(allocator.AllocateArray<Axes>(axes, 16));
    return skeleton;
}

// Each node's x translation is its own index, so an element that ends up in the wrong place is
// noticed: node 3 must read back as 3.
SkeletonPose* MakePose(memory::Allocator& allocator, uint32_t count)
{
    SkeletonPose* pose = allocator.Construct<SkeletonPose>(16);
    pose->m_Count = count;
    pose->m_X.Reset(allocator.AllocateArray<xform>(count, 16));
    for (uint32_t i = 0; i < count; ++i)
        pose->m_X.Get()[i].t = float4{float(i), 2, 3, 0};
    return pose;
}

// A generic skeleton of 4 nodes with a root-motion bone.
AvatarConstant* MakeGeneric(memory::Allocator& allocator)
{
    AvatarConstant* constant = allocator.Construct<AvatarConstant>(16);
    // Nodes 2 and 3 both hang off node 1, so the parent list is more than a plain chain.
    constant->m_AvatarSkeleton.Reset(MakeSkeleton(allocator, {-1, 0, 1, 1}, {10, 20, 30, 40}, 2));
    // Points node 2 at the second of the two axes entries; an index other than the default proves
    // that the field is stored.
    constant->m_AvatarSkeleton->m_Node.Get()[2].m_AxesId = 1;
    constant->m_AvatarSkeletonPose.Reset(MakePose(allocator, 4));
    constant->m_DefaultPose.Reset(MakePose(allocator, 4));
    constant->m_SkeletonNameIDCount = 4;
    constant->m_SkeletonNameIDArray.Reset(Array<uint32_t>(allocator, {11, 21, 31, 41}));
    constant->m_RootMotionBoneIndex = 1;
    constant->m_RootMotionBoneX.t = float4{0, 1, 0, 0};
    // The chain carries IDs 10 and 20, which are nodes 0 and 1 of the avatar skeleton. That is
    // where the index array {0, 1} below comes from, and the root-motion bone 1 is the chain's
    // last node.
    constant->m_RootMotionSkeleton.Reset(MakeSkeleton(allocator, {-1, 0}, {10, 20}));
    constant->m_RootMotionSkeletonPose.Reset(MakePose(allocator, 2));
    constant->m_RootMotionSkeletonIndexCount = 2;
    constant->m_RootMotionSkeletonIndexArray.Reset(Array<int32_t>(allocator, {0, 1}));
    return constant;
}

// A human with 24 bone indices (some absent), two hands, handles and colliders.
AvatarConstant* MakeHuman(memory::Allocator& allocator)
{
    // The human is added on top of the generic constant, so it has a root-motion bone and chain as
    // well, which the over-capacity test relies on.
    AvatarConstant* constant = MakeGeneric(allocator);
    Human* human = allocator.Construct<Human>(16);
    // ID 10 is avatar node 0, 30 is node 2 and 99 is not in the avatar at all, which gives the
    // index array {0, 2, -1} set at the end.
    human->m_Skeleton.Reset(MakeSkeleton(allocator, {-1, 0, 1}, {10, 30, 99}));
    human->m_SkeletonPose.Reset(MakePose(allocator, 3));
    // The bones every human must map, on the last node beyond the first three.
    const int required[] = {kLeftLowerLeg, kRightLowerLeg, kLeftFoot,     kRightFoot,
                            kSpine,        kHead,          kLeftUpperArm, kRightUpperArm,
                            kLeftLowerArm, kRightLowerArm, kLeftHand,     kRightHand};
    for (int i = 0; i < kHumanBoneCount; ++i)
    {
        // The first three bones map to nodes 0, 1 and 2 and the rest start absent. The inner loop
        // then gives the required bones node 2, without which the constant would not count as a
        // valid human. Bone 23 is not among them and stays -1.
        human->m_HumanBoneIndex[i] = i < 3 ? i : -1;
        for (int bone : required)
            if (i == bone)
                human->m_HumanBoneIndex[i] = 2;
        // A different mass for each bone shows a shift by a single element: bone 23 must come back
        // as 11.5.
        human->m_HumanBoneMass[i] = 0.5f * float(i);
    }
    Hand* left = allocator.Construct<Hand>();
    left->m_HandBoneIndex[0] = 2;
    human->m_LeftHand.Reset(left);
    // The right hand exists but keeps its default bones and its flag stays false, so the hand
    // object and the flag are tested apart from each other.
    human->m_RightHand.Reset(allocator.Construct<Hand>());
    human->m_HasLeftHand = true;
    Handle handle;
    handle.m_ParentHumanIndex = 5;
    handle.m_ID = 7;
    human->m_HandlesCount = 1;
    human->m_Handles.Reset(Array(allocator, std::vector<Handle>{handle}));
    Collider collider;
    collider.m_MaxLimitZ = 0.25f;
    human->m_ColliderCount = 2;
    // The first collider has a changed limit and the second is all defaults, so their order can be
    // told after reading.
    human->m_ColliderArray.Reset(Array(allocator, std::vector<Collider>{collider, Collider()}));
    human->m_ColliderIndex[0] = 1;
    constant->m_Human.Reset(human);
    constant->m_HumanSkeletonIndexCount = 3;
    constant->m_HumanSkeletonIndexArray.Reset(Array<int32_t>(allocator, {0, 2, -1}));
    return constant;
}

// A standard vector gives the test framework equality and a readable print of the bytes when two
// streams differ.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The tree as "type name" lines, one per node.
void Text(const TypeTree& node, std::string& out)
{
    // A node is written before its children and without indentation, so a search finds a type and
    // name pair at whatever depth it sits.
    out += std::string(node.m_Type.c_str()) + " " + node.m_Name.c_str() + "\n";
    for (const TypeTree& child : node.m_Children)
        Text(child, out);
}
} // namespace

// Each row is written, read into a second allocator, checked field by field, validated and written
// again. A new field should get a value other than its default in one of the Make helpers, or
// losing it would go unnoticed.
TEST(GaitrixAvatarConstant, RoundTripsThroughTheBinaryForm)
{
    struct Row
    {
        const char* name;
        std::function<AvatarConstant*(memory::Allocator&)> make;
        std::function<void(const AvatarConstant&)> check;
    };
    const Row rows[] = {
        {"empty", [](memory::Allocator& a) { return a.Construct<AvatarConstant>(16); },
         [](const AvatarConstant& c)
         {
             // The original held null pointers, yet the constant read back has objects with a
             // count of 0: the format has no null for these and the reader makes an empty object.
             EXPECT_EQ(c.m_AvatarSkeleton->m_Count, 0u);
             EXPECT_TRUE(c.m_AvatarSkeleton->m_Node.IsNull());
             EXPECT_EQ(c.m_DefaultPose->m_Count, 0u);
             ASSERT_FALSE(c.m_Human.IsNull());
             EXPECT_EQ(c.m_Human->m_Skeleton->m_Count, 0u);
             EXPECT_EQ(c.m_Human->m_HumanBoneIndex[0], -1);
             EXPECT_EQ(c.m_HumanSkeletonIndexCount, 0u);
             EXPECT_TRUE(c.m_HumanSkeletonIndexArray.IsNull());
             EXPECT_EQ(c.m_RootMotionBoneIndex, -1);
             // The human object is present here, so IsHuman can't be a mere test of the pointer.
             EXPECT_FALSE(c.IsHuman());
         }},
        {"generic", MakeGeneric,
         [](const AvatarConstant& c)
         {
             // Asserted because the lines below index up to node 3.
             ASSERT_EQ(c.m_AvatarSkeleton->m_Count, 4u);
             EXPECT_EQ(c.m_AvatarSkeleton->m_Node.Get()[3].m_ParentId, 1);
             EXPECT_EQ(c.m_AvatarSkeleton->m_Node.Get()[2].m_AxesId, 1);
             EXPECT_EQ(c.m_AvatarSkeleton->m_ID.Get()[3], 40u);
             ASSERT_EQ(c.m_AvatarSkeleton->m_AxesCount, 2u);
             // MakeSkeleton sets nothing in the axes, so the values expected below are those a new
             // entry starts with, carried through the stream.
             const Axes& axes = c.m_AvatarSkeleton->m_AxesArray.Get()[1];
             EXPECT_EQ(axes.m_Limit.m_Min.w, 1.0f);
             EXPECT_EQ(axes.m_Limit.m_Max.x, -1.0f);
             EXPECT_EQ(axes.m_Type, 3u);
             EXPECT_EQ(c.m_DefaultPose->m_X.Get()[3].t.x, 3.0f);
             EXPECT_EQ(c.m_SkeletonNameIDArray.Get()[2], 31u);
             EXPECT_EQ(c.m_RootMotionBoneIndex, 1);
             EXPECT_EQ(c.m_RootMotionBoneX.t.y, 1.0f);
             EXPECT_EQ(c.m_RootMotionSkeleton->m_Count, 2u);
             EXPECT_EQ(c.m_RootMotionSkeletonIndexArray.Get()[1], 1);
             EXPECT_FALSE(c.IsHuman());
         }},
        {"human", MakeHuman,
         [](const AvatarConstant& c)
         {
             EXPECT_TRUE(c.IsHuman());
             const Human& h = *c.m_Human;
             EXPECT_EQ(h.m_HumanBoneIndex[2], 2);
             EXPECT_EQ(h.m_HumanBoneIndex[23], -1);
             EXPECT_EQ(h.m_HumanBoneMass[23], 0.5f * 23);
             EXPECT_EQ(h.m_LeftHand->m_HandBoneIndex[0], 2);
             EXPECT_EQ(h.m_RightHand->m_HandBoneIndex[0], -1);
             EXPECT_TRUE(h.m_HasLeftHand);
             EXPECT_FALSE(h.m_HasRightHand);
             ASSERT_EQ(h.m_HandlesCount, 1u);
             EXPECT_EQ(h.m_Handles.Get()[0].m_ID, 7u);
             ASSERT_EQ(h.m_ColliderCount, 2u);
             EXPECT_EQ(h.m_ColliderArray.Get()[0].m_MaxLimitZ, 0.25f);
             EXPECT_EQ(c.m_HumanSkeletonIndexArray.Get()[1], 2);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        memory::ChainedAllocator allocator(4096);
        AvatarConstant* original = row.make(allocator);
        dynamic_array<uint8_t> bytes = Write(*original, allocator);
        EXPECT_EQ(bytes.size() % 4, 0u);
        // A second allocator keeps the constant that is read apart from the original, so none of
        // its pointers can lead back into the original's memory.
        memory::ChainedAllocator readAllocator(4096);
        uint32_t consumed = 0;
        AvatarConstant* read = Read(bytes, readAllocator, &consumed);
        ASSERT_NE(read, nullptr);
        // Equal lengths show that reader and writer agree on the layout to the end; a field that
        // one side skipped would leave a difference.
        EXPECT_EQ(consumed, bytes.size());
        row.check(*read);
        std::string broken;
        EXPECT_TRUE(ValidateAvatarConstant(*read, broken)) << broken;
        // Writing the result again covers the fields the row's check doesn't mention. For the
        // empty row it also shows that a null pointer and an empty object give the same bytes.
        EXPECT_EQ(Bytes(Write(*read, readAllocator)), Bytes(bytes));
    }
}

TEST(GaitrixAvatarConstant, ABoneIndexCountAboveTheCapacityIsDropped)
{
    memory::ChainedAllocator allocator(4096);
    AvatarConstant* human = MakeHuman(allocator);
    dynamic_array<uint8_t> bytes = Write(*human, allocator);
    // Find the bone index array: its count 24 followed by 0, 1, 2, 2.
    const int32_t pattern[] = {24, 0, 1, 2, 2};
    size_t at = 0;
    // Steps of 4 are enough because the count and the indices are 4-byte values on 4-byte
    // boundaries in the stream.
    for (; at + sizeof(pattern) <= bytes.size(); at += 4)
        if (memcmp(bytes.data() + at, pattern, sizeof(pattern)) == 0)
            break;
    // If the pattern isn't found, the loop ends with at too close to the end and this stops the
    // test before the bytes are changed.
    ASSERT_LT(at + sizeof(pattern), bytes.size());
    const int32_t count = 25, extra = 77;
    memcpy(bytes.data() + at, &count, 4);
    std::vector<uint8_t> grown(bytes.begin(), bytes.end());
    // The new value goes behind the count and the 24 old indices, at + 4 + 96 = at + 100, where a
    // 25th element belongs. The stream stays well formed; it just holds one more element than the
    // array can take.
    grown.insert(grown.begin() + long(at + 4 + 24 * 4), reinterpret_cast<const uint8_t*>(&extra),
                 reinterpret_cast<const uint8_t*>(&extra) + 4);
    bytes.assign(grown.begin(), grown.end());

    memory::ChainedAllocator readAllocator(4096);
    AvatarConstant* read = Read(bytes, readAllocator);
    ASSERT_NE(read, nullptr);
    // The kept indices must be unchanged, and 77 must be read past and dropped. If the reader left
    // it in the stream, the masses that follow would all be read 4 bytes too early.
    EXPECT_EQ(read->m_Human->m_HumanBoneIndex[2], 2);
    EXPECT_EQ(read->m_Human->m_HumanBoneMass[23], 0.5f * 23); // the next field from the right place
    EXPECT_EQ(read->m_RootMotionBoneIndex, 1);
}

TEST(GaitrixAvatarConstant, ASkeletonKeepsTheIDCountWhenItsNodesCoverIt)
{
    struct Case
    {
        int32_t nodes, ids;
        // A skeleton is refused when it has more IDs than nodes, since some IDs would then have no
        // node; spare nodes are accepted.
        bool refused;
    } cases[] = {{3, 3, false}, {3, 2, false}, {2, 3, true}};
    for (const Case& c : cases)
    {
        // Node pairs (parent, axes), then the IDs, then no axes.
        std::vector<int32_t> words = {c.nodes};
        // For 3 nodes and 2 IDs the words are 3, then (-1, -1), (0, -1), (1, -1), then 2, 100,
        // 101, and a final 0 for the axes: 11 words or 44 bytes.
        for (int32_t i = 0; i < c.nodes; ++i)
            words.insert(words.end(), {i - 1, -1});
        words.push_back(c.ids);
        for (int32_t i = 0; i < c.ids; ++i)
            words.push_back(100 + i);
        words.push_back(0);
        dynamic_array<uint8_t> bytes;
        for (size_t i = 0; i < words.size() * 4; ++i)
            bytes.push_back(reinterpret_cast<const uint8_t*>(words.data())[i]);
        memory::ChainedAllocator allocator(4096);
        MemoryCacheReader source(bytes);
        BinaryReadTransfer transfer;
        // Passed as a pointer to the base class, the same type that Write and Read hand over.
        transfer.SetUserData(static_cast<memory::Allocator*>(&allocator));
        transfer.GetReader().Begin(source, 0, source.GetLength());
        Skeleton* skeleton = allocator.Construct<Skeleton>();
        LogCapture log;
        skeleton->Transfer(transfer);
        // With 2 nodes and 3 IDs all the bytes are present, so here the out-of-bounds flag reports
        // the mismatch of the counts and not a short stream.
        EXPECT_EQ(transfer.GetReader().IsOutOfBounds(), c.refused) << c.nodes << " " << c.ids;
        transfer.GetReader().End();
        if (c.refused)
            continue;
        // The ID count wins over the node count. For 3 nodes and 2 IDs the skeleton has 2 nodes,
        // the last ID is 99 + 2 = 101, and the last kept node has parent 0.
        EXPECT_EQ(skeleton->m_Count, uint32_t(c.ids)) << c.nodes << " " << c.ids;
        EXPECT_EQ(skeleton->m_ID.Get()[c.ids - 1], uint32_t(99 + c.ids));
        EXPECT_EQ(skeleton->m_Node.Get()[c.ids - 1].m_ParentId, c.ids - 2);
    }
}

TEST(GaitrixAvatarConstant, ARawCopyResolvesToItself)
{
    // The constant built in one buffer and copied byte for byte to another.
    alignas(16) static uint8_t first[16384];
    alignas(16) static uint8_t second[16384];
    // Building in a fixed buffer puts the constant and everything it points to in one range, so a
    // single copy moves the whole graph.
    memory::InPlaceAllocator allocator(first, sizeof(first));
    AvatarConstant* constant = MakeHuman(allocator);
    // The constant must be the first block in the buffer, because the copy is found by casting the
    // start of the second buffer.
    ASSERT_EQ(reinterpret_cast<uint8_t*>(constant), first);
    memcpy(second, first, sizeof(first));
    const AvatarConstant* copy = reinterpret_cast<const AvatarConstant*>(second);
    // Pointers that held plain addresses would still lead into the first buffer and fail this
    // range test, even though the values read through them would look right.
    auto inside = [](const void* p) {
        return p >= static_cast<const void*>(second) && p < static_cast<const void*>(second + sizeof(second));
    };
    EXPECT_TRUE(inside(copy->m_AvatarSkeleton.Get()));
    EXPECT_TRUE(inside(copy->m_AvatarSkeleton->m_Node.Get()));
    EXPECT_TRUE(inside(copy->m_Human->m_Skeleton->m_ID.Get()));
    EXPECT_TRUE(inside(copy->m_Human->m_Handles.Get()));
    EXPECT_TRUE(inside(copy->m_RootMotionSkeletonIndexArray.Get()));
    EXPECT_EQ(copy->m_Human->m_Skeleton->m_ID.Get()[2], 99u);
    memory::ChainedAllocator writer(4096);
    // The cast is needed because Write takes a non-const constant. Equal bytes extend the check to
    // the pointers not tested one by one above.
    EXPECT_EQ(Bytes(Write(*const_cast<AvatarConstant*>(copy), writer)), Bytes(Write(*constant, writer)));
}

TEST(GaitrixAvatarConstant, TypeTreeNamesAndVersion)
{
    memory::ChainedAllocator allocator(4096);
    AvatarConstant prototype;
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &prototype, sizeof(prototype));
    transfer.SetUserData(&allocator);
    transfer.Transfer(prototype, "m_Avatar");
    std::string text;
    Text(tree, text);
    for (const char* expected :
         {"AvatarConstant m_Avatar", "OffsetPtr m_AvatarSkeleton", "Skeleton data", "vector m_Node",
          "Node data", "int m_ParentId", "vector m_AxesArray", "Limit m_Limit", "OffsetPtr m_Human",
          "Hand data", "staticvector m_HumanBoneIndex", "vector m_Handles", "Collider data",
          "unsigned int m_XMotionType", "bool m_HasRightHand", "xform m_RootMotionBoneX"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The constant's node may be the root of the tree or its first child, so the version is taken
    // from whichever fits. The test for no children keeps front() from being called on an empty
    // list.
    const TypeTree* avatar = tree.m_Children.empty() ? &tree : &tree.m_Children.front();
    EXPECT_EQ(std::string(tree.m_Type.c_str()) == "AvatarConstant" ? tree.m_Version : avatar->m_Version, 3);
}

// In resource-image mode a fixed-capacity array's stream holds only the element count and the
// byte offset in the image: the reader consumes both, leaves the array and ends the mode.
TEST(GaitrixAvatarConstant, AFixedCapacityArrayInResourceImageModeKeepsItsElements)
{
    TempFolder temp;
    // All elements in the image are 9, a value used nowhere else here, so a hand that was filled
    // from the image would show it.
    std::vector<int32_t> payload(20, 9);
    const std::string path = temp / "image.res";
    ASSERT_TRUE(WriteWholeFile(payload.data(), payload.size() * 4, path));
    ResourceImage image(path, false);
    // 15 is the element count, which matches the hand's capacity, and 8 the byte offset. The range
    // ends at 8 + 60 = 68 of the image's 80 bytes, so the array isn't left alone merely for lack
    // of data. The two trailing words must stay unread.
    const int32_t stream[] = {15, 8, 3, 3};
    dynamic_array<uint8_t> bytes;
    bytes.resize(sizeof(stream));
    memcpy(bytes.data(), stream, sizeof(stream));
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer;
    transfer.GetReader().Begin(source, 0, source.GetLength());
    transfer.GetReader().SetActiveResourceImage(&image);
    Hand hand;
    // Differs from both the default -1 and the image's 9, so the checks can tell a kept element
    // from one that was reset or loaded.
    hand.m_HandBoneIndex[0] = 5;
    hand.Transfer(transfer);
    EXPECT_EQ(transfer.GetReader().GetActiveResourceImage(), nullptr);
    EXPECT_EQ(hand.m_HandBoneIndex[0], 5);
    EXPECT_EQ(hand.m_HandBoneIndex[14], -1);
    EXPECT_FALSE(transfer.GetReader().IsOutOfBounds());
    // The count and offset words make 8 bytes; a reader that went on into the elements would have
    // used up the trailing words too.
    EXPECT_EQ(transfer.GetReader().End(), 8u);
}
