// The Avatar asset: a fresh avatar's complete stream, the repair of a human's skeleton index
// array, the table of strings with a repeated key, the refusal of broken constants (with a
// hostile size hint), and its dependents told before its memory goes.
#include <cstring>
#include <functional>

#include "Animation/AnimationTestSupport.h"
#include "LogCapture.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Gaitrix/Assets/Avatar.h"
#include "Runtime/Player/Serialize/SerializedDataCopy.h"

namespace avatar_test
{
// A dependent of an avatar that reads the constant whenever it hears of a change.
class TextAsset : public NamedObject
{
    VANTU_OBJECT_CLASS(TextAsset, NamedObject)
  public:
    explicit TextAsset(MemoryLabel label) : NamedObject(label), link(this) {}
    // Built around this object, so a message sent through the avatar's list of dependents can be
    // led back to its receiver.
    MutualLinkNode link;
    Avatar* avatar = nullptr;
    int messages = 0;
    // Keeps its last value when the avatar has no constant, so a test clears it to tell a fresh
    // read from an old one.
    uint32_t nodesSeen = 0;
};

// Counts the message before it looks at the constant: a message that arrives while GetAsset is
// null still counts, but leaves nodesSeen as it was. The avatar pointer itself is followed without
// a check, so it must be set before the first message.
void HearAvatar(Object* receiver, int32_t, MessageData&)
{
    // The cast holds because the callback is registered for ClassID_TextAsset alone, and
    // RegisterUser puts this class behind that ID.
    auto* user = static_cast<TextAsset*>(receiver);
    ++user->messages;
    if (const gaitrix::AvatarConstant* constant = user->avatar->GetAsset())
        user->nodesSeen = constant->m_AvatarSkeleton->m_Count;
}

// Puts the local class behind ClassID_TextAsset, so that Make(ClassID_TextAsset) yields an object
// that can be cast to it. The message callback is registered along with the class; without it, a
// change of the avatar would never reach HearAvatar.
void RegisterUser()
{
    RegisterClassCallbacks(
        ClassID_TextAsset, [] { RegisterObjectClass<TextAsset>(); },
        [] { RegisterMessageCallback(ClassID_TextAsset, kOnDidModifyAvatar, &HearAvatar, 0); }, nullptr,
        nullptr);
}
} // namespace avatar_test

namespace
{
// Exists for its initializer, which registers both classes during static initialization, before a
// test calls Make. The && stops at a first call that returns false and then leaves the second
// class unregistered.
const bool g_AvatarRealClasses = UseRealClassForTests(ClassID_Avatar, &RegisterClass_Avatar) &&
                                 UseRealClassForTests(ClassID_TextAsset, &avatar_test::RegisterUser);

using namespace gaitrix;

struct AvatarTest : AnimationFixture
{
    // The avatar has no constant yet: GetAsset returns null until the avatar is written or a
    // stream is read into it.
    Avatar* NewAvatar() { return static_cast<Avatar*>(Make(ClassID_Avatar)); }

    // An avatar whose constant has a full skeleton (IDs 10, 20, 30) and a human skeleton
    // (IDs 30, 77, 10) with no index array.
    Avatar* NewHumanAvatar()
    {
        Avatar* avatar = NewAvatar();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*avatar, bytes, 0); // makes the default constant
        // Has to follow the write, since there is no constant before it. The cast lets the test
        // edit in place what GetAsset hands out as const.
        auto* constant = const_cast<AvatarConstant*>(avatar->GetAsset());
        // The skeletons and poses come from the avatar's own allocator, so they live in the same
        // memory as the constant that points to them.
        memory::Allocator& allocator = avatar->GetAllocator();
        // Builds a chain in which node i hangs below node i - 1: three IDs give the parents -1, 0
        // and 1. Each parent stands before its child, the order that the parent rows of the broken
        // constants upset.
        auto skeleton = [&](std::vector<uint32_t> ids)
        {
            Skeleton* s = allocator.Construct<Skeleton>();
            s->m_Count = uint32_t(ids.size());
            Node* nodes = allocator.AllocateArray<Node>(ids.size());
            uint32_t* idArray = allocator.AllocateArray<uint32_t>(ids.size());
            for (size_t i = 0; i < ids.size(); ++i)
            {
                nodes[i].m_ParentId = int32_t(i) - 1;
                idArray[i] = ids[i];
            }
            s->m_Node.Reset(nodes);
            s->m_ID.Reset(idArray);
            return s;
        };
        auto pose = [&](uint32_t count)
        {
            SkeletonPose* p = allocator.Construct<SkeletonPose>(16);
            p->m_Count = count;
            p->m_X.Reset(allocator.AllocateArray<xform>(count, 16));
            return p;
        };
        constant->m_AvatarSkeleton.Reset(skeleton({10, 20, 30}));
        // Each pose has as many entries as its skeleton has nodes. A default pose of 2 entries
        // beside 3 nodes is enough for the constant to be refused.
        constant->m_AvatarSkeletonPose.Reset(pose(3));
        constant->m_DefaultPose.Reset(pose(3));
        constant->m_Human->m_Skeleton.Reset(skeleton({30, 77, 10}));
        constant->m_Human->m_SkeletonPose.Reset(pose(3));
        // Every bone a human must have, on the human skeleton's last node.
        for (int bone : {kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot,
                         kRightFoot, kSpine, kHead, kLeftUpperArm, kRightUpperArm, kLeftLowerArm,
                         kRightLowerArm, kLeftHand, kRightHand})
            constant->m_Human->m_HumanBoneIndex[bone] = 2;
        return avatar;
    }
};
} // namespace

// Writes a fresh avatar, reads the bytes into a second one and writes that again. Equal bytes show
// that the default constant survives the round trip whole.
TEST_F(AvatarTest, AFreshAvatarWritesACompleteDefaultConstant)
{
    Avatar* written = NewAvatar();
    // Must come before the write, which makes the constant as a side effect.
    EXPECT_EQ(written->GetAsset(), nullptr);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*written, bytes, 0);
    Avatar* read = NewAvatar();
    ReadObjectFromBuffer(*read, bytes, 0);
    const AvatarConstant* constant = read->GetAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_AvatarSkeleton->m_Count, 0u);
    EXPECT_EQ(constant->m_Human->m_Skeleton->m_Count, 0u);
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    // The human part and its skeleton are there even in the default constant, with 0 nodes, so
    // their presence does not make an avatar human.
    EXPECT_FALSE(read->IsHuman());
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToBuffer(*read, again, 0);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()),
              std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(AvatarTest, ConsistencyCheckRebuildsTheHumanSkeletonIndexArray)
{
    Avatar* avatar = NewHumanAvatar();
    EXPECT_TRUE(avatar->IsHuman());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*avatar, bytes, 0);
    Avatar* read = NewAvatar();
    ReadObjectFromBuffer(*read, bytes, 0);
    ASSERT_NE(read->GetAsset(), nullptr);
    // Loading accepts a human without the index array and does not fill it in; that is left to
    // CheckConsistency.
    EXPECT_EQ(read->GetAsset()->m_HumanSkeletonIndexCount, 0u);
    read->CheckConsistency();
    const AvatarConstant* constant = read->GetAsset();
    ASSERT_EQ(constant->m_HumanSkeletonIndexCount, 3u);
    const int32_t* indices = constant->m_HumanSkeletonIndexArray.Get();
    // Each human ID is looked up in the full skeleton's 10, 20, 30: 30 sits at index 2, 77 is
    // nowhere and gives -1, 10 sits at index 0.
    EXPECT_EQ(std::vector<int32_t>(indices, indices + 3), (std::vector<int32_t>{2, -1, 0}));
    // A matching array is left alone.
    read->CheckConsistency();
    // The same address means the array was not built anew, so a pointer taken after the first
    // check still holds.
    EXPECT_EQ(read->GetAsset()->m_HumanSkeletonIndexArray.Get(), indices);
}

// The repeated key is patched into the bytes by hand, because the table in memory holds one text
// per key and could not write it twice.
TEST_F(AvatarTest, TheTableOfStringsKeepsTheFirstTextOfARepeatedKey)
{
    Avatar* avatar = NewAvatar();
    avatar->GetTOS()[5] = "first";
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*avatar, bytes, 0);
    // The table ends the stream: count 1, key 5, "first" padded. Append the key again.
    const uint8_t entry[] = {5, 0, 0, 0, 6, 0, 0, 0, 's', 'e', 'c', 'o', 'n', 'd', 0, 0};
    // Steps back from the end over 8 bytes of text ("first" padded from 5), 4 of text length, 4 of
    // key and 4 of count. This holds only for a table with this single entry.
    const size_t countAt = bytes.size() - 4 - 4 - 4 - 8;
    uint32_t count = 0;
    memcpy(&count, bytes.data() + countAt, 4);
    // Stops the test if the offset does not land on the count, before the patch overwrites some
    // other field.
    ASSERT_EQ(count, 1u);
    count = 2;
    memcpy(bytes.data() + countAt, &count, 4);
    std::vector<uint8_t> grown(bytes.begin(), bytes.end());
    grown.insert(grown.end(), entry, entry + sizeof(entry));
    bytes.assign(grown.begin(), grown.end());
    Avatar* read = NewAvatar();
    ReadObjectFromBuffer(*read, bytes, 0);
    EXPECT_EQ(read->GetTOS().size(), 1u);
    EXPECT_EQ(read->StringFromID(5), "first");
    EXPECT_EQ(read->StringFromID(6), "");
}

// Breaks one field per row in an otherwise valid human avatar. The write lets the broken value
// through; it is the read that checks and refuses.
TEST_F(AvatarTest, BrokenConstantsAreRefusedWithTheirField)
{
    // The field is compared with the text inside the parentheses of the logged message, so it must
    // match the reported path to the letter.
    struct Row
    {
        const char* field;
        std::function<void(AvatarConstant&)> breakIt;
    };
    // With three nodes the valid indices are 0 to 2, so 3 is the first one past the end. The two
    // parent rows name a later node and the node itself, as a parent has to come earlier. The axes
    // and collider rows use index 0 where the helper has set up neither.
    const Row rows[] = {
        {"m_AvatarSkeleton.m_Node[0].m_ParentId",
         [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node.Get()[0].m_ParentId = 1; }},
        {"m_AvatarSkeleton.m_Node[2].m_ParentId",
         [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node.Get()[2].m_ParentId = 2; }},
        {"m_AvatarSkeleton.m_Node[1].m_AxesId",
         [](AvatarConstant& c) { c.m_AvatarSkeleton->m_Node.Get()[1].m_AxesId = 0; }},
        {"m_RootMotionBoneIndex", [](AvatarConstant& c) { c.m_RootMotionBoneIndex = 3; }},
        {"m_DefaultPose", [](AvatarConstant& c) { c.m_DefaultPose->m_Count = 2; }},
        {"m_Human.m_HumanBoneIndex", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[4] = 3; }},
        {"m_Human.m_ColliderIndex", [](AvatarConstant& c) { c.m_Human->m_ColliderIndex[0] = 0; }},
        // The solvers read the required bones without a fallback.
        {"m_Human.m_HumanBoneIndex[10]", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[kHead] = -1; }},
        {"m_Human.m_HumanBoneIndex[0]", [](AvatarConstant& c) { c.m_Human->m_HumanBoneIndex[kHips] = -1; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        // A new avatar for each row keeps one row's damage out of the next.
        Avatar* avatar = NewHumanAvatar();
        // The name travels through the stream and comes back in the expected message.
        avatar->SetName("rig");
        row.breakIt(*const_cast<AvatarConstant*>(avatar->GetAsset()));
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToBuffer(*avatar, bytes, 0);
        LogCapture log;
        Avatar* read = NewAvatar();
        ReadObjectFromBuffer(*read, bytes, 0);
        // A refused constant is dropped as a whole, and IsHuman copes with its absence.
        EXPECT_EQ(read->GetAsset(), nullptr);
        EXPECT_FALSE(read->IsHuman());
        EXPECT_TRUE(log.Saw(std::string("The avatar 'rig' has a broken constant (") + row.field + ")"));
    }
}

TEST_F(AvatarTest, AHostileSizeHintOrCountIsNotAllocated)
{
    Avatar* avatar = NewHumanAvatar();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*avatar, bytes, 0);
    // m_AvatarSize follows the name (length 0): a size of 4 GB only hints.
    const uint32_t huge = 0xFFFFFFF0u;
    // Offset 4 skips the length field of the empty name. A named avatar would shift this offset
    // and the one of the node count below.
    memcpy(bytes.data() + 4, &huge, 4);
    Avatar* read = NewAvatar();
    ReadObjectFromBuffer(*read, bytes, 0);
    ASSERT_NE(read->GetAsset(), nullptr);
    // The first block is bounded by the length of the stream itself, plus 4096, and not by the
    // hint.
    EXPECT_LT(read->GetAllocator().GetFirstBlock()->capacity, bytes.size() + 4096);

    // The first node count (right after the size) asks for more nodes than the bytes hold.
    memcpy(bytes.data() + 8, &huge, 4);
    LogCapture log;
    // The bytes still carry the huge size hint, so this read meets both values at once.
    Avatar* broken = NewAvatar();
    ReadObjectFromBuffer(*broken, bytes, 0);
    EXPECT_EQ(broken->GetAsset(), nullptr);
}

TEST_F(AvatarTest, DependentsHearOfLoadAndDestructionWhileTheConstantLives)
{
    Avatar* avatar = NewHumanAvatar();
    auto* user = static_cast<avatar_test::TextAsset*>(Make(ClassID_TextAsset));
    user->avatar = avatar;
    // Comes after the avatar pointer is set, since attaching opens the way for messages that
    // follow it.
    avatar->GetDependents().Attach(user->link);
    avatar->AwakeAfterLoad(0);
    EXPECT_EQ(user->messages, 1);
    EXPECT_EQ(user->nodesSeen, 3u);
    // Cleared so that the 3 expected below can only come from the second message.
    user->nodesSeen = 0;
    // The user is still attached here, so the deletion itself has to send the message. Afterwards
    // only the user may be touched.
    Object::Delete(avatar);
    EXPECT_EQ(user->messages, 2);
    EXPECT_EQ(user->nodesSeen, 3u); // read in the handler, before the memory went
}
