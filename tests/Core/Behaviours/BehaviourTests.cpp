/*
 * Checks how BehaviourManager calls its behaviours in a pass: in which order, and what happens
 * when they are enabled, disabled, re-added or destroyed while it runs. A ListedBehaviour joins
 * and leaves the shared manager through its hooks and appends its label to g_Calls on update, so a
 * whole pass can be compared as a list of labels. An action set on a behaviour changes the lists
 * from inside the walk. The last tests cover the end of a separate manager and the transfer of the
 * enabled flag.
 */
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "Core/Objects/GameObjectTestSupport.h"
#include "Runtime/Core/Behaviours/BehaviourManager.h"

namespace
{
std::vector<std::string> g_Calls;

// A behaviour that joins the per-frame manager at its execution order and records its
// updates; an optional action runs inside its update.
class ListedBehaviour : public Behaviour
{
  public:
    explicit ListedBehaviour(MemoryLabel label) : Behaviour(label), node(this) {}
    int32_t GetClassID() const override { return ClassID_MonoBehaviour; }
    void JoinUpdateLists() override
    {
        ++joins;
        GetBehaviourManager().AddBehaviour(node, order);
    }
    void LeaveUpdateLists() override
    {
        ++leaves;
        GetBehaviourManager().RemoveBehaviour(node);
    }
    void Update() override
    {
        // The label is recorded before the action runs, so a behaviour that disables itself or
        // starts a nested pass still shows up first.
        g_Calls.push_back(label);
        if (action)
            action();
    }

    BehaviourListNode node;
    // Read only in JoinUpdateLists, so a change takes effect at the next join.
    int32_t order = 0;
    std::string label;
    std::function<void()> action;
    int joins = 0;
    int leaves = 0;
};

struct BehaviourTests : GameObjectFixture
{
    void SetUp() override
    {
        GameObjectFixture::SetUp();
        g_Calls.clear();
        host = NewGameObject("host");
    }

    // Attaching to an active game object calls JoinUpdateLists at once, so the label and order
    // have to be set before AddComponentInternal. With no game object given, the behaviour goes on
    // host.
    ListedBehaviour* Add(const char* label, int32_t order = 0, GameObject* on = nullptr)
    {
        void* memory =
            MemoryAllocateNoOptions(sizeof(ListedBehaviour), kMemBaseObject, 16, __FILE__, __LINE__);
        ListedBehaviour* behaviour = new (memory) ListedBehaviour(kMemBaseObject);
        Object::AllocateAndAssignInstanceID(behaviour);
        behaviour->label = label;
        behaviour->order = order;
        (on ? on : host)->AddComponentInternal(behaviour);
        return behaviour;
    }

    // Drops earlier calls, runs one pass of the shared manager and returns a copy of what it
    // recorded.
    std::vector<std::string> Pass()
    {
        g_Calls.clear();
        GetBehaviourManager().Update();
        return g_Calls;
    }

    GameObject* host = nullptr;
};

typedef std::vector<std::string> Calls;

// Order -1 runs before 0 and 5, while "a" and "b" share order 0 and keep the sequence in which
// they were added. The second pass shows that walking the list does not reorder it.
TEST_F(BehaviourTests, PassesGoByAscendingOrderThenByAdditionAndKeepThatOrder)
{
    Add("a", 0);
    Add("late", 5);
    Add("early", -1);
    Add("b", 0);
    EXPECT_EQ(Pass(), (Calls{"early", "a", "b", "late"}));
    EXPECT_EQ(Pass(), (Calls{"early", "a", "b", "late"}));
}

TEST_F(BehaviourTests, DisablingDuringThePassStopsCallsToItselfAndToLaterOnes)
{
    ListedBehaviour* first = Add("first");
    ListedBehaviour* second = Add("second");
    ListedBehaviour* third = Add("third");
    // The third behaviour is disabled before the walk gets to it and is never called. The second
    // disables itself inside its own call, so it still counts in this pass and is missing from the
    // next.
    first->action = [&] { third->SetEnabled(false); };
    second->action = [&] { second->SetEnabled(false); };
    EXPECT_EQ(Pass(), (Calls{"first", "second"}));
    first->action = nullptr;
    EXPECT_EQ(Pass(), (Calls{"first"}));
}

TEST_F(BehaviourTests, EnabledDuringThePassWaitsForTheNextPassEvenAtALaterOrder)
{
    ListedBehaviour* trigger = Add("trigger", 0);
    ListedBehaviour* waiting = Add("waiting", 3);
    ListedBehaviour* fresh = Add("fresh", 9); // an order the manager has not seen yet
    waiting->SetEnabled(false);
    fresh->SetEnabled(false);
    // Both behaviours have orders above the trigger's 0, so the running walk would still meet them
    // if enabling linked them straight into the list being walked.
    trigger->action = [&]
    {
        waiting->SetEnabled(true);
        fresh->SetEnabled(true);
    };
    EXPECT_EQ(Pass(), (Calls{"trigger"}));
    trigger->action = nullptr;
    EXPECT_EQ(Pass(), (Calls{"trigger", "waiting", "fresh"}));
}

TEST_F(BehaviourTests, ReaddingItselfInItsHookIsNotCalledAgainInThatPass)
{
    ListedBehaviour* self = Add("self");
    Add("other");
    self->action = [&]
    {
        // Adding the node again puts it behind the others of order 0. It is then ahead of the
        // walk, yet must not be called twice; the next pass shows its new place after "other".
        GetBehaviourManager().RemoveBehaviour(self->node);
        GetBehaviourManager().AddBehaviour(self->node, 0);
    };
    EXPECT_EQ(Pass(), (Calls{"self", "other"}));
    self->action = nullptr;
    EXPECT_EQ(Pass(), (Calls{"other", "self"}));
}

TEST_F(BehaviourTests, DestroyingALaterBehaviourDuringThePassSkipsIt)
{
    ListedBehaviour* killer = Add("killer");
    ListedBehaviour* victim = Add("victim");
    Add("after");
    // The victim is the very next step, so the walk has to go on to "after" without using the
    // deleted behaviour.
    killer->action = [&] { Object::Delete(victim); };
    EXPECT_EQ(Pass(), (Calls{"killer", "after"}));
}

// A pass remembers its steps for the next pass's hints: a list that grows past them, a pass
// run again from inside a call (which rewrites them under the outer walk, and which calls only
// the behaviours the outer pass has already called) and behaviours destroyed between passes
// (whose remembered addresses are freed) leave the calls as they are.
TEST_F(BehaviourTests, RememberedStepsSurviveAGrowingListANestedPassAndDestroyedBehaviours)
{
    std::vector<ListedBehaviour*> listed;
    Calls all;
    for (int i = 0; i < 40; ++i)
    {
        const std::string label = "b" + std::to_string(i);
        all.push_back(label);
        listed.push_back(Add(label.c_str()));
        // This pass remembers three steps; the list then grows to 40 before the next one.
        if (i == 2)
            EXPECT_EQ(Pass(), (Calls{"b0", "b1", "b2"}));
    }
    // Ends the recursion: the nested pass calls b1 again, and its action must then return at once.
    bool nested = false;
    listed[1]->action = [&]
    {
        if (nested)
            return;
        nested = true;
        // Calls the manager directly, because Pass() would clear what the outer pass has recorded.
        GetBehaviourManager().Update();
    };
    // b0 and b1 from the outer pass, the same two from the nested one, then b2 to b39: 2 + 2 + 38
    // = 42 calls.
    Calls expected(all.begin(), all.begin() + 2);
    expected.insert(expected.end(), all.begin(), all.begin() + 2);
    expected.insert(expected.end(), all.begin() + 2, all.end());
    EXPECT_EQ(Pass(), expected);

    listed[1]->action = nullptr;
    Calls kept;
    for (size_t i = 0; i < listed.size(); ++i)
        if (i % 2)
            Object::Delete(listed[i]);
        else
            kept.push_back(all[i]);
    // The odd half is gone, leaving b0, b2 and so on to b38. The first pass starts from steps that
    // include deleted behaviours, the second from those the first has rewritten.
    EXPECT_EQ(Pass(), kept);
    EXPECT_EQ(Pass(), kept);
}

TEST_F(BehaviourTests, SettingTheCurrentValueCallsNoHook)
{
    ListedBehaviour* behaviour = Add("b");
    // Attaching to the active host has already joined it once.
    EXPECT_EQ(behaviour->joins, 1);
    behaviour->SetEnabled(true);
    EXPECT_EQ(behaviour->joins, 1);
    EXPECT_EQ(behaviour->leaves, 0);
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(false);
    EXPECT_EQ(behaviour->leaves, 1);
    EXPECT_FALSE(behaviour->IsInUpdateLists());
}

TEST_F(BehaviourTests, OnAnInactiveGameObjectEnablingReachesNoManagerUntilActivation)
{
    GameObject* inactive = NewGameObject("inactive", nullptr, {}, false);
    ListedBehaviour* behaviour = Add("b", 0, inactive);
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    // The flag changed twice, but neither hook ran while the game object was inactive.
    EXPECT_EQ(behaviour->joins + behaviour->leaves, 0);
    EXPECT_EQ(Pass(), Calls{});

    inactive->Activate();
    EXPECT_TRUE(behaviour->IsInUpdateLists());
    EXPECT_EQ(Pass(), Calls{"b"});
    inactive->Deactivate(Vantu::kNormalDeactivate);
    EXPECT_FALSE(behaviour->IsInUpdateLists());
    EXPECT_EQ(behaviour->leaves, 1);
    EXPECT_EQ(Pass(), Calls{});
}

TEST_F(BehaviourTests, DestroyingAManagerUnlinksItsNodesWithoutTellingTheBehaviours)
{
    ListedBehaviour* active = Add("active");
    ListedBehaviour* pending = Add("pending");
    {
        BehaviourManager manager;
        // Add() has already put both nodes in the shared manager. Adding them to this one moves
        // them, so after it is destroyed they are in no list at all.
        manager.AddBehaviour(active->node, 0);
        manager.Update(); // now on the active list
        // No update follows, so this node is still waiting to become active when the manager is
        // destroyed.
        manager.AddBehaviour(pending->node, 2);
    }
    EXPECT_FALSE(active->node.IsInList());
    EXPECT_FALSE(pending->node.IsInList());
    // The behaviour's own state is separate from the node's link: no hook ran, so it still counts
    // itself as listed.
    EXPECT_TRUE(active->IsInUpdateLists());
    EXPECT_EQ(active->leaves, 0);
    GetBehaviourManager().RemoveBehaviour(pending->node); // in no list: nothing
}

// Removal is an operation of a manager, like addition, not a free function on the node.
static_assert(std::is_same_v<decltype(&BaseBehaviourManager::RemoveBehaviour),
                             void (BaseBehaviourManager::*)(BehaviourListNode&)>);

TEST_F(BehaviourTests, EnabledFlagIsOneByteFollowedByAlignmentAndNotVisitedByTheRemap)
{
    ListedBehaviour* behaviour = Add("b");
    behaviour->SetEnabled(false);
    RecordingTransfer write(RecordingTransfer::kWrite, 0);
    behaviour->Transfer(write);
    ASSERT_GE(write.fields.size(), 3u);
    // The alignment is recorded as a field of its own at the end, which makes the flag the second
    // from last.
    const RecordingTransfer::Field& enabled = write.fields[write.fields.size() - 2];
    EXPECT_EQ(enabled.name, "m_Enabled");
    EXPECT_EQ(enabled.type, "UInt8");
    EXPECT_EQ(enabled.metaFlags, 0x101u);
    EXPECT_EQ(write.fields.back().name, "(align)");
    // The flag is written as 0 because the behaviour was disabled above.
    EXPECT_EQ(write.ints.back(), 0);

    struct Identity : GenerateIDFunctor
    {
        // Returns each ID unchanged, so the remap shows which fields it visits without altering
        // any reference.
        int32_t MapInstanceID(int32_t instanceID, uint32_t) override { return instanceID; }
    } identity;
    RecordingTransfer remap(RecordingTransfer::kRemap, 0);
    remap.SetRemap(&identity, false);
    behaviour->Transfer(remap);
    for (const RecordingTransfer::Field& field : remap.fields)
        EXPECT_NE(field.name, "m_Enabled");
}
} // namespace
