// The controller constant: binary round trips of an empty and a full constant with the fresh
// records' defaults, relocation by raw copy, each record read back from exactly its bytes,
// counts the stream cannot hold and paired counts that differ, the type tree's stored names,
// and the check that refuses broken constants: out of range indices, numbers that are not
// finite, and blend trees that weigh too many leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Gaitrix/BlendTree.h"
#include "Runtime/Gaitrix/ControllerConstant.h"
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"
#include "Runtime/Player/Serialize/TypeTreeTransfer.h"

using namespace gaitrix;

namespace
{
// Serializes the constant into a new byte buffer. The allocator travels along as user data because
// writing may need records that the constant lacks: a layer without a skeleton mask is stored with
// a default one.
dynamic_array<uint8_t> Write(ControllerConstant& constant, memory::Allocator& allocator)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer;
    transfer.SetUserData(&allocator);
    // Begin and End must enclose the transfer, and End has to come before the bytes are handed
    // out.
    transfer.GetWriter().Begin(sink);
    constant.Transfer(transfer);
    transfer.GetWriter().End();
    return bytes;
}

// The constant read from the bytes, null when the read failed.
ControllerConstant* Read(dynamic_array<uint8_t>& bytes, memory::Allocator& allocator,
                         uint32_t* consumed = nullptr)
{
    // The reader is limited to exactly the given bytes, which is what lets truncated or oversized
    // counts be noticed as out of bounds.
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer;
    transfer.SetUserData(&allocator);
    transfer.GetReader().Begin(source, 0, source.GetLength());
    // The constant and what the read creates for it live in the caller's allocator, which must
    // therefore outlive the returned pointer.
    ControllerConstant* constant = allocator.Construct<ControllerConstant>();
    constant->Transfer(transfer);
    // The failure flag is taken before End closes the reader. End then returns the position
    // reached, which callers compare with the size of the stream to see that nothing was left
    // over.
    const bool failed = transfer.GetReader().IsOutOfBounds();
    const uint32_t end = transfer.GetReader().End();
    if (consumed)
        *consumed = end;
    // After a failure the partly filled constant stays behind in the allocator, and the caller
    // just gets null. The consumed count is set in both cases.
    return failed ? nullptr : constant;
}

// A plain vector copy, so that two streams can be compared with EXPECT_EQ.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Copies the values into an array from the allocator and sets the count next to it. The element
// type is named at the calls because a braced list does not let the compiler deduce it.
template <class T>
void SetArray(memory::Allocator& a, uint32_t& count, OffsetPtr<T>& array, std::vector<T> values)
{
    count = uint32_t(values.size());
    array.Reset(a.AllocateArray<T>(values.size(), 16));
    // Elements are assigned one by one and not copied as raw bytes: some of these types hold
    // offset pointers, whose stored offset depends on where the pointer itself lies.
    for (size_t i = 0; i < values.size(); ++i)
        array.Get()[i] = values[i];
}

// Fills an array of offset pointers to records that exist already. Each slot is reset in its final
// place, as its offset counts from there. For a constant that is to survive a raw copy, the
// records must come from the same block as the array.
template <class T>
void SetPointers(memory::Allocator& a, uint32_t& count, OffsetPtr<OffsetPtr<T>>& array,
                 std::vector<T*> records)
{
    count = uint32_t(records.size());
    array.Reset(a.AllocateArray<OffsetPtr<T>>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        array.Get()[i].Reset(records[i]);
}

// The fields follow from the mode, so a record read back in the wrong place shows itself: mode 3
// has event 103 and threshold 1.5. Just the exit time mode gets an exit time.
ConditionConstant* Condition(memory::Allocator& a, uint32_t mode)
{
    ConditionConstant* condition = a.Construct<ConditionConstant>();
    condition->m_ConditionMode = mode;
    condition->m_EventID = 100 + mode;
    condition->m_EventThreshold = 0.5f * float(mode);
    condition->m_ExitTime = mode == kConditionExitTime ? 0.75f : 0;
    return condition;
}

// Builds a transition with one condition per mode, in the given order. The destination is an index
// into the states of the machine that will own it.
TransitionConstant* Transition(memory::Allocator& a, uint32_t destination, std::vector<uint32_t> modes)
{
    TransitionConstant* transition = a.Construct<TransitionConstant>();
    std::vector<ConditionConstant*> conditions;
    for (uint32_t mode : modes)
        conditions.push_back(Condition(a, mode));
    SetPointers(a, transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, conditions);
    transition->m_DestinationState = destination;
    transition->m_ID = 7;
    transition->m_TransitionDuration = 0.25f;
    transition->m_TransitionOffset = 0.1f;
    // Both flags are the opposite of what a fresh transition holds (atomic, not to itself), so a
    // flag lost on the way would be seen.
    transition->m_Atomic = false;
    transition->m_CanTransitionToSelf = true;
    return transition;
}

// A leaf that plays one clip, its index one less than the ID: clip 12 has index 11. The ID must be
// at least 1, since 0 would wrap to 0xFFFFFFFF, the value that a fresh node holds for no clip.
BlendTreeNodeConstant* Leaf(memory::Allocator& a, uint32_t clip)
{
    BlendTreeNodeConstant* node = a.Construct<BlendTreeNodeConstant>();
    node->m_ClipID = clip;
    node->m_ClipIndex = clip - 1;
    node->m_Duration = 1.5f;
    return node;
}

// A 1D tree: root over two leaves at thresholds 0 and 1.
BlendTreeConstant* Tree1D(memory::Allocator& a)
{
    // The root takes place 0 of the node array and its children places 1 and 2; the child indices
    // are positions in that same array. MakeFull has a parameter with ID 55 to drive it.
    BlendTreeNodeConstant* root = a.Construct<BlendTreeNodeConstant>();
    root->m_BlendEventID = 55;
    SetArray<uint32_t>(a, root->m_ChildCount, root->m_ChildIndices, {1, 2});
    Blend1dDataConstant* data = a.Construct<Blend1dDataConstant>();
    // One threshold per child, in rising order. The check refuses a different count, and also a
    // second threshold of -1 after the 0.
    SetArray<float>(a, data->m_ChildCount, data->m_ChildThresholdArray, {0, 1});
    root->m_Blend1dData.Reset(data);
    BlendTreeConstant* tree = a.Construct<BlendTreeConstant>();
    SetPointers(a, tree->m_NodeCount, tree->m_NodeArray, {root, Leaf(a, 11), Leaf(a, 12)});
    return tree;
}

// A freeform directional 2D tree: root over two leaves with every 2D array filled.
BlendTreeConstant* Tree2D(memory::Allocator& a)
{
    BlendTreeNodeConstant* root = a.Construct<BlendTreeNodeConstant>();
    // The blend type has to be set here, as a fresh node is a simple 1D blend. It decides that the
    // 2D data attached below is the part in use.
    root->m_BlendType = kFreeformDirectional2D;
    root->m_BlendEventID = 55;
    // No parameter of MakeFull has the ID 56, and the check accepts the tree all the same: it does
    // not tie blend IDs to the parameters.
    root->m_BlendEventYID = 56;
    root->m_Mirror = true;
    SetArray<uint32_t>(a, root->m_ChildCount, root->m_ChildIndices, {1, 2});
    Blend2dDataConstant* data = a.Construct<Blend2dDataConstant>();
    // One position per child, each at distance 1 from the origin, which gives the two magnitudes
    // below.
    SetArray<BlendVector2>(a, data->m_ChildCount, data->m_ChildPositionArray, {{1, 0}, {0, 1}});
    SetArray<float>(a, data->m_ChildMagnitudeCount, data->m_ChildMagnitudeArray, {1, 1});
    // The pair arrays hold one entry for each ordered pair of children, 2 · 2 = 4. Entries 0 and 3
    // pair a child with itself and are zero. The other vectors are distinct numbers that the read
    // back can recognise.
    SetArray<BlendVector2>(a, data->m_ChildPairCount, data->m_ChildPairVectorArray,
                           {{0, 0}, {1, 2}, {3, 4}, {0, 0}});
    SetArray<float>(a, data->m_ChildPairAvgMagInvCount, data->m_ChildPairAvgMagInvArray, {0, 0.5f, 0.5f, 0});
    MotionNeighborList first, second;
    // Each child has the other as its neighbour. An entry is a child index, so it must stay below
    // 2 here.
    SetArray<uint32_t>(a, first.m_Count, first.m_NeighborArray, {1});
    SetArray<uint32_t>(a, second.m_Count, second.m_NeighborArray, {0});
    // The two lists are locals, but their number arrays lie in the allocator. Assigning the lists
    // into their new array carries the offset pointers over to the same numbers.
    SetArray<MotionNeighborList>(a, data->m_ChildNeighborListCount, data->m_ChildNeighborListArray,
                                 {first, second});
    root->m_Blend2dData.Reset(data);
    BlendTreeConstant* tree = a.Construct<BlendTreeConstant>();
    SetPointers(a, tree->m_NodeCount, tree->m_NodeArray, {root, Leaf(a, 13), Leaf(a, 14)});
    return tree;
}

// A state of two motion sets: the first plays blend tree 0, the second nothing.
StateConstant* State(memory::Allocator& a, uint32_t nameID, std::vector<TransitionConstant*> transitions,
                     std::vector<BlendTreeConstant*> trees)
{
    // Three states are told apart by their name ID, with the path ID one above it. Each has
    // exactly two motion sets, so the machine that holds it must have a motion set count of 2.
    StateConstant* state = a.Construct<StateConstant>();
    SetPointers(a, state->m_TransitionConstantCount, state->m_TransitionConstantArray, transitions);
    uint32_t indexCount = 0;
    // The index array has no count of its own and shares m_MotionSetCount with the leaf infos set
    // below, so the count here is dropped and both arrays must have the same length. An index of
    // -1 means that the motion set plays nothing.
    SetArray<int32_t>(a, indexCount, state->m_BlendTreeConstantIndexArray, {trees.empty() ? -1 : 0, -1});
    LeafInfoConstant leaves;
    SetArray<uint32_t>(a, leaves.m_Count, leaves.m_IDArray, {11, 12});
    // An offset that is not zero, so that the read back can tell it from an unset field.
    leaves.m_IndexOffset = 3;
    SetArray<LeafInfoConstant>(a, state->m_MotionSetCount, state->m_LeafInfoArray,
                               {leaves, LeafInfoConstant()});
    SetPointers(a, state->m_BlendTreeCount, state->m_BlendTreeConstantArray, trees);
    state->m_NameID = nameID;
    state->m_PathID = nameID + 1;
    state->m_TagID = 9;
    // Speed, foot IK, loop and mirror all differ from a fresh state, so none of them can pass the
    // round trip by keeping its default.
    state->m_Speed = -1;
    state->m_CycleOffset = 0.5f;
    state->m_IKOnFeet = false;
    state->m_Loop = true;
    state->m_Mirror = true;
    return state;
}

// Two layers (the second additive and synchronized on the first's machine), two state machines
// with state and any-state transitions, every condition mode, 1D and 2D blend trees, two
// parameters with their defaults.
ControllerConstant* MakeFull(memory::Allocator& a)
{
    // This must stay the first allocation: the raw copy test expects the constant at the very
    // start of its buffer.
    ControllerConstant* constant = a.Construct<ControllerConstant>();
    LayerConstant* base = a.Construct<LayerConstant>();
    base->m_DefaultWeight = 1;
    base->m_BodyMask.word0 = 0xFFFFFFFF;
    base->m_BodyMask.word1 = 0x7;
    SkeletonMask* mask = a.Construct<SkeletonMask>();
    SetArray<SkeletonMaskElement>(a, mask->m_Count, mask->m_Data, {{21, 1}, {22, 0}});
    base->m_SkeletonMask.Reset(mask);
    // The skeleton mask is left out on purpose of the read back: the stream carries an empty
    // default mask for this layer. Motion set 1 is the highest that a machine with two sets
    // allows.
    LayerConstant* synced = a.Construct<LayerConstant>();
    synced->m_StateMachineMotionSetIndex = 1;
    synced->m_LayerBlendingMode = kLayerBlendingAdditive;
    synced->m_Binding = 4;
    synced->m_IKPass = false;
    synced->m_SyncedLayerAffectsTiming = true;
    SetPointers(a, constant->m_LayerCount, constant->m_LayerArray, {base, synced});

    StateMachineConstant* first = a.Construct<StateMachineConstant>();
    // The first state leads to state 1 under seven conditions, one of each mode, and plays the 1D
    // tree. The second has no transitions and plays the 2D tree.
    SetPointers(a, first->m_StateConstantCount, first->m_StateConstantArray,
                {State(a, 1000, {Transition(a, 1, {1, 2, 3, 4, 5, 6, 7})}, {Tree1D(a)}),
                 State(a, 2000, {}, {Tree2D(a)})});
    // The any-state transition belongs to the machine and not to a state, and its destination is
    // an index into the same state array.
    SetPointers(a, first->m_AnyStateTransitionConstantCount, first->m_AnyStateTransitionConstantArray,
                {Transition(a, 0, {kConditionIf})});
    first->m_DefaultState = 1;
    first->m_MotionSetCount = 2;
    StateMachineConstant* second = a.Construct<StateMachineConstant>();
    // A state without trees: both entries of its index array are -1, which is valid although the
    // machine has two motion sets.
    SetPointers(a, second->m_StateConstantCount, second->m_StateConstantArray, {State(a, 3000, {}, {})});
    second->m_MotionSetCount = 2;
    SetPointers(a, constant->m_StateMachineCount, constant->m_StateMachineArray, {first, second});

    // One float and one bool. Each type has its own storage, so both values have index 0 within
    // their storage, and the check refuses index 1 for the bool.
    const uint32_t types[] = {kFloatType, kBoolType};
    ValueArrayConstant* values = CreateValueArrayConstantFromTypes(types, 2, a);
    // ID 55 is the blend parameter of both trees, and 101 is the event of the mode 1 conditions
    // (100 + 1).
    values->m_ValueArray.Get()[0].m_ID = 55;
    values->m_ValueArray.Get()[1].m_ID = 101;
    constant->m_Values.Reset(values);
    // The default values are laid out from the descriptions, so these must be complete first. The
    // check refuses defaults whose counts do not match them.
    ValueArray* defaults = CreateValueArray(*values, a);
    defaults->m_FloatValues.Get()[0] = 0.25f;
    defaults->m_BoolValues.Get()[0] = true;
    constant->m_DefaultValues.Reset(defaults);
    return constant;
}

// A constant with one fresh record of every kind, as a content tool writes it before it fills
// anything: the defaults must come back.
ControllerConstant* MakeFresh(memory::Allocator& a)
{
    // Records are built from the inside out or linked as they come; the order does not matter,
    // since each one is complete in the allocator before its owner points at it. No field is given
    // a value apart from these links.
    ControllerConstant* constant = a.Construct<ControllerConstant>();
    SetPointers(a, constant->m_LayerCount, constant->m_LayerArray, {a.Construct<LayerConstant>()});
    StateMachineConstant* machine = a.Construct<StateMachineConstant>();
    StateConstant* state = a.Construct<StateConstant>();
    TransitionConstant* transition = a.Construct<TransitionConstant>();
    SetPointers(a, transition->m_ConditionConstantCount, transition->m_ConditionConstantArray,
                {a.Construct<ConditionConstant>()});
    SetPointers(a, state->m_TransitionConstantCount, state->m_TransitionConstantArray, {transition});
    BlendTreeConstant* tree = a.Construct<BlendTreeConstant>();
    SetPointers(a, tree->m_NodeCount, tree->m_NodeArray, {a.Construct<BlendTreeNodeConstant>()});
    SetPointers(a, state->m_BlendTreeCount, state->m_BlendTreeConstantArray, {tree});
    SetPointers(a, machine->m_StateConstantCount, machine->m_StateConstantArray, {state});
    SetPointers(a, constant->m_StateMachineCount, constant->m_StateMachineArray, {machine});
    return constant;
}

// The tree as "type name" lines, one per node, with the meta flag where it is set.
void Text(const TypeTree& node, std::string& out, int depth = 0)
{
    // One space of indent per level, then type and name. The tests look for parts of these lines,
    // such as "Vector2f data flagged", so a change of this format means changing the expected
    // strings.
    out += std::string(size_t(depth), ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str();
    if (node.m_MetaFlag & kVector2MetaFlag)
        out += " flagged";
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        Text(child, out, depth + 1);
}

// Depth first, a node before its children, and the first hit wins. Where a name occurs in several
// records this is the one that comes first in the tree. Null when there is none.
const TypeTree* Find(const TypeTree& node, const std::string& name)
{
    if (name == node.m_Name.c_str())
        return &node;
    for (const TypeTree& child : node.m_Children)
        if (const TypeTree* found = Find(child, name))
            return found;
    return nullptr;
}
} // namespace

// Each row is built, written, read into a second allocator, checked field by field, validated and
// written again. The second stream must equal the first, which also covers fields that the row's
// check does not mention.
TEST(GaitrixControllerConstant, RoundTripsThroughTheBinaryForm)
{
    struct Row
    {
        const char* name;
        std::function<ControllerConstant*(memory::Allocator&)> make;
        std::function<void(const ControllerConstant&)> check;
        // Whether ValidateControllerConstant accepts the constant that was read. A stream can be
        // read without failure and still hold a constant that the check refuses.
        bool valid;
    };
    const Row rows[] = {
        {"empty", [](memory::Allocator& a) { return a.Construct<ControllerConstant>(); },
         [](const ControllerConstant& c)
         {
             EXPECT_EQ(c.m_LayerCount, 0u);
             EXPECT_TRUE(c.m_LayerArray.IsNull());
             EXPECT_EQ(c.m_StateMachineCount, 0u);
             EXPECT_TRUE(c.m_StateMachineArray.IsNull());
             // Nothing was assigned to the constant, yet after the read both value records exist
             // and are empty. The empty arrays above differ: their pointers stay null.
             ASSERT_FALSE(c.m_Values.IsNull());
             EXPECT_EQ(c.m_Values->m_Count, 0u);
             ASSERT_FALSE(c.m_DefaultValues.IsNull());
             for (int k = 0; k < kStorageCount; ++k)
                 EXPECT_EQ(c.m_DefaultValues->Count(k), 0u);
         },
         true},
        {"full", MakeFull,
         [](const ControllerConstant& c)
         {
             // Counts use ASSERT and not EXPECT, because the lines after them index into the
             // arrays and would read past a shorter one.
             ASSERT_EQ(c.m_LayerCount, 2u);
             const LayerConstant& base = c.Layer(0);
             EXPECT_EQ(base.m_BodyMask.word0, 0xFFFFFFFFu);
             EXPECT_EQ(base.m_BodyMask.word1, 7u);
             ASSERT_EQ(base.m_SkeletonMask->m_Count, 2u);
             EXPECT_EQ(base.m_SkeletonMask->m_Data.Get()[1].m_PathHash, 22u);
             EXPECT_EQ(base.m_SkeletonMask->m_Data.Get()[0].m_Weight, 1.0f);
             EXPECT_EQ(base.m_DefaultWeight, 1.0f);
             EXPECT_TRUE(base.m_IKPass);
             const LayerConstant& synced = c.Layer(1);
             EXPECT_EQ(synced.m_StateMachineMotionSetIndex, 1u);
             EXPECT_EQ(synced.m_LayerBlendingMode, kLayerBlendingAdditive);
             EXPECT_EQ(synced.m_Binding, 4u);
             EXPECT_FALSE(synced.m_IKPass);
             EXPECT_TRUE(synced.m_SyncedLayerAffectsTiming);
             EXPECT_EQ(synced.m_SkeletonMask->m_Count, 0u); // a default mask was written

             ASSERT_EQ(c.m_StateMachineCount, 2u);
             const StateMachineConstant& machine = c.StateMachine(0);
             EXPECT_EQ(machine.m_DefaultState, 1u);
             EXPECT_EQ(machine.m_MotionSetCount, 2u);
             ASSERT_EQ(machine.m_AnyStateTransitionConstantCount, 1u);
             // Destination 0 is also what an unset field might hold; the any-state transition is
             // told from the state's own by the count and the destination 1 further down.
             EXPECT_EQ(machine.m_AnyStateTransitionConstantArray.Get()[0]->m_DestinationState, 0u);
             ASSERT_EQ(machine.m_StateConstantCount, 2u);
             const StateConstant& state = *machine.m_StateConstantArray.Get()[0];
             EXPECT_EQ(state.m_NameID, 1000u);
             EXPECT_EQ(state.m_PathID, 1001u);
             EXPECT_EQ(state.m_TagID, 9u);
             EXPECT_EQ(state.m_Speed, -1.0f);
             EXPECT_EQ(state.m_CycleOffset, 0.5f);
             EXPECT_FALSE(state.m_IKOnFeet);
             EXPECT_TRUE(state.m_Loop);
             EXPECT_TRUE(state.m_Mirror);
             ASSERT_EQ(state.m_MotionSetCount, 2u);
             // The first motion set plays tree 0 and the second plays nothing.
             EXPECT_EQ(state.m_BlendTreeConstantIndexArray.Get()[0], 0);
             EXPECT_EQ(state.m_BlendTreeConstantIndexArray.Get()[1], -1);
             EXPECT_EQ(state.m_LeafInfoArray.Get()[0].m_Count, 2u);
             EXPECT_EQ(state.m_LeafInfoArray.Get()[0].m_IDArray.Get()[1], 12u);
             EXPECT_EQ(state.m_LeafInfoArray.Get()[0].m_IndexOffset, 3u);
             EXPECT_EQ(state.m_LeafInfoArray.Get()[1].m_Count, 0u);

             ASSERT_EQ(state.m_TransitionConstantCount, 1u);
             const TransitionConstant& transition = *state.m_TransitionConstantArray.Get()[0];
             EXPECT_EQ(transition.m_DestinationState, 1u);
             EXPECT_EQ(transition.m_ID, 7u);
             EXPECT_EQ(transition.m_TransitionDuration, 0.25f);
             EXPECT_EQ(transition.m_TransitionOffset, 0.1f);
             EXPECT_FALSE(transition.m_Atomic);
             EXPECT_TRUE(transition.m_CanTransitionToSelf);
             ASSERT_EQ(transition.m_ConditionConstantCount, 7u);
             // Condition i was made with mode i + 1, so its event is 100 + (i + 1) and its
             // threshold half the mode: for i = 2 these are mode 3, event 103 and 1.5.
             for (uint32_t i = 0; i < 7; ++i)
             {
                 const ConditionConstant& condition = *transition.m_ConditionConstantArray.Get()[i];
                 EXPECT_EQ(condition.m_ConditionMode, i + 1);
                 EXPECT_EQ(condition.m_EventID, 101 + i);
                 EXPECT_EQ(condition.m_EventThreshold, 0.5f * float(i + 1));
             }
             // Index 4 is mode 5, the exit time mode, and thus the condition that was given 0.75.
             EXPECT_EQ(transition.m_ConditionConstantArray.Get()[4]->m_ExitTime, 0.75f);

             const BlendTreeConstant& tree1 = *state.m_BlendTreeConstantArray.Get()[0];
             ASSERT_EQ(tree1.m_NodeCount, 3u);
             const BlendTreeNodeConstant& root1 = *tree1.m_NodeArray.Get()[0];
             EXPECT_EQ(root1.m_BlendType, kSimple1D);
             EXPECT_EQ(root1.m_BlendEventID, 55u);
             // An inner node plays no clip, so its clip ID still has the fresh value.
             EXPECT_EQ(root1.m_ClipID, BlendTreeNodeConstant::kNone);
             ASSERT_EQ(root1.m_ChildCount, 2u);
             EXPECT_EQ(root1.m_ChildIndices.Get()[1], 2u);
             EXPECT_EQ(root1.m_Blend1dData->m_ChildThresholdArray.Get()[1], 1.0f);
             // The root was given no 2D data. The read back still has such a record, with no
             // children in it.
             EXPECT_EQ(root1.m_Blend2dData->m_ChildCount, 0u);
             const BlendTreeNodeConstant& leaf = *tree1.m_NodeArray.Get()[2];
             EXPECT_EQ(leaf.m_ClipID, 12u);
             EXPECT_EQ(leaf.m_ClipIndex, 11u);
             EXPECT_EQ(leaf.m_Duration, 1.5f);

             const StateConstant& other = *machine.m_StateConstantArray.Get()[1];
             const BlendTreeNodeConstant& root2 =
                 *other.m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[0];
             EXPECT_EQ(root2.m_BlendType, kFreeformDirectional2D);
             EXPECT_EQ(root2.m_BlendEventYID, 56u);
             EXPECT_TRUE(root2.m_Mirror);
             const Blend2dDataConstant& data = *root2.m_Blend2dData;
             ASSERT_EQ(data.m_ChildCount, 2u);
             EXPECT_EQ(data.m_ChildPositionArray.Get()[1].y, 1.0f);
             ASSERT_EQ(data.m_ChildPairCount, 4u);
             // Entry 2 was the vector (3, 4) and entry 1 of the inverse magnitudes 0.5, so the
             // arrays are seen to keep their order.
             EXPECT_EQ(data.m_ChildPairVectorArray.Get()[2].x, 3.0f);
             EXPECT_EQ(data.m_ChildPairAvgMagInvArray.Get()[1], 0.5f);
             ASSERT_EQ(data.m_ChildNeighborListCount, 2u);
             EXPECT_EQ(data.m_ChildNeighborListArray.Get()[0].m_NeighborArray.Get()[0], 1u);

             ASSERT_EQ(c.m_Values->m_Count, 2u);
             EXPECT_EQ(c.m_Values->m_ValueArray.Get()[1].m_ID, 101u);
             EXPECT_EQ(c.m_Values->m_ValueArray.Get()[1].m_Type, uint32_t(kBoolType));
             EXPECT_EQ(c.m_DefaultValues->m_FloatValues.Get()[0], 0.25f);
             EXPECT_TRUE(c.m_DefaultValues->m_BoolValues.Get()[0]);
         },
         true},
        {"fresh records", MakeFresh,
         [](const ControllerConstant& c)
         {
             // These are the values that each record starts with. They go through the stream like
             // any other, so a default changed in a record's constructor shows up here.
             const LayerConstant& layer = c.Layer(0);
             EXPECT_TRUE(layer.m_IKPass);
             EXPECT_FALSE(layer.m_SyncedLayerAffectsTiming);
             EXPECT_EQ(layer.m_LayerBlendingMode, 0);
             EXPECT_EQ(layer.m_BodyMask.word0 | layer.m_BodyMask.word1, 0u);
             const StateConstant& state = *c.StateMachine(0).m_StateConstantArray.Get()[0];
             EXPECT_EQ(state.m_Speed, 1.0f);
             EXPECT_TRUE(state.m_IKOnFeet);
             EXPECT_FALSE(state.m_Loop);
             const TransitionConstant& transition = *state.m_TransitionConstantArray.Get()[0];
             EXPECT_TRUE(transition.m_Atomic);
             EXPECT_FALSE(transition.m_CanTransitionToSelf);
             const ConditionConstant& condition = *transition.m_ConditionConstantArray.Get()[0];
             EXPECT_EQ(condition.m_ConditionMode, uint32_t(kConditionIf));
             EXPECT_EQ(condition.m_EventThreshold, 0.0f);
             const BlendTreeNodeConstant& node =
                 *state.m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[0];
             // All four IDs of a fresh node are 0xFFFFFFFF, so 0 remains usable as a real clip
             // index or ID.
             EXPECT_EQ(node.m_ClipID, 0xFFFFFFFFu);
             EXPECT_EQ(node.m_ClipIndex, 0xFFFFFFFFu);
             EXPECT_EQ(node.m_BlendEventID, 0xFFFFFFFFu);
             EXPECT_EQ(node.m_BlendEventYID, 0xFFFFFFFFu);
             EXPECT_EQ(node.m_ChildCount, 0u);
         },
         // The fresh layer plays motion set 0 of a machine that has none: the check refuses it.
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The constant read back gets an allocator of its own below, so it cannot share memory
        // with the original.
        memory::ChainedAllocator allocator(4096);
        ControllerConstant* original = row.make(allocator);
        dynamic_array<uint8_t> bytes = Write(*original, allocator);
        // The stream is made of whole four-byte units, bools included. The search in the damaged
        // stream test steps by four and relies on this.
        EXPECT_EQ(bytes.size() % 4, 0u);
        memory::ChainedAllocator readAllocator(4096);
        uint32_t consumed = 0;
        ControllerConstant* read = Read(bytes, readAllocator, &consumed);
        ASSERT_NE(read, nullptr);
        // Together with the null check this shows that the read neither ran out of bytes nor left
        // some over.
        EXPECT_EQ(consumed, bytes.size());
        row.check(*read);
        std::string broken;
        EXPECT_EQ(ValidateControllerConstant(*read, broken), row.valid) << broken;
        EXPECT_EQ(Bytes(Write(*read, readAllocator)), Bytes(bytes));
    }
}

// Offset pointers store a distance from themselves, so a constant in one block can be moved with
// memcpy. The test copies a whole block and checks that pointers at several depths lead into the
// copy and not back to the first buffer.
TEST(GaitrixControllerConstant, ARawCopyResolvesToItself)
{
    // Both buffers have the same size and the 16-byte alignment that SetArray asks for, so
    // elements are aligned in the copy exactly as in the first.
    alignas(16) static uint8_t first[16384];
    alignas(16) static uint8_t second[16384];
    memory::InPlaceAllocator allocator(first, sizeof(first));
    ControllerConstant* constant = MakeFull(allocator);
    // The cast below takes the start of the second buffer for the constant, which holds only if
    // the constant was allocated first.
    ASSERT_EQ(reinterpret_cast<uint8_t*>(constant), first);
    // Copies the whole buffer and not just the used part, so the test needs no knowledge of how
    // much MakeFull took.
    memcpy(second, first, sizeof(first));
    const ControllerConstant* copy = reinterpret_cast<const ControllerConstant*>(second);
    // The end of the buffer is excluded: a pointer just past it does not belong to the copy.
    auto inside = [](const void* p) {
        return p >= static_cast<const void*>(second) && p < static_cast<const void*>(second + sizeof(second));
    };
    const StateConstant& state = *copy->StateMachine(0).m_StateConstantArray.Get()[1];
    const BlendTreeNodeConstant& root = *state.m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[0];
    // The chosen pointers run from a layer down to the neighbour lists inside a 2D tree, and
    // include arrays of records, arrays of numbers and the default values.
    for (const void* p : {static_cast<const void*>(&copy->Layer(1)),
                          static_cast<const void*>(copy->Layer(0).m_SkeletonMask->m_Data.Get()),
                          static_cast<const void*>(&state), static_cast<const void*>(&root),
                          static_cast<const void*>(root.m_Blend2dData->m_ChildNeighborListArray.Get()),
                          static_cast<const void*>(copy->m_DefaultValues->m_BoolValues.Get())})
        EXPECT_TRUE(inside(p));
    // Writing both constants visits every stored field, so equal bytes also cover the pointers
    // that are not picked out above.
    memory::ChainedAllocator writer(4096);
    EXPECT_EQ(Bytes(Write(*const_cast<ControllerConstant*>(copy), writer)), Bytes(Write(*constant, writer)));
}

TEST(GaitrixControllerConstant, CountsTheStreamCannotHoldOrThatDisagreeFailTheRead)
{
    // A good stream is written once and then damaged in two ways, each on a copy, so the two
    // failures do not mix.
    memory::ChainedAllocator allocator(4096);
    ControllerConstant* full = MakeFull(allocator);
    const dynamic_array<uint8_t> good = Write(*full, allocator);

    // The layer count leads the stream; a huge one is refused before anything is allocated.
    dynamic_array<uint8_t> bytes = good;
    // 0x10000000 is 268435456 elements, far more than the stream has bytes. The value is still
    // positive as a signed number, so it is not refused just for being negative.
    const int32_t huge = 0x10000000;
    memcpy(bytes.data(), &huge, 4);
    memory::ChainedAllocator readAllocator(4096);
    EXPECT_EQ(Read(bytes, readAllocator), nullptr);

    // The first state's blend tree index array carries 2 motion sets followed by 0 and -1;
    // making its count 1 (and dropping the -1) leaves the leaf info array's 2 disagreeing.
    const int32_t pattern[] = {2, 0, -1, 2};
    size_t at = 0;
    // Moves in steps of four bytes, as the stream is made of such units. The condition keeps the
    // comparison within the data.
    for (; at + sizeof(pattern) <= good.size(); at += 4)
        if (memcmp(good.data() + at, pattern, sizeof(pattern)) == 0)
            break;
    // Stops the test when the pattern is missing, before anything is written at a position past
    // the end.
    ASSERT_LT(at + sizeof(pattern), good.size());
    std::vector<uint8_t> shorter(good.begin(), good.end());
    const int32_t one = 1;
    // Word 0 of the match becomes 1, and the bytes 8 to 11 erased below are word 2, the -1. The
    // stream then goes on 1, 0, 2 and remains well formed, so the differing counts are the reason
    // for the failure.
    memcpy(shorter.data() + at, &one, 4);
    shorter.erase(shorter.begin() + long(at + 8), shorter.begin() + long(at + 12));
    bytes.assign(shorter.begin(), shorter.end());
    // A new allocator keeps this read apart from what the failed read before it may have left
    // behind.
    memory::ChainedAllocator pairedAllocator(4096);
    EXPECT_EQ(Read(bytes, pairedAllocator), nullptr);
}

// One default record of each kind in an array of its own, read back from exactly the bytes it
// wrote: the fewest bytes the read expects of a record are never more than it takes.
template <class T> void ExpectOneRecordReadsBack(const char* name)
{
    memory::ChainedAllocator allocator(4096);
    // A single constructed record passes for an array of length one, so no array needs to be
    // allocated.
    uint32_t count = 1;
    OffsetPtr<T> data;
    data.Reset(allocator.Construct<T>());
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer writer;
    writer.SetUserData(&allocator);
    writer.GetWriter().Begin(sink);
    // The count and the array go through the same function in both directions, and the read has to
    // use the same name and arguments as the write.
    TransferCountedArray(writer, count, data, "m_Array", 4);
    writer.GetWriter().End();

    // The read starts from a zero count and a null pointer, so a count of 1 at the end can come
    // from nothing but the stream.
    uint32_t readCount = 0;
    OffsetPtr<T> readData;
    MemoryCacheReader source(bytes);
    BinaryReadTransfer reader;
    reader.SetUserData(&allocator);
    reader.GetReader().Begin(source, 0, source.GetLength());
    TransferCountedArray(reader, readCount, readData, "m_Array", 4);
    // The array read refuses a count when the bytes left are fewer than that many records need at
    // least. With exactly one record in the stream, a minimum set too high for its type makes this
    // fail.
    EXPECT_FALSE(reader.GetReader().IsOutOfBounds()) << name;
    EXPECT_EQ(reader.GetReader().End(), bytes.size()) << name;
    EXPECT_EQ(readCount, 1u) << name;
}

// The template is instantiated per record type, and the name is passed along for the failure
// message. A record type added to the constant needs a line here, or its minimum size goes
// unchecked.
TEST(GaitrixControllerConstant, EveryRecordReadsBackFromExactlyItsBytes)
{
    ExpectOneRecordReadsBack<SkeletonMaskElement>("SkeletonMaskElement");
    ExpectOneRecordReadsBack<SkeletonMask>("SkeletonMask");
    ExpectOneRecordReadsBack<LayerConstant>("LayerConstant");
    ExpectOneRecordReadsBack<ConditionConstant>("ConditionConstant");
    ExpectOneRecordReadsBack<TransitionConstant>("TransitionConstant");
    ExpectOneRecordReadsBack<LeafInfoConstant>("LeafInfoConstant");
    ExpectOneRecordReadsBack<Blend1dDataConstant>("Blend1dDataConstant");
    ExpectOneRecordReadsBack<MotionNeighborList>("MotionNeighborList");
    ExpectOneRecordReadsBack<Blend2dDataConstant>("Blend2dDataConstant");
    ExpectOneRecordReadsBack<BlendTreeNodeConstant>("BlendTreeNodeConstant");
    ExpectOneRecordReadsBack<BlendTreeConstant>("BlendTreeConstant");
    ExpectOneRecordReadsBack<StateConstant>("StateConstant");
    ExpectOneRecordReadsBack<StateMachineConstant>("StateMachineConstant");
    ExpectOneRecordReadsBack<ControllerConstant>("ControllerConstant");
    ExpectOneRecordReadsBack<ValueConstant>("ValueConstant");
    ExpectOneRecordReadsBack<ValueArrayConstant>("ValueArrayConstant");
    ExpectOneRecordReadsBack<ValueArray>("ValueArray");
}

TEST(GaitrixControllerConstant, TypeTreeCarriesTheStoredNames)
{
    memory::ChainedAllocator allocator(4096);
    // The tree is built from an empty prototype: the layout of the element records has to appear
    // although no array has an element.
    ControllerConstant prototype;
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree, &prototype, sizeof(prototype));
    transfer.SetUserData(&allocator);
    transfer.Transfer(prototype, "m_Controller");
    std::string text;
    Text(tree, text);
    // Each string is looked up anywhere in the text as "type name", so neither the depth nor the
    // owner of a field is checked here. The lookups further down do this for some of them.
    for (const char* expected : {"vector m_LayerArray",
                                 "OffsetPtr data",
                                 "LayerConstant data",
                                 "HumanPoseMask m_BodyMask",
                                 "unsigned int word1",
                                 "SkeletonMask data",
                                 "SkeletonMaskElement data",
                                 "int (int&)m_LayerBlendingMode",
                                 "bool m_SyncedLayerAffectsTiming",
                                 "StateMachineConstant data",
                                 "vector m_AnyStateTransitionConstantArray",
                                 "vector m_BlendTreeConstantIndexArray",
                                 "LeafInfoConstant data",
                                 "vector m_IDArray",
                                 "BlendTreeConstant data",
                                 "BlendTreeNodeConstant data",
                                 "ConditionConstant data",
                                 "float m_EventThreshold",
                                 "bool m_CanTransitionToSelf",
                                 "ValueArrayConstant data",
                                 "ValueArray data",
                                 "MotionNeighborList data",
                                 "Vector2f data flagged",
                                 "float x flagged"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The blending mode is stored with its cast as part of the name, "(int&)m_LayerBlendingMode".
    // The text puts a space between type and name, so a name stored without the cast would show up
    // with a space right before it.
    EXPECT_EQ(text.find("m_LayerBlendingMode\n") == std::string::npos ||
                  text.find(" m_LayerBlendingMode\n") == std::string::npos,
              true);
    // The 1D data is stored under the 2D data's type name.
    const TypeTree* blend1d = Find(tree, "m_Blend1dData");
    // The field is an offset pointer, whose single child is the record it points at. That record
    // in turn has the threshold array as its one field; the child count is not stored separately.
    ASSERT_NE(blend1d, nullptr);
    ASSERT_EQ(blend1d->m_Children.size(), 1u);
    const TypeTree& data1d = blend1d->m_Children.front();
    EXPECT_STREQ(data1d.m_Type.c_str(), "Blend2dDataConstant");
    ASSERT_EQ(data1d.m_Children.size(), 1u);
    EXPECT_STREQ(data1d.m_Children.front().m_Name.c_str(), "m_ChildThresholdArray");
    const TypeTree* node = Find(tree, "m_BlendType");
    ASSERT_NE(node, nullptr);
    // Looked up through the field that holds the nodes, so that the record type is seen to appear
    // below m_NodeArray and not just somewhere in the tree.
    const TypeTree* nodeConstant = Find(tree, "m_NodeArray");
    ASSERT_NE(nodeConstant, nullptr);
    std::string nodeText;
    Text(*nodeConstant, nodeText);
    EXPECT_NE(nodeText.find("BlendTreeNodeConstant data"), std::string::npos);
    // Node records have version 2; the position vectors carry the flag, the magnitudes not.
    std::function<const TypeTree*(const TypeTree&, const char*)> findType =
        [&](const TypeTree& at, const char* type) -> const TypeTree*
    {
        // Searches by type, because the elements of arrays are all named "data" and Find could not
        // tell them apart. The lambda calls itself, which is why it is kept in a std::function and
        // captured by reference.
        if (std::string(at.m_Type.c_str()) == type)
            return &at;
        for (const TypeTree& child : at.m_Children)
            if (const TypeTree* found = findType(child, type))
                return found;
        return nullptr;
    };
    const TypeTree* nodeRecord = findType(tree, "BlendTreeNodeConstant");
    ASSERT_NE(nodeRecord, nullptr);
    EXPECT_EQ(nodeRecord->m_Version, 2);
    const TypeTree* magnitudes = Find(tree, "m_ChildMagnitudeArray");
    ASSERT_NE(magnitudes, nullptr);
    EXPECT_EQ(magnitudes->m_MetaFlag & kVector2MetaFlag, 0u);
}

TEST(GaitrixControllerConstant, OldFieldNamesAreRegistered)
{
    // The renames have to be registered before they can be looked up.
    RegisterControllerConstantRenames();
    // The first pair of a row is the record type with the present field name. The second starts
    // with the earlier name, under which older data may hold the field.
    const std::pair<const char*, const char*> renames[][2] = {
        {{"ControllerConstant", "m_LayerArray"}, {"m_HumanLayerArray", ""}},
        {{"ControllerConstant", "m_LayerCount"}, {"m_HumanLayerCount", ""}},
        {{"StateConstant", "m_PathID"}, {"m_ID", ""}},
    };
    for (const auto& rename : renames)
    {
        // Looked up by the present name, the table gives the set of all earlier names, so the old
        // one has to be a member of it and need not be the only one.
        const SerializationNameTables::NameSet* earlier = FindFieldRenames(rename[0].first, rename[0].second);
        ASSERT_NE(earlier, nullptr) << rename[0].second;
        EXPECT_EQ(earlier->count(rename[1].first), 1u) << rename[0].second;
    }
}

// Each row breaks one thing in a full constant that was valid before, and the check must fail with
// the exact path of that field. The paths are therefore part of what is tested, and renaming a
// field means changing them.
TEST(GaitrixControllerConstant, TheCheckRefusesBrokenConstants)
{
    struct Row
    {
        // The path expected in the message; it also names the row in the test output.
        const char* field;
        std::function<void(ControllerConstant&, memory::Allocator&)> breakIt;
    };
    // The helpers reach into the first machine, which has both states with trees. They return
    // references, so that a row can change the constant in place.
    auto machine = [](ControllerConstant& c) -> StateMachineConstant&
    { return *c.m_StateMachineArray.Get()[0]; };
    auto state = [&](ControllerConstant& c, uint32_t i) -> StateConstant&
    { return *machine(c).m_StateConstantArray.Get()[i]; };
    // The root is node 0 of the state's only tree: the 1D root for state 0 and the 2D root for
    // state 1.
    auto rootOf = [&](ControllerConstant& c, uint32_t s) -> BlendTreeNodeConstant&
    { return *state(c, s).m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[0]; };
    // Most rows go just one past what is allowed: index 2 where there are two machines, states or
    // motion sets, and child index 3 among three nodes. Child index 0 is in range but would make
    // the root its own child. The count rows make two numbers disagree that must match, such as 2
    // pairs where two children need 4.
    const Row rows[] = {
        {"m_LayerArray[1].m_StateMachineIndex",
         [](ControllerConstant& c, memory::Allocator&) { c.m_LayerArray.Get()[1]->m_StateMachineIndex = 2; }},
        {"m_LayerArray[1].m_StateMachineMotionSetIndex", [](ControllerConstant& c, memory::Allocator&)
         { c.m_LayerArray.Get()[1]->m_StateMachineMotionSetIndex = 2; }},
        {"m_StateMachineArray[0].m_DefaultState",
         [&](ControllerConstant& c, memory::Allocator&) { machine(c).m_DefaultState = 2; }},
        {"m_StateMachineArray[0].m_StateConstantArray[0].m_TransitionConstantArray[0].m_DestinationState",
         [&](ControllerConstant& c, memory::Allocator&)
         { state(c, 0).m_TransitionConstantArray.Get()[0]->m_DestinationState = 5; }},
        {"m_StateMachineArray[0].m_AnyStateTransitionConstantArray[0].m_DestinationState",
         [&](ControllerConstant& c, memory::Allocator&)
         { machine(c).m_AnyStateTransitionConstantArray.Get()[0]->m_DestinationState = 2; }},
        {"m_StateMachineArray[0].m_StateConstantArray[0].m_LeafInfoArray",
         [&](ControllerConstant& c, memory::Allocator&) { machine(c).m_MotionSetCount = 3; }},
        {"m_StateMachineArray[0].m_StateConstantArray[0].m_BlendTreeConstantIndexArray[1]",
         [&](ControllerConstant& c, memory::Allocator&)
         { state(c, 0).m_BlendTreeConstantIndexArray.Get()[1] = 1; }},
        {"m_StateMachineArray[0].m_StateConstantArray[0].m_BlendTreeConstantArray[0].m_NodeArray[0].m_"
         "ChildIndices[0]",
         [&](ControllerConstant& c, memory::Allocator&) { rootOf(c, 0).m_ChildIndices.Get()[0] = 0; }},
        {"m_StateMachineArray[0].m_StateConstantArray[0].m_BlendTreeConstantArray[0].m_NodeArray[0].m_"
         "ChildIndices[1]",
         [&](ControllerConstant& c, memory::Allocator&) { rootOf(c, 0).m_ChildIndices.Get()[1] = 3; }},
        {"m_StateMachineArray[0].m_StateConstantArray[0].m_BlendTreeConstantArray[0].m_NodeArray[0].m_"
         "Blend1dData."
         "m_ChildThresholdArray",
         [&](ControllerConstant& c, memory::Allocator&) { rootOf(c, 0).m_Blend1dData->m_ChildCount = 1; }},
        {"m_StateMachineArray[0].m_StateConstantArray[0].m_BlendTreeConstantArray[0].m_NodeArray[0].m_"
         "Blend1dData."
         "m_ChildThresholdArray[1]",
         [&](ControllerConstant& c, memory::Allocator&)
         { rootOf(c, 0).m_Blend1dData->m_ChildThresholdArray.Get()[1] = -1; }},
        {"m_StateMachineArray[0].m_StateConstantArray[1].m_BlendTreeConstantArray[0].m_NodeArray[0].m_"
         "Blend2dData."
         "m_ChildPairVectorArray",
         [&](ControllerConstant& c, memory::Allocator&)
         { rootOf(c, 1).m_Blend2dData->m_ChildPairCount = 2; }},
        {"m_StateMachineArray[0].m_StateConstantArray[1].m_BlendTreeConstantArray[0].m_NodeArray[0].m_"
         "Blend2dData."
         "m_ChildNeighborListArray[1].m_NeighborArray",
         [&](ControllerConstant& c, memory::Allocator&)
         { rootOf(c, 1).m_Blend2dData->m_ChildNeighborListArray.Get()[1].m_NeighborArray.Get()[0] = 2; }},
        {"m_Values.m_ValueArray[1].m_Index",
         [](ControllerConstant& c, memory::Allocator&) { c.m_Values->m_ValueArray.Get()[1].m_Index = 1; }},
        {"m_DefaultValues",
         [](ControllerConstant& c, memory::Allocator&) { c.m_DefaultValues->m_FloatCount = 0; }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        // Every row breaks a constant of its own, so an earlier change cannot be what the check
        // finds.
        memory::ChainedAllocator allocator(4096);
        ControllerConstant* constant = MakeFull(allocator);
        std::string broken;
        // Valid before the change, so the failure after it is down to the row alone.
        ASSERT_TRUE(ValidateControllerConstant(*constant, broken)) << broken;
        row.breakIt(*constant, allocator);
        EXPECT_FALSE(ValidateControllerConstant(*constant, broken));
        EXPECT_EQ(broken, row.field);
    }
    // A layer without a state machine needs no motion set.
    memory::ChainedAllocator allocator(4096);
    ControllerConstant* constant = MakeFull(allocator);
    // Motion set 9 would be refused for a machine with two sets. Without a machine there is
    // nothing to compare it with, so the layer passes.
    constant->m_LayerArray.Get()[1]->m_StateMachineIndex = LayerConstant::kNoStateMachine;
    constant->m_LayerArray.Get()[1]->m_StateMachineMotionSetIndex = 9;
    std::string broken;
    EXPECT_TRUE(ValidateControllerConstant(*constant, broken)) << broken;
}

TEST(GaitrixControllerConstant, TheCheckRefusesNumbersThatAreNotFinite)
{
    // The same way into the first machine as in the test before, here down to single conditions
    // and nodes. Each helper captures the ones above it by reference, so they must not outlive
    // this test.
    auto machine = [](ControllerConstant& c) -> StateMachineConstant&
    { return *c.m_StateMachineArray.Get()[0]; };
    auto state = [&](ControllerConstant& c, uint32_t i) -> StateConstant&
    { return *machine(c).m_StateConstantArray.Get()[i]; };
    auto transition = [&](ControllerConstant& c) -> TransitionConstant&
    { return *state(c, 0).m_TransitionConstantArray.Get()[0]; };
    auto condition = [&](ControllerConstant& c, uint32_t i) -> ConditionConstant&
    { return *transition(c).m_ConditionConstantArray.Get()[i]; };
    auto node = [&](ControllerConstant& c, uint32_t s, uint32_t n) -> BlendTreeNodeConstant&
    { return *state(c, s).m_BlendTreeConstantArray.Get()[0]->m_NodeArray.Get()[n]; };
    // The beginnings shared by the paths. The two tree strings end in an open bracket, so the node
    // number is added with its closing bracket: tree0 + "2].m_CycleOffset".
    const std::string state0 = "m_StateMachineArray[0].m_StateConstantArray[0].";
    const std::string transition0 = state0 + "m_TransitionConstantArray[0].";
    const std::string tree0 = state0 + "m_BlendTreeConstantArray[0].m_NodeArray[";
    const std::string tree1 =
        "m_StateMachineArray[0].m_StateConstantArray[1].m_BlendTreeConstantArray[0].m_NodeArray[";
    // Entry r names the field that entry r of the numbers below returns, so the two lists must
    // keep the same order.
    const std::string fields[] = {
        state0 + "m_Speed",
        state0 + "m_CycleOffset",
        transition0 + "m_TransitionDuration",
        transition0 + "m_TransitionOffset",
        "m_StateMachineArray[0].m_AnyStateTransitionConstantArray[0].m_TransitionDuration",
        transition0 + "m_ConditionConstantArray[2].m_EventThreshold",
        transition0 + "m_ConditionConstantArray[4].m_ExitTime",
        tree0 + "0].m_Blend1dData.m_ChildThresholdArray[0]",
        tree0 + "0].m_Blend1dData.m_ChildThresholdArray[1]",
        tree0 + "1].m_Duration",
        tree0 + "2].m_CycleOffset",
        tree1 + "0].m_Blend2dData.m_ChildPositionArray[1]",
        tree1 + "0].m_Blend2dData.m_ChildMagnitudeArray[0]",
        tree1 + "0].m_Blend2dData.m_ChildPairVectorArray[2]",
    };
    // Each function returns a reference to one float, through which the loop writes the bad value.
    // For vectors a single lane is broken, y of a position and x of a pair vector, while the path
    // names the whole element.
    const std::function<float&(ControllerConstant&)> numbers[] = {
        [&](ControllerConstant& c) -> float& { return state(c, 0).m_Speed; },
        [&](ControllerConstant& c) -> float& { return state(c, 0).m_CycleOffset; },
        [&](ControllerConstant& c) -> float& { return transition(c).m_TransitionDuration; },
        [&](ControllerConstant& c) -> float& { return transition(c).m_TransitionOffset; },
        [&](ControllerConstant& c) -> float&
        { return machine(c).m_AnyStateTransitionConstantArray.Get()[0]->m_TransitionDuration; },
        [&](ControllerConstant& c) -> float& { return condition(c, 2).m_EventThreshold; },
        [&](ControllerConstant& c) -> float& { return condition(c, 4).m_ExitTime; },
        [&](ControllerConstant& c) -> float&
        { return node(c, 0, 0).m_Blend1dData->m_ChildThresholdArray.Get()[0]; },
        [&](ControllerConstant& c) -> float&
        { return node(c, 0, 0).m_Blend1dData->m_ChildThresholdArray.Get()[1]; },
        [&](ControllerConstant& c) -> float& { return node(c, 0, 1).m_Duration; },
        [&](ControllerConstant& c) -> float& { return node(c, 0, 2).m_CycleOffset; },
        [&](ControllerConstant& c) -> float&
        { return node(c, 1, 0).m_Blend2dData->m_ChildPositionArray.Get()[1].y; },
        [&](ControllerConstant& c) -> float&
        { return node(c, 1, 0).m_Blend2dData->m_ChildMagnitudeArray.Get()[0]; },
        [&](ControllerConstant& c) -> float&
        { return node(c, 1, 0).m_Blend2dData->m_ChildPairVectorArray.Get()[2].x; },
    };
    // Catches an entry added to just one of the lists. It cannot notice two entries in a different
    // order; the comparison of the path does that at run time.
    static_assert(std::size(fields) == std::size(numbers));
    // NaN stands beside the infinities because comparisons with it are false, so a check made of
    // range tests alone could let it through.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (size_t r = 0; r < std::size(fields); ++r)
        for (float value : bad)
        {
            // The field and the value together name the combination, since both loops run within
            // one test.
            SCOPED_TRACE(fields[r] + " = " + std::to_string(value));
            memory::ChainedAllocator allocator(4096);
            ControllerConstant* constant = MakeFull(allocator);
            std::string broken;
            ASSERT_TRUE(ValidateControllerConstant(*constant, broken)) << broken;
            // A single number is changed in a constant that has just passed the check, so the path
            // reported must be that of this number.
            numbers[r](*constant) = value;
            EXPECT_FALSE(ValidateControllerConstant(*constant, broken));
            EXPECT_EQ(broken, fields[r]);
        }
    // Large finite numbers and negative speeds are numbers like any other.
    memory::ChainedAllocator allocator(4096);
    // Entry 0 is the speed of a state and entry 2 the duration of a transition. The values lie
    // just below the largest float, about 3.4e38, so the check must ask whether a number is finite
    // and not whether it is reasonable.
    ControllerConstant* constant = MakeFull(allocator);
    numbers[0](*constant) = -3.0e38f;
    numbers[2](*constant) = 3.0e38f;
    std::string broken;
    EXPECT_TRUE(ValidateControllerConstant(*constant, broken)) << broken;
}

// Builds the same tree at the limit and one leaf above it. The first must pass, so the refusal of
// the second comes from the number of leaves and nothing else about the tree.
TEST(GaitrixControllerConstant, TheCheckRefusesATreeThatWeighsMoreLeavesThanTheLimit)
{
    // A simple directional root over n leaves: every leaf may weigh at once.
    auto check = [](uint32_t leaves, std::string& broken)
    {
        memory::ChainedAllocator a(1 << 20);
        ControllerConstant* constant = MakeFull(a);
        // The second state's 2D tree has its nodes replaced; everything else in the constant stays
        // valid.
        StateConstant& state = *constant->m_StateMachineArray.Get()[0]->m_StateConstantArray.Get()[1];
        BlendTreeConstant& tree = *state.m_BlendTreeConstantArray.Get()[0];
        BlendTreeNodeConstant* root = a.Construct<BlendTreeNodeConstant>();
        root->m_BlendType = kSimpleDirectional2D;
        std::vector<uint32_t> children;
        std::vector<BlendVector2> positions;
        std::vector<BlendTreeNodeConstant*> nodes = {root};
        for (uint32_t i = 0; i < leaves; ++i)
        {
            // Leaf i stands at place i + 1 because the root takes place 0.
            children.push_back(i + 1);
            // Finite positions that all differ, (0, 1), (1, 1), (2, 1) and so on.
            positions.push_back({float(i), 1});
            nodes.push_back(Leaf(a, 20 + i));
        }
        SetArray<uint32_t>(a, root->m_ChildCount, root->m_ChildIndices, children);
        // Only the positions are filled. The magnitude, pair and neighbour arrays stay empty,
        // which the check accepts for this blend type.
        Blend2dDataConstant* data = a.Construct<Blend2dDataConstant>();
        SetArray<BlendVector2>(a, data->m_ChildCount, data->m_ChildPositionArray, positions);
        root->m_Blend2dData.Reset(data);
        // The new array replaces the old nodes as a whole. The former ones remain unused in the
        // allocator until it goes.
        SetPointers(a, tree.m_NodeCount, tree.m_NodeArray, nodes);
        // For this blend type each leaf counts, so the most that can weigh at once equals the
        // number of leaves. This ties the limit below to the count that the function reports.
        EXPECT_EQ(GetMaxBlendedLeafCount(tree), leaves);
        return ValidateControllerConstant(*constant, broken);
    };
    std::string broken;
    EXPECT_TRUE(check(kMaxBlendedLeafCount, broken)) << broken;
    EXPECT_FALSE(check(kMaxBlendedLeafCount + 1, broken));
    // The path ends at the node array and names no single node, as it is the tree as a whole that
    // exceeds the limit.
    EXPECT_EQ(broken,
              "m_StateMachineArray[0].m_StateConstantArray[1].m_BlendTreeConstantArray[0].m_NodeArray");
}
