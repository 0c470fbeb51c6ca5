/*
 * Allocates the tables that relate a controller's values and layers to a number of clips, and
 * then, from such a set, one memory per clip plus a single shared output. CreateAnimationSet only
 * sizes the clip entries and layer masks; the clips and their bound curve counts must be filled in
 * before CreateAnimationSetMemory, which sizes everything by them. When a later allocation fails,
 * both create functions hand the partial result to their destroy function and return null.
 * Destruction needs the allocator that was used for creation.
 */
#include "Runtime/Gaitrix/AnimationSet.h"

#include <algorithm>

#include "Runtime/Gaitrix/BlendTree.h"
#include "Runtime/Gaitrix/ClipMotion.h"

namespace gaitrix
{
namespace
{
// The most leaves any blend tree of the layer's state machine plays at once.
uint32_t MaxLayerLeaves(const ControllerConstant& controller, const LayerConstant& layer)
{
    // A layer with no state machine, or with an index out of range, counts as having no leaves.
    if (layer.m_StateMachineIndex == LayerConstant::kNoStateMachine ||
        layer.m_StateMachineIndex >= controller.m_StateMachineCount)
        return 0;
    const StateMachineConstant& machine = controller.StateMachine(layer.m_StateMachineIndex);
    uint32_t most = 0;
    for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
    {
        const StateConstant* state = machine.m_StateConstantArray.Get()[s].Get();
        // Null states and trees are skipped. The result is a maximum, not a sum: trees of 2, 5 and
        // 3 leaves give 5.
        for (uint32_t b = 0; state && b < state->m_BlendTreeCount; ++b)
            if (const BlendTreeConstant* tree = state->m_BlendTreeConstantArray.Get()[b].Get())
                most = std::max(most, GetMaxBlendedLeafCount(*tree));
    }
    return most;
}
} // namespace

AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 memory::Allocator& allocator)
{
    AnimationSet* set = allocator.Construct<AnimationSet>();
    if (!set)
        return nullptr;
    set->m_GravityWeightIndex = -1;
    set->m_IntegerStride = -1;
    set->m_LayerCount = controller.m_LayerCount;
    set->m_ClipCount = clipCount;
    set->m_Clips = allocator.AllocateArray<AnimationSetClip>(clipCount, 4);
    const ValueArrayConstant* values = controller.m_Values.Get();
    set->m_ValueCount = values ? values->m_Count : 0;
    set->m_ValueMap = allocator.AllocateArray<int32_t>(set->m_ValueCount, 4);
    set->m_LayerMasks = allocator.AllocateArray<ValueArrayMask*>(set->m_LayerCount);
    // AllocateArray also returns null for a count of 0, so null means failure only where the count
    // is positive.
    if ((clipCount > 0 && !set->m_Clips) || (set->m_ValueCount > 0 && !set->m_ValueMap) ||
        (set->m_LayerCount > 0 && !set->m_LayerMasks))
    {
        DestroyAnimationSet(set, allocator);
        return nullptr;
    }
    std::fill(set->m_ValueMap, set->m_ValueMap + set->m_ValueCount, -1);
    uint32_t most = 0;
    for (uint32_t l = 0; l < set->m_LayerCount; ++l)
        most = std::max(most, MaxLayerLeaves(controller, controller.Layer(l)));
    // Twice the largest count over all layers, and never below 2: 3 leaves give 6, no leaves give
    // 2.
    set->m_MaxBlendStateCount = most == 0 ? 2 : 2 * most;
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (!set)
        return;
    // The arrays are tested for null because a failed create comes through here with some of them
    // missing. Mask slots not yet filled are null from AllocateArray.
    for (uint32_t l = 0; set->m_LayerMasks && l < set->m_LayerCount; ++l)
        DestroyValueArrayMask(set->m_LayerMasks[l], allocator);
    // The index tables belong to the clip entries and must go before the array that holds their
    // pointers. The clips themselves are not freed here.
    for (uint32_t c = 0; set->m_Clips && c < set->m_ClipCount; ++c)
        for (int16_t* table : set->m_Clips[c].m_IndexMaps)
            allocator.DeallocateArray(table);
    allocator.DeallocateArray(set->m_Clips);
    allocator.DeallocateArray(set->m_ValueMap);
    allocator.DeallocateArray(set->m_LayerMasks);
    DestroyValueArrayConstant(set->m_BoundValues, allocator);
    allocator.Deallocate(set);
}

AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool boundCurvesOnly,
                                             memory::Allocator& allocator)
{
    AnimationSetMemory* memory = allocator.Construct<AnimationSetMemory>();
    if (!memory)
        return nullptr;
    memory->m_ClipCount = set.m_ClipCount;
    memory->m_ClipMemory = allocator.AllocateArray<ClipMemory*>(set.m_ClipCount);
    if (set.m_ClipCount > 0 && !memory->m_ClipMemory)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    // The output is as large as the most curves any clip memory writes.
    uint32_t largest = 0;
    for (uint32_t c = 0; c < set.m_ClipCount; ++c)
    {
        const AnimationSetClip& entry = set.m_Clips[c];
        // An entry without a clip keeps its null slot, so m_ClipMemory has the same indices as the
        // set's clips.
        if (!entry.m_Clip)
            continue;
        const int32_t total = GetClipCurveCount(*entry.m_Clip);
        // The bound count is clamped to the range 0 to total: for a clip of 10 curves, -1 gives 0,
        // 4 stays 4 and 12 gives 10.
        const int32_t count = boundCurvesOnly ? std::min(std::max(entry.m_BoundCurveCount, 0), total) : total;
        memory->m_ClipMemory[c] = CreateClipMemory(GetClip(*entry.m_Clip), uint32_t(count), allocator);
        if (!memory->m_ClipMemory[c])
        {
            DestroyAnimationSetMemory(memory, allocator);
            return nullptr;
        }
        largest = std::max(largest, uint32_t(count));
    }
    // Requested even when largest is 0, and a null result counts as failure then too.
    memory->m_ClipOutput = CreateClipOutput(largest, allocator);
    if (!memory->m_ClipOutput)
    {
        DestroyAnimationSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Computes a size for the set's memory without allocating anything. It counts all curves of each
// clip, as if boundCurvesOnly were false. The sums saturate, so an oversized count shows up as a
// huge figure instead of wrapping to a small one.
uint64_t AnimationSetMemoryBytes(const AnimationSet& set)
{
    using memory::AddBytes;
    using memory::BytesOf;
    uint64_t bytes =
        sizeof(AnimationSetMemory) + sizeof(ClipOutput) + BytesOf(set.m_ClipCount, sizeof(void*));
    uint64_t largest = 0;
    for (uint32_t c = 0; c < set.m_ClipCount; ++c)
        if (const ClipMuscleConstant* clip = set.m_Clips[c].m_Clip)
        {
            const uint64_t keyCache =
                BytesOf(GetClip(*clip).m_StreamedClip.curveCount, kKeyCacheFloats * sizeof(float));
            bytes = AddBytes(bytes, AddBytes(sizeof(ClipMemory), keyCache));
            // Clip memories add up, but the output is shared, so only the largest curve count
            // matters: clips of 10 and 30 curves need 30 floats, not 40.
            largest = std::max<uint64_t>(largest, uint64_t(GetClipCurveCount(*clip)));
        }
    return AddBytes(bytes, BytesOf(largest, sizeof(float)));
}

void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator)
{
    if (!memory)
        return;
    // Also runs on memory whose creation failed midway, where the slot array may be missing or its
    // later slots still null.
    for (uint32_t c = 0; memory->m_ClipMemory && c < memory->m_ClipCount; ++c)
        DestroyClipMemory(memory->m_ClipMemory[c], allocator);
    allocator.DeallocateArray(memory->m_ClipMemory);
    DestroyClipOutput(memory->m_ClipOutput, allocator);
    allocator.Deallocate(memory);
}
} // namespace gaitrix
