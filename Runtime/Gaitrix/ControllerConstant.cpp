/*
 * Walks a controller constant from its root and stops at the first field that evaluation could not
 * use: a missing array, an index out of range, counts that disagree, or a number that is not
 * finite. State machines go first, then the layers that point to them, then the parameter layout
 * with its defaults. Each helper receives the path of its record, extends it for the children and
 * hands a false result straight up with the path in brokenField. Within a helper the order
 * matters: an array is shown to be present before its elements are read. Separately, earlier field
 * names are registered for reading.
 */
#include "Runtime/Gaitrix/ControllerConstant.h"

#include <cmath>

#include "Runtime/Gaitrix/BlendTree.h"
#include "Runtime/Player/Serialize/SerializationNameTables.h"

namespace gaitrix
{
namespace
{
// Returns false so that a check can record the path and leave in one statement. Nothing else here
// writes brokenField, so it keeps the caller's old content when validation succeeds.
bool Fail(std::string& brokenField, const std::string& field)
{
    brokenField = field;
    return false;
}

// The caller supplies the dot in the prefix; none is added here. Prefix "m_StateMachineArray[0]."
// with field "m_StateConstantArray" and index 2 gives
// "m_StateMachineArray[0].m_StateConstantArray[2]".
std::string Indexed(const std::string& prefix, const char* field, uint32_t index)
{
    return prefix + field + "[" + std::to_string(index) + "]";
}

// Every element of a pointer array points somewhere: a read leaves none null, a constant built
// in memory might.
template <class T> bool AllPresent(const OffsetPtr<OffsetPtr<T>>& array, uint32_t count)
{
    // With a count of zero the array may be null, so callers must loop by the count and leave the
    // pointer alone otherwise.
    if (count == 0)
        return true;
    const OffsetPtr<T>* elements = array.Get();
    if (!elements)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (elements[i].IsNull())
            return false;
    return true;
}

// The counterpart of AllPresent for arrays of plain records: there are no element pointers to
// test, only the array's own.
template <class T> bool ArrayPresent(const OffsetPtr<T>& array, uint32_t count)
{
    return count == 0 || !array.IsNull();
}

// Times, speeds, offsets and blend positions that are not finite would carry NaN into the state
// machine's times, the blend weights and so into every pose.
bool Finite(float value)
{
    return std::isfinite(value);
}

bool FiniteVector(const BlendVector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The index of the first element that is not finite, or count.
template <class T, class IsFinite> uint32_t FirstNonFinite(const T* values, uint32_t count, IsFinite isFinite)
{
    // With a count of zero the values are not touched, so null is fine. Since count means that all
    // are finite, callers test for a result below it.
    for (uint32_t i = 0; i < count; ++i)
        if (!isFinite(values[i]))
            return i;
    return count;
}

// Serves the transitions of a state and the any-state transitions alike. The stateCount is that of
// the machine that owns the transition, so a destination is an index within the same machine.
bool ValidateTransition(const TransitionConstant& transition, uint32_t stateCount, const std::string& name,
                        std::string& brokenField)
{
    if (!AllPresent(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount))
        return Fail(brokenField, name + ".m_ConditionConstantArray");
    if (transition.m_DestinationState >= stateCount)
        return Fail(brokenField, name + ".m_DestinationState");
    if (!Finite(transition.m_TransitionDuration))
        return Fail(brokenField, name + ".m_TransitionDuration");
    if (!Finite(transition.m_TransitionOffset))
        return Fail(brokenField, name + ".m_TransitionOffset");
    for (uint32_t c = 0; c < transition.m_ConditionConstantCount; ++c)
    {
        // The double dereference relies on AllPresent above having found no null pointer.
        const ConditionConstant& condition = *transition.m_ConditionConstantArray.Get()[c];
        const std::string conditionName = Indexed(name + ".", "m_ConditionConstantArray", c);
        // Threshold and exit time are both checked whatever the condition's mode is, so a NaN in
        // either one rejects the controller.
        if (!Finite(condition.m_EventThreshold))
            return Fail(brokenField, conditionName + ".m_EventThreshold");
        if (!Finite(condition.m_ExitTime))
            return Fail(brokenField, conditionName + ".m_ExitTime");
    }
    return true;
}

// Checks one node on its own. The index is the node's position in its tree, needed for the rule on
// child order. A leaf is done after its two floats; a blend node goes on to the data of its blend
// type.
bool ValidateBlendNode(const BlendTreeNodeConstant& node, uint32_t index, uint32_t nodeCount,
                       const std::string& name, std::string& brokenField)
{
    const uint32_t children = node.m_ChildCount;
    if (!ArrayPresent(node.m_ChildIndices, children))
        return Fail(brokenField, name + ".m_ChildIndices");
    // Children come after their node: no loops, and the tree walk runs forward.
    for (uint32_t c = 0; c < children; ++c)
    {
        const uint32_t child = node.m_ChildIndices.Get()[c];
        // In a tree of 5 nodes, node 2 may have children 3 and 4; 2 would be the node itself and 5
        // is out of range. Node 0 can never be a child.
        if (child <= index || child >= nodeCount)
            return Fail(brokenField, Indexed(name + ".", "m_ChildIndices", c));
    }
    // A leaf's duration scales its clip's length, its cycle offset its clip's time.
    if (!Finite(node.m_Duration))
        return Fail(brokenField, name + ".m_Duration");
    if (!Finite(node.m_CycleOffset))
        return Fail(brokenField, name + ".m_CycleOffset");
    // Blend type and blend data are left unchecked for a leaf.
    if (children == 0)
        return true;
    // The cast keeps the product in 64 bits. 65536 children give 4294967296 pairs, which would
    // wrap to 0 in 32 bits and match an empty pair array.
    const uint64_t pairs = uint64_t(children) * children;
    if (node.m_BlendType == kSimple1D)
    {
        const Blend1dDataConstant* data = node.m_Blend1dData.Get();
        const std::string thresholdsName = name + ".m_Blend1dData.";
        // The child count is stored in the node and again in its data. They must agree, because
        // the loops below run over the data's array with the node's count.
        if (!data || data->m_ChildCount != children || !ArrayPresent(data->m_ChildThresholdArray, children))
            return Fail(brokenField, thresholdsName + "m_ChildThresholdArray");
        // Finiteness is tested before order. Equal neighbours pass: 0, 0.5, 0.5, 1 is accepted,
        // while 0, 0.6, 0.5 fails at index 2.
        const float* thresholds = data->m_ChildThresholdArray.Get();
        if (const uint32_t bad = FirstNonFinite(thresholds, children, Finite); bad < children)
            return Fail(brokenField, Indexed(thresholdsName, "m_ChildThresholdArray", bad));
        // The weights assume rising thresholds: out of order, more than two children would weigh.
        for (uint32_t c = 1; c < children; ++c)
            if (!(thresholds[c] >= thresholds[c - 1]))
                return Fail(brokenField, Indexed(thresholdsName, "m_ChildThresholdArray", c));
        return true;
    }
    if (node.m_BlendType > kFreeformCartesian2D)
        return true; // a type that no weight computation reads
    const Blend2dDataConstant* data = node.m_Blend2dData.Get();
    const std::string data2d = name + ".m_Blend2dData.";
    if (!data || data->m_ChildCount != children || !ArrayPresent(data->m_ChildPositionArray, children))
        return Fail(brokenField, data2d + "m_ChildPositionArray");
    if (const uint32_t bad = FirstNonFinite(data->m_ChildPositionArray.Get(), children, FiniteVector);
        bad < children)
        return Fail(brokenField, Indexed(data2d, "m_ChildPositionArray", bad));
    // Simple directional blending needs the positions alone. Both freeform types go on to the pair
    // and neighbour arrays, and the directional one has its magnitudes checked first.
    if (node.m_BlendType == kSimpleDirectional2D)
        return true;
    if (node.m_BlendType == kFreeformDirectional2D)
    {
        if (data->m_ChildMagnitudeCount != children || !ArrayPresent(data->m_ChildMagnitudeArray, children))
            return Fail(brokenField, data2d + "m_ChildMagnitudeArray");
        if (const uint32_t bad = FirstNonFinite(data->m_ChildMagnitudeArray.Get(), children, Finite);
            bad < children)
            return Fail(brokenField, Indexed(data2d, "m_ChildMagnitudeArray", bad));
    }
    // One entry per ordered pair, a child with itself included: 4 children need 16. Once this
    // passes, the square of the child count is known to fit in 32 bits.
    if (data->m_ChildPairCount != pairs ||
        !ArrayPresent(data->m_ChildPairVectorArray, data->m_ChildPairCount))
        return Fail(brokenField, data2d + "m_ChildPairVectorArray");
    if (const uint32_t bad =
            FirstNonFinite(data->m_ChildPairVectorArray.Get(), data->m_ChildPairCount, FiniteVector);
        bad < data->m_ChildPairCount)
        return Fail(brokenField, Indexed(data2d, "m_ChildPairVectorArray", bad));
    if (data->m_ChildPairAvgMagInvCount != pairs ||
        !ArrayPresent(data->m_ChildPairAvgMagInvArray, data->m_ChildPairAvgMagInvCount))
        return Fail(brokenField, data2d + "m_ChildPairAvgMagInvArray");
    if (data->m_ChildNeighborListCount != children || !ArrayPresent(data->m_ChildNeighborListArray, children))
        return Fail(brokenField, data2d + "m_ChildNeighborListArray");
    for (uint32_t c = 0; c < children; ++c)
    {
        const MotionNeighborList& list = data->m_ChildNeighborListArray.Get()[c];
        // Each list has its own length, and an empty one may have a null array.
        if (!ArrayPresent(list.m_NeighborArray, list.m_Count))
            return Fail(brokenField, Indexed(data2d, "m_ChildNeighborListArray", c));
        // Neighbours are positions among this node's children, not node indices of the tree, so
        // the limit is children and not nodeCount.
        for (uint32_t n = 0; n < list.m_Count; ++n)
            if (list.m_NeighborArray.Get()[n] >= children)
                return Fail(brokenField, Indexed(data2d, "m_ChildNeighborListArray", c) + ".m_NeighborArray");
    }
    return true;
}

// The motionSets argument comes from the owning machine. Each state must repeat the same count, so
// that a motion set number accepted for the machine can index the arrays of any of its states.
bool ValidateState(const StateConstant& state, uint32_t stateCount, uint32_t motionSets,
                   const std::string& name, std::string& brokenField)
{
    if (!Finite(state.m_Speed))
        return Fail(brokenField, name + ".m_Speed");
    if (!Finite(state.m_CycleOffset))
        return Fail(brokenField, name + ".m_CycleOffset");
    if (!AllPresent(state.m_TransitionConstantArray, state.m_TransitionConstantCount))
        return Fail(brokenField, name + ".m_TransitionConstantArray");
    for (uint32_t t = 0; t < state.m_TransitionConstantCount; ++t)
        if (!ValidateTransition(*state.m_TransitionConstantArray.Get()[t], stateCount,
                                Indexed(name + ".", "m_TransitionConstantArray", t), brokenField))
            return false;
    // The count is compared first, so the two arrays can then be tested and walked with
    // motionSets. A failure of any of the three is reported as m_LeafInfoArray.
    if (state.m_MotionSetCount != motionSets ||
        !ArrayPresent(state.m_BlendTreeConstantIndexArray, motionSets) ||
        !ArrayPresent(state.m_LeafInfoArray, motionSets))
        return Fail(brokenField, name + ".m_LeafInfoArray");
    if (!AllPresent(state.m_BlendTreeConstantArray, state.m_BlendTreeCount))
        return Fail(brokenField, name + ".m_BlendTreeConstantArray");
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        const int32_t tree = state.m_BlendTreeConstantIndexArray.Get()[m];
        // -1 is accepted as no tree for this motion set. Other values must index the state's
        // trees: with 2 trees, 0 and 1 pass, while 2 and -2 fail.
        if (tree != -1 && (tree < 0 || uint32_t(tree) >= state.m_BlendTreeCount))
            return Fail(brokenField, Indexed(name + ".", "m_BlendTreeConstantIndexArray", m));
        const LeafInfoConstant& leaves = state.m_LeafInfoArray.Get()[m];
        if (!ArrayPresent(leaves.m_IDArray, leaves.m_Count))
            return Fail(brokenField, Indexed(name + ".", "m_LeafInfoArray", m));
    }
    // Goes through all trees of the state, including those that no motion set refers to.
    for (uint32_t b = 0; b < state.m_BlendTreeCount; ++b)
    {
        const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray.Get()[b];
        const std::string treeName = Indexed(name + ".", "m_BlendTreeConstantArray", b);
        if (!AllPresent(tree.m_NodeArray, tree.m_NodeCount))
            return Fail(brokenField, treeName + ".m_NodeArray");
        // The nodes are checked before the leaf count below is taken, so that
        // GetMaxBlendedLeafCount is given only trees whose child indices are in range and point
        // forward.
        for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
            if (!ValidateBlendNode(*tree.m_NodeArray.Get()[n], n, tree.m_NodeCount,
                                   Indexed(treeName + ".", "m_NodeArray", n), brokenField))
                return false;
        // Every animator sizes its leaf records by the most leaves a tree weighs at once.
        if (GetMaxBlendedLeafCount(tree) > kMaxBlendedLeafCount)
            return Fail(brokenField, treeName + ".m_NodeArray");
    }
    return true;
}

bool ValidateStateMachine(const StateMachineConstant& machine, const std::string& name,
                          std::string& brokenField)
{
    const uint32_t states = machine.m_StateConstantCount;
    if (!AllPresent(machine.m_StateConstantArray, states))
        return Fail(brokenField, name + ".m_StateConstantArray");
    // A machine without states fails here, since no index is below a count of zero.
    if (machine.m_DefaultState >= states)
        return Fail(brokenField, name + ".m_DefaultState");
    for (uint32_t s = 0; s < states; ++s)
        if (!ValidateState(*machine.m_StateConstantArray.Get()[s], states, machine.m_MotionSetCount,
                           Indexed(name + ".", "m_StateConstantArray", s), brokenField))
            return false;
    if (!AllPresent(machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount))
        return Fail(brokenField, name + ".m_AnyStateTransitionConstantArray");
    for (uint32_t t = 0; t < machine.m_AnyStateTransitionConstantCount; ++t)
        if (!ValidateTransition(*machine.m_AnyStateTransitionConstantArray.Get()[t], states,
                                Indexed(name + ".", "m_AnyStateTransitionConstantArray", t), brokenField))
            return false;
    return true;
}
} // namespace

// Each call names the type, the earlier field and the current one. The type strings equal those of
// GetTypeString. The m_ID rename is given for StateConstant alone; TransitionConstant still has a
// field of that name.
void RegisterControllerConstantRenames()
{
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
}

bool ValidateControllerConstant(const ControllerConstant& constant, std::string& brokenField)
{
    if (!AllPresent(constant.m_StateMachineArray, constant.m_StateMachineCount))
        return Fail(brokenField, "m_StateMachineArray");
    // Machines precede layers because the layer checks read a machine's m_MotionSetCount. The
    // empty prefix makes paths start at the constant's own fields.
    for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        if (!ValidateStateMachine(constant.StateMachine(m), Indexed("", "m_StateMachineArray", m),
                                  brokenField))
            return false;
    if (!AllPresent(constant.m_LayerArray, constant.m_LayerCount))
        return Fail(brokenField, "m_LayerArray");
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const LayerConstant& layer = constant.Layer(l);
        const std::string name = Indexed("", "m_LayerArray", l);
        // A layer may have no skeleton mask; only one that exists is checked.
        if (const SkeletonMask* mask = layer.m_SkeletonMask.Get())
            if (!ArrayPresent(mask->m_Data, mask->m_Count))
                return Fail(brokenField, name + ".m_SkeletonMask");
        // Must come before the range test, which kNoStateMachine would fail. The motion set index
        // of such a layer is not looked at.
        if (layer.m_StateMachineIndex == LayerConstant::kNoStateMachine)
            continue;
        // StateMachine() does not check its index, so this test has to precede the call below.
        if (layer.m_StateMachineIndex >= constant.m_StateMachineCount)
            return Fail(brokenField, name + ".m_StateMachineIndex");
        if (layer.m_StateMachineMotionSetIndex >=
            constant.StateMachine(layer.m_StateMachineIndex).m_MotionSetCount)
            return Fail(brokenField, name + ".m_StateMachineMotionSetIndex");
    }
    uint32_t badEntry = 0;
    if (const ValueArrayConstant* values = constant.m_Values.Get())
    {
        if (!ArrayPresent(values->m_ValueArray, values->m_Count))
            return Fail(brokenField, "m_Values");
        if (!ValueArrayConstantIndicesValid(*values, badEntry))
            return Fail(brokenField, Indexed("m_Values.", "m_ValueArray", badEntry) + ".m_Index");
    }
    // The animator's parameters start as a copy of the defaults, laid out by m_Values.
    ValueArrayConstant none;
    // Empty objects replace null pointers, so one comparison covers all four combinations of
    // present and absent. They must outlive that comparison, because the references may bind to
    // them.
    const ValueArrayConstant& values = constant.m_Values.IsNull() ? none : *constant.m_Values;
    ValueArray empty;
    const ValueArray& defaults = constant.m_DefaultValues.IsNull() ? empty : *constant.m_DefaultValues;
    if (!ValueArrayMatchesConstant(values, defaults))
        return Fail(brokenField, "m_DefaultValues");
    return true;
}
} // namespace gaitrix
