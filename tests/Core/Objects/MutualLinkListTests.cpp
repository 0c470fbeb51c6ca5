#include "ObjectTestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "Runtime/Core/Objects/MessageHandler.h"
#include "Runtime/Core/Objects/MessageIdentifiers.h"
#include "Runtime/Core/Objects/MutualLinkList.h"

namespace
{
// Every link of the list agrees with its far side.
void ExpectConsistent(const MutualLinkList& list)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
    {
        const MutualLinkEntry& entry = list.GetEntry(i);
        if (entry.IsNodePeer())
        {
            EXPECT_EQ(entry.GetPeerNode()->GetList(), &list) << "entry " << i;
            EXPECT_EQ(entry.GetPeerNode()->GetIndex(), i) << "entry " << i;
        }
        else
        {
            const MutualLinkList& peer = *entry.GetPeerList();
            ASSERT_LT(entry.peerIndex, peer.GetSize()) << "entry " << i;
            EXPECT_EQ(peer.GetEntry(entry.peerIndex).peer, &list) << "entry " << i;
            EXPECT_EQ(peer.GetEntry(entry.peerIndex).peerIndex, i) << "entry " << i;
        }
    }
}

bool HoldsPeer(const MutualLinkList& list, const void* peer)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
        if (list.GetEntry(i).peer == peer)
            return true;
    return false;
}

// Stand-ins for the users of a motion: animators hold a node, controllers a list.
std::vector<int32_t> g_Received;
std::function<void(Object*)> g_MutualLinkListOnReceive;

void RecordMotionChange(Object* receiver, int32_t, MessageData& data)
{
    EXPECT_EQ(data.type, kNoArgument);
    g_Received.push_back(receiver->GetInstanceID());
    if (g_MutualLinkListOnReceive)
        g_MutualLinkListOnReceive(receiver);
}

struct MutualLinkListTests : ObjectFixture
{
    void SetUp() override
    {
        ObjectFixture::SetUp();
        g_Received.clear();
        g_MutualLinkListOnReceive = nullptr;
        CreateMessageHandler();
        RegisterMessageCallback(ClassID_Animator, kOnDidModifyMotion, &RecordMotionChange, kNoArgument);
        RegisterMessageCallback(ClassID_AnimatorController, kOnDidModifyMotion, &RecordMotionChange,
                                kNoArgument);
        BuildMessageTables();
    }
    void TearDown() override
    {
        g_MutualLinkListOnReceive = nullptr;
        CreateMessageHandler();
        BuildMessageTables();
        ObjectFixture::TearDown();
    }

    MutualLinkNode& MakeAnimator()
    {
        nodes.push_back(std::make_unique<MutualLinkNode>(Make(ClassID_Animator)));
        return *nodes.back();
    }
    MutualLinkList& MakeController()
    {
        lists.push_back(std::make_unique<MutualLinkList>(Make(ClassID_AnimatorController)));
        return *lists.back();
    }

    // Declared before the users so that it outlives them: they unlink from it as they go.
    MutualLinkList motion{nullptr};
    std::vector<std::unique_ptr<MutualLinkList>> lists;
    std::vector<std::unique_ptr<MutualLinkNode>> nodes;
};
} // namespace

TEST_F(MutualLinkListTests, ClearingAListRemovesItsLinksOnTheFarSide)
{
    MutualLinkList& a = MakeController();
    MutualLinkList& b = MakeController();
    MutualLinkList& c = MakeController();
    MutualLinkList& d = MakeController();
    ASSERT_TRUE(MutualLinkList::Link(b, c));
    ASSERT_TRUE(MutualLinkList::Link(b, a));
    ASSERT_TRUE(MutualLinkList::Link(b, d));
    ASSERT_TRUE(MutualLinkList::Link(a, c));
    ExpectConsistent(b);
    ASSERT_EQ(b.GetEntry(1).peer, &a);

    a.Clear();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_FALSE(HoldsPeer(b, &a));
    EXPECT_FALSE(HoldsPeer(c, &a));
    // B's last entry (D) moved into A's slot and D's entry points at the new position.
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetEntry(1).peer, &d);
    EXPECT_EQ(d.GetEntry(0).peerIndex, 1);
    for (MutualLinkList* list : {&b, &c, &d})
        ExpectConsistent(*list);
}

TEST_F(MutualLinkListTests, TwoLinksBetweenTheSameListsClearCleanly)
{
    MutualLinkList& a = MakeController();
    MutualLinkList& b = MakeController();
    MutualLinkNode& node = MakeAnimator();
    b.Attach(node);
    ASSERT_TRUE(MutualLinkList::Link(a, b));
    ASSERT_TRUE(MutualLinkList::Link(a, b));
    a.Clear();
    ASSERT_EQ(b.GetSize(), 1);
    EXPECT_EQ(node.GetIndex(), 0);
    ExpectConsistent(b);
}

TEST_F(MutualLinkListTests, AttachingANodeElsewhereMovesIt)
{
    MutualLinkList& first = MakeController();
    MutualLinkList& second = MakeController();
    MutualLinkNode& moving = MakeAnimator();
    MutualLinkNode& staying = MakeAnimator();
    MutualLinkNode& other = MakeAnimator();
    second.Attach(other);

    MutualLinkEntry* entry = first.Attach(moving);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->peer, &moving);
    EXPECT_EQ(entry->peerIndex, -1);
    first.Attach(staying);

    second.Attach(moving);
    EXPECT_EQ(first.GetSize(), 1);
    EXPECT_EQ(staying.GetIndex(), 0); // moved into the freed slot
    EXPECT_EQ(second.GetSize(), 2);
    EXPECT_EQ(moving.GetList(), &second);
    EXPECT_EQ(moving.GetIndex(), 1);
    ExpectConsistent(first);
    ExpectConsistent(second);

    moving.Unlink();
    EXPECT_EQ(moving.GetList(), nullptr);
    EXPECT_EQ(moving.GetIndex(), -1);
    EXPECT_EQ(second.GetSize(), 1);
    moving.Unlink(); // not linked: nothing
    EXPECT_EQ(second.GetSize(), 1);

    // Clearing a list leaves its nodes unlinked.
    second.Clear();
    EXPECT_FALSE(other.IsLinked());
    EXPECT_EQ(other.GetIndex(), -1);
}

TEST_F(MutualLinkListTests, RemovingTheLastPositionOnlyShrinks)
{
    MutualLinkNode& firstNode = MakeAnimator();
    MutualLinkNode& lastNode = MakeAnimator();
    motion.Attach(firstNode);
    motion.Attach(lastNode);
    lastNode.Unlink(); // removes position 1
    EXPECT_EQ(motion.GetSize(), 1);
    EXPECT_EQ(motion.GetEntry(0).peer, &firstNode);
    EXPECT_EQ(firstNode.GetIndex(), 0);
}

TEST_F(MutualLinkListTests, EntriesGrowByDoublingFromOne)
{
    std::vector<int32_t> capacities;
    for (int i = 0; i < 5; ++i)
    {
        motion.Attach(MakeAnimator());
        capacities.push_back(motion.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));

    // A user rebuilding its links clears, reserves and links again.
    MutualLinkList& controller = MakeController();
    controller.Clear();
    ASSERT_TRUE(controller.Reserve(3));
    EXPECT_EQ(controller.GetCapacity(), 3);
}

TEST_F(MutualLinkListTests, BadRequestsAreRefusedWithAnError)
{
    LogCapture log;
    MutualLinkList& list = MakeController();
    MutualLinkNode& node = MakeAnimator();
    list.Attach(node);

    EXPECT_FALSE(MutualLinkList::Link(list, list));
    list.RemoveAt(1);
    list.RemoveAt(-1);
    EXPECT_FALSE(list.Reserve(-5));
    EXPECT_EQ(list.GetSize(), 1);
    ExpectConsistent(list);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "MutualLinkList::Link: a list cannot link to itself",
                                  "MutualLinkList::RemoveAt: position 1 is outside the list (size 1)",
                                  "MutualLinkList::RemoveAt: position -1 is outside the list (size 1)",
                                  "MutualLinkList::Reserve: invalid count -5",
                              }));
}

TEST_F(MutualLinkListTests, EitherSideGoingAwayLeavesTheOtherConsistent)
{
    MutualLinkList& survivor = MakeController();
    MutualLinkNode& kept = MakeAnimator();
    survivor.Attach(kept);
    {
        MutualLinkNode transient(nullptr);
        MutualLinkList transientList(nullptr);
        survivor.Attach(transient);
        MutualLinkList::Link(survivor, transientList);
        transientList.Attach(kept); // moves kept out of survivor
    }
    EXPECT_EQ(survivor.GetSize(), 0);
    EXPECT_FALSE(kept.IsLinked());
}

// A receiver that unlinks itself while the message goes round: every other peer still gets it
// once, wherever the unlinking receiver sits.
TEST_F(MutualLinkListTests, EveryPeerReceivesTheMessageOnceWhileReceiversUnlinkThemselves)
{
    for (int unlinking = 0; unlinking < 4; ++unlinking)
    {
        SCOPED_TRACE(unlinking);
        g_Received.clear();
        motion.Clear();
        // Positions 0, 2 and 3 are animators (nodes), position 1 a controller (list peer).
        std::vector<Object*> owners;
        std::map<int32_t, std::function<void()>> unlinkers;
        for (int i = 0; i < 4; ++i)
        {
            if (i == 1)
            {
                MutualLinkList& controller = MakeController();
                ASSERT_TRUE(MutualLinkList::Link(motion, controller));
                owners.push_back(controller.GetOwner());
                unlinkers[controller.GetOwner()->GetInstanceID()] = [&controller] { controller.Clear(); };
            }
            else
            {
                MutualLinkNode& animator = MakeAnimator();
                motion.Attach(animator);
                owners.push_back(animator.GetOwner());
                unlinkers[animator.GetOwner()->GetInstanceID()] = [&animator] { animator.Unlink(); };
            }
        }
        const int32_t unlinkingID = owners[size_t(unlinking)]->GetInstanceID();
        g_MutualLinkListOnReceive = [&](Object* receiver)
        {
            if (receiver->GetInstanceID() == unlinkingID)
                unlinkers[unlinkingID]();
        };

        motion.SendMessage(kOnDidModifyMotion);
        g_MutualLinkListOnReceive = nullptr;

        // Last entry first; each owner once.
        std::vector<int32_t> expected;
        for (int i = 3; i >= 0; --i)
            expected.push_back(owners[size_t(i)]->GetInstanceID());
        std::vector<int32_t> received = g_Received;
        std::sort(received.begin(), received.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(received, expected);
        EXPECT_EQ(g_Received.front(), owners[3]->GetInstanceID());
        EXPECT_EQ(motion.GetSize(), 3);
        ExpectConsistent(motion);
    }
}

TEST_F(MutualLinkListTests, MessageReachesOnlyClassesThatHandleIt)
{
    MutualLinkNode animator(Make(ClassID_Animator));
    MutualLinkNode unrelated(Make(ClassID_Light));
    MutualLinkNode ownerless(nullptr);
    motion.Attach(animator);
    motion.Attach(unrelated);
    motion.Attach(ownerless);
    motion.SendMessage(kOnDidModifyMotion);
    EXPECT_EQ(g_Received, (std::vector<int32_t>{animator.GetOwner()->GetInstanceID()}));
    motion.Clear();
}
