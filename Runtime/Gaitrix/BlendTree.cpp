/*
 * Turns a blend tree and the current parameters into weighted clips in one forward pass without
 * recursion: the root weighs 1, a blend node multiplies its weight into its children's shares, and
 * a leaf above 0 becomes a motion. This relies on children standing after their parent, so that a
 * weight is final when its node is reached. The shares come from ComputeBlendWeights, which works
 * in the caller's workspace. The leaf queries walk the same array, and node order ties each leaf
 * to its clip entry.
 */
#include "Runtime/Gaitrix/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gaitrix
{
namespace
{
bool IsLeaf(const BlendTreeNodeConstant& node)
{
    return node.m_ClipID != BlendTreeNodeConstant::kNone;
}

const BlendTreeNodeConstant* Node(const BlendTreeConstant& tree, uint32_t index)
{
    const OffsetPtr<BlendTreeNodeConstant>* nodes = tree.m_NodeArray.Get();
    return nodes && index < tree.m_NodeCount ? nodes[index].Get() : nullptr;
}

// The float parameter with the ID; 0 when the values have no float of that ID.
float BlendParameter(const BlendTreeInput& input, uint32_t id)
{
    const int32_t entry = FindValueIndex(input.m_ValuesConstant, id);
    if (entry < 0 || !input.m_Values)
        return 0;
    // m_Index points into the float array, so the type is checked first: a value of another
    // storage with index 0 would otherwise read the first float.
    const ValueConstant& value = input.m_ValuesConstant->m_ValueArray.Get()[entry];
    if (StorageOf(value.m_Type) != kFloatStorage || value.m_Index >= input.m_Values->m_FloatCount)
        return 0;
    return input.m_Values->m_FloatValues.Get()[value.m_Index];
}

bool Is2D(uint32_t blendType)
{
    return blendType != kSimple1D;
}

// The caller must have checked entry against m_ClipCount; only an empty clip slot is handled here,
// and gives 0.
float ClipLength(const AnimationSet& set, uint32_t entry)
{
    const ClipMuscleConstant* clip = set.m_Clips[entry].m_Clip;
    return clip ? clip->m_StopTime - clip->m_StartTime : 0.0f;
}

// Counts above this stand for "more than any tree can have": the sums of shared children grow
// like Fibonacci numbers and would wrap otherwise.
constexpr uint64_t kCountCeiling = UINT32_MAX;

uint64_t CappedSum(uint64_t a, uint64_t b)
{
    return std::min(a + b, kCountCeiling);
}
} // namespace

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, uint32_t leafBase)
{
    // Only the ID is reset: entries past the last emitted motion keep the weight and flags of an
    // earlier evaluation, so readers must go by the -1.
    for (uint32_t e = 0; e < output.m_Capacity; ++e)
        output.m_Motions[e].m_ClipID = -1;
    output.m_Duration = 0;
    const uint32_t nodeCount = std::min(tree.m_NodeCount, workspace.m_Count);
    // Every node starts at 0, so that a node no walk reaches from the root stays silent.
    if (workspace.m_NodeWeights)
        std::fill(workspace.m_NodeWeights, workspace.m_NodeWeights + workspace.m_Count, 0.0f);
    if (nodeCount > 0)
        workspace.m_NodeWeights[0] = 1;
    uint32_t emitted = 0, leaf = 0;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant* node = Node(tree, i);
        if (!node)
            continue;
        const float weight = workspace.m_NodeWeights[i];
        if (IsLeaf(*node))
        {
            // The ordinal advances for every leaf, also one of weight 0 or without a clip entry,
            // so that the mapping does not shift with the parameters: with leafBase 5 the third
            // leaf is entry 7 whatever the first two weigh.
            const uint64_t entry = uint64_t(leafBase) + leaf++;
            if (set && entry >= set->m_ClipCount)
                continue; // no clip of the set: the leaf plays nothing
            if (weight > 0 && emitted < output.m_Capacity)
            {
                const float length = set ? ClipLength(*set, uint32_t(entry)) : 0.0f;
                // m_Duration scales the clip's length and its sign picks the direction, so the
                // tree's duration adds absolute values: lengths 2 and 1 with factors 1 and -1 and
                // weights 0.25 and 0.75 give 0.5 + 0.75 = 1.25, the second motion reversed.
                const float duration = length * node->m_Duration;
                BlendTreeMotion& motion = output.m_Motions[emitted++];
                motion.m_Weight = weight;
                motion.m_ClipID = int32_t(node->m_ClipID);
                motion.m_Reverse = duration < 0;
                motion.m_Mirror = node->m_Mirror;
                motion.m_CycleOffset = node->m_CycleOffset;
                output.m_Duration += std::fabs(duration) * weight;
            }
            continue;
        }
        const uint32_t children = node->m_ChildCount;
        const uint32_t* childIndices = node->m_ChildIndices.Get();
        // m_ChildWeights has m_Count slots, so a node with more children than that passes no
        // weight on.
        if (children == 0 || !childIndices || children > workspace.m_Count)
            continue;
        const float x = BlendParameter(input, node->m_BlendEventID);
        const float y = Is2D(node->m_BlendType) ? BlendParameter(input, node->m_BlendEventYID) : 0.0f;
        // ComputeBlendWeights may write nothing, for an unknown type or unfit data; without the
        // clearing the children would then take over shares left by a node evaluated earlier.
        std::fill(workspace.m_ChildWeights, workspace.m_ChildWeights + children, 0.0f);
        ComputeBlendWeights(*node, workspace, workspace.m_ChildWeights, x, y);
        for (uint32_t l = 0; l < children; ++l)
        {
            const uint32_t child = childIndices[l];
            // Only later nodes take a weight, so none changes once its node has been read. Shares
            // multiply down the tree: 0.5 under a node of weight 0.4 gives 0.2.
            if (child > i && child < nodeCount)
                workspace.m_NodeWeights[child] = workspace.m_ChildWeights[l] * weight;
        }
    }
    // With nothing playing the duration is 1 rather than 0; leaves that play clips of length 0
    // still give 0.
    if (nodeCount == 0 || emitted == 0)
        output.m_Duration = 1;
}

uint32_t GetBlendTreeLeafCount(const BlendTreeConstant& tree)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
        if (const BlendTreeNodeConstant* node = Node(tree, i); node && IsLeaf(*node))
            ++count;
    return count;
}

// out is advanced without a bound, so the caller must size it first. The order matches the leaf
// ordinals of EvaluateBlendTree, as both skip empty nodes.
void GetBlendTreeLeafClipIDs(const BlendTreeConstant& tree, uint32_t* out)
{
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
        if (const BlendTreeNodeConstant* node = Node(tree, i); node && IsLeaf(*node))
            *out++ = node->m_ClipID;
}

uint32_t GetMaxBlendedLeafCount(const BlendTreeConstant& tree, uint64_t* steps)
{
    const uint32_t nodeCount = tree.m_NodeCount;
    if (nodeCount == 0)
        return 0;
    // One pass from the last node back: each node's count comes from its children's, which come
    // after it and are counted already, each once. A shared child counts under every parent (the
    // bound stays safe), and no depth of the tree is a depth of recursion.
    std::vector<uint32_t> counts(nodeCount, 0);
    uint64_t visited = 0;
    for (uint32_t index = nodeCount; index-- > 0;)
    {
        ++visited;
        const BlendTreeNodeConstant* node = Node(tree, index);
        if (!node)
            continue;
        uint64_t count = IsLeaf(*node) ? 1 : 0;
        const uint32_t* children = node->m_ChildIndices.Get();
        // Under a 1D node only two neighbouring children can weigh at once, so it counts its best
        // adjacent pair; under a 2D node every child may weigh, so it counts the sum. Children
        // with 1, 3 and 2 leaves give 3 + 2 = 5 in 1D and 6 in 2D.
        uint64_t previous = 0, best = 0, sum = 0;
        for (uint32_t l = 0; children && l < node->m_ChildCount; ++l)
        {
            ++visited;
            // Children come after their node; any other index is no child.
            const uint32_t child = children[l];
            const uint64_t leaves = child > index && child < nodeCount ? counts[child] : 0;
            sum = CappedSum(sum, leaves);
            best = std::max(best, CappedSum(previous, leaves));
            previous = leaves;
        }
        counts[index] = uint32_t(CappedSum(count, Is2D(node->m_BlendType) ? sum : best));
    }
    if (steps)
        *steps += visited;
    // The evaluation emits every leaf node once at most.
    return std::min(counts[0], GetBlendTreeLeafCount(tree));
}

BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = allocator.Construct<BlendTreeConstant>(4);
    OffsetPtr<BlendTreeNodeConstant>* nodes = allocator.AllocateArray<OffsetPtr<BlendTreeNodeConstant>>(1, 4);
    BlendTreeNodeConstant* node = allocator.Construct<BlendTreeNodeConstant>(4);
    // Nothing is linked before this test, so when one allocation fails the pieces can be handed
    // back separately.
    if (!tree || !nodes || !node)
    {
        allocator.Deallocate(node);
        allocator.DeallocateArray(nodes);
        allocator.Deallocate(tree);
        return nullptr;
    }
    node->m_ClipID = clipID;
    // With the factor 1 the motion lasts as long as the clip and runs forwards.
    node->m_Duration = 1;
    node->m_CycleOffset = 0;
    node->m_Mirror = false;
    nodes[0].Reset(node);
    tree->m_NodeCount = 1;
    tree->m_NodeArray.Reset(nodes);
    return tree;
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return allocator.Construct<BlendTreeInput>();
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input)
        allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = allocator.Construct<BlendTreeOutput>();
    if (!output)
        return nullptr;
    if (capacity > 0)
    {
        output->m_Motions = allocator.AllocateArray<BlendTreeMotion>(capacity);
        if (!output->m_Motions)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
        // Zeroed, as a fresh output is: the entries' IDs are set on each evaluation.
        for (uint32_t e = 0; e < capacity; ++e)
            output->m_Motions[e].m_ClipID = 0;
    }
    // Capacity 0 leaves m_Motions null, which is never read because the loops stop at m_Capacity.
    output->m_Capacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (!output)
        return;
    allocator.DeallocateArray(output->m_Motions);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = allocator.Construct<BlendTreeWorkspace>();
    if (!workspace)
        return nullptr;
    if (count > 0)
    {
        workspace->m_NodeWeights = allocator.AllocateArray<float>(count);
        workspace->m_ChildWeights = allocator.AllocateArray<float>(count);
        workspace->m_NeighborIndices = allocator.AllocateArray<int32_t>(count);
        workspace->m_InputPoints = allocator.AllocateArray<BlendVector2>(count);
        workspace->m_Count = count;
        if (!workspace->m_NodeWeights || !workspace->m_ChildWeights || !workspace->m_NeighborIndices ||
            !workspace->m_InputPoints)
        {
            DestroyBlendTreeWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (!workspace)
        return;
    // The arrays go first, because their pointers live in the workspace.
    allocator.DeallocateArray(workspace->m_NodeWeights);
    allocator.DeallocateArray(workspace->m_ChildWeights);
    allocator.DeallocateArray(workspace->m_NeighborIndices);
    allocator.DeallocateArray(workspace->m_InputPoints);
    allocator.Deallocate(workspace);
}
} // namespace gaitrix
