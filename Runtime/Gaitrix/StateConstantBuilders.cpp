/*
 * Assembles state and state machine constants in memory from the given allocator. Plain settings
 * are copied, while transitions, blend trees and states are only pointed to, so they must live as
 * long as the result. A state also gets an index from motion set to blend tree and the clip IDs of
 * each tree's leaves. Both builders return null as soon as an allocation fails.
 */
#include "Runtime/Gaitrix/StateConstantBuilders.h"

#include "Runtime/Gaitrix/BlendTree.h"

namespace gaitrix
{
namespace
{
template <class T>
bool PointTo(OffsetPtr<OffsetPtr<T>>& array, T* const* targets, uint32_t count, memory::Allocator& allocator)
{
    // With nothing to point to, the array keeps its constructed state and no memory is taken.
    if (count == 0)
        return true;
    OffsetPtr<T>* pointers = allocator.AllocateArray<OffsetPtr<T>>(count, 4);
    if (!pointers)
        return false;
    // A null target list still gives count entries, each of them null.
    for (uint32_t k = 0; k < count; ++k)
        pointers[k].Reset(targets ? targets[k] : nullptr);
    array.Reset(pointers);
    return true;
}
} // namespace

StateConstant* CreateStateConstant(TransitionConstant* const* transitions, uint32_t transitionCount,
                                   float speed, bool ikOnFeet, bool mirror, float cycleOffset,
                                   BlendTreeConstant* const* blendTrees, uint32_t blendTreeCount,
                                   uint32_t nameID, uint32_t pathID, uint32_t tagID, bool loop,
                                   memory::Allocator& allocator)
{
    StateConstant* state = allocator.Construct<StateConstant>(4);
    if (!state)
        return nullptr;
    state->m_TransitionConstantCount = transitionCount;
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;
    // This counts every motion set, including those without a tree; m_BlendTreeCount ends up as
    // the number of trees actually present.
    state->m_MotionSetCount = blendTreeCount;
    state->m_BlendTreeCount = 0;
    int32_t* indices = nullptr;
    LeafInfoConstant* leaves = nullptr;
    if (blendTreeCount > 0)
    {
        // Both arrays are indexed by motion set, not by the packed tree index.
        indices = allocator.AllocateArray<int32_t>(blendTreeCount, 4);
        leaves = allocator.AllocateArray<LeafInfoConstant>(blendTreeCount, 4);
        if (!indices || !leaves)
            return nullptr;
        state->m_BlendTreeConstantIndexArray.Reset(indices);
        state->m_LeafInfoArray.Reset(leaves);
    }
    if (!PointTo(state->m_TransitionConstantArray, transitions, transitionCount, allocator))
        return nullptr;
    uint32_t trees = 0;
    for (uint32_t i = 0; i < blendTreeCount; ++i)
    {
        const BlendTreeConstant* tree = blendTrees[i];
        if (!tree)
        {
            // A motion set without a tree is marked -1 and takes no packed index. Trees {A, null,
            // B} give indices {0, -1, 1} and a tree count of 2.
            indices[i] = -1;
            continue;
        }
        indices[i] = int32_t(trees++);
        // The ID array is sized by this count before it is filled, so GetBlendTreeLeafClipIDs must
        // write no more entries than that. A tree without leaves gets a count of 0 and no array.
        const uint32_t leafCount = GetBlendTreeLeafCount(*tree);
        if (leafCount > 0)
        {
            uint32_t* ids = allocator.AllocateArray<uint32_t>(leafCount, 4);
            if (!ids)
                return nullptr;
            GetBlendTreeLeafClipIDs(*tree, ids);
            leaves[i].m_IDArray.Reset(ids);
        }
        leaves[i].m_Count = leafCount;
        leaves[i].m_IndexOffset = 0;
    }
    if (trees > 0)
    {
        OffsetPtr<BlendTreeConstant>* pointers =
            allocator.AllocateArray<OffsetPtr<BlendTreeConstant>>(trees, 4);
        if (!pointers)
            return nullptr;
        uint32_t t = 0;
        // This pass skips null trees in the same order as the numbering above, so that entry
        // indices[i] is the tree of motion set i.
        for (uint32_t i = 0; i < blendTreeCount; ++i)
            if (blendTrees[i])
                pointers[t++].Reset(blendTrees[i]);
        state->m_BlendTreeConstantArray.Reset(pointers);
    }
    // The count is set only once the pointer array is in place.
    state->m_BlendTreeCount = trees;
    return state;
}

StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, uint32_t stateCount,
                                                 uint32_t defaultState,
                                                 TransitionConstant* const* anyStateTransitions,
                                                 uint32_t anyStateTransitionCount, uint32_t motionSetCount,
                                                 memory::Allocator& allocator)
{
    StateMachineConstant* machine = allocator.Construct<StateMachineConstant>(4);
    if (!machine)
        return nullptr;
    machine->m_StateConstantCount = stateCount;
    machine->m_AnyStateTransitionConstantCount = anyStateTransitionCount;
    machine->m_DefaultState = defaultState;
    // The motion set count comes from the caller and is not derived from the states' own counts.
    machine->m_MotionSetCount = motionSetCount;
    // Both lists may be empty. If the first array cannot be allocated, the second is not
    // attempted.
    if (!PointTo(machine->m_StateConstantArray, states, stateCount, allocator) ||
        !PointTo(machine->m_AnyStateTransitionConstantArray, anyStateTransitions, anyStateTransitionCount,
                 allocator))
        return nullptr;
    return machine;
}
} // namespace gaitrix
