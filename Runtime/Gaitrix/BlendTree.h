#pragma once
// Evaluating a state's blend tree for the current parameters into the list of leaf clips with a
// weight above 0 and the tree's duration; the leaf queries that size the records; the one-leaf
// tree that plays one clip. Node 0 is the root and every node comes before its children.
#include <cstdint>

#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/AnimationSet.h"
#include "Runtime/Gaitrix/BlendTreeWeights.h"
#include "Runtime/Gaitrix/ControllerConstant.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
struct BlendTreeMotion
{
    float m_Weight = 0;
    int32_t m_ClipID = -1; // -1 marks an empty entry
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

struct BlendTreeOutput
{
    BlendTreeMotion* m_Motions = nullptr; // m_Capacity entries
    uint32_t m_Capacity = 0;
    float m_Duration = 0;
};

// Scratch of one evaluation, m_Count of each: node weights, child weights of one node, the
// directional search's neighbour indices and the relative input points of one node's children.
// m_Count is the largest node count of the trees that share the workspace.
struct BlendTreeWorkspace
{
    uint32_t m_Count = 0;
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_NeighborIndices = nullptr;
    BlendVector2* m_InputPoints = nullptr;
};

// Set by the caller before each evaluation: the blend parameters are float values found by ID.
struct BlendTreeInput
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    const ValueArray* m_Values = nullptr;
};

// Fills the output. The leaf with ordinal k (leaves counted in node order) plays the set's clip
// entry leafBase + k; leaves whose entry lies past the set's clips are skipped. Without a set
// every clip length is 0. A parameter the values lack counts as 0.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set, uint32_t leafBase);

uint32_t GetBlendTreeLeafCount(const BlendTreeConstant& tree);
// The clip ID of every leaf in node order, into GetBlendTreeLeafCount consecutive slots.
void GetBlendTreeLeafClipIDs(const BlendTreeConstant& tree, uint32_t* out);
// The most leaves that can have a weight above 0 at once (never more than the tree's leaves); 0
// for a tree without nodes. Linear in the nodes and child entries, which it adds to steps.
uint32_t GetMaxBlendedLeafCount(const BlendTreeConstant& tree, uint64_t* steps = nullptr);
// The most leaves of one tree that may weigh at once: a tree past it is a broken constant
// (ValidateControllerConstant). Authored trees weigh a few, tens at most; a thousand keeps each
// animator's leaf records of a state in the tens of kilobytes.
constexpr uint32_t kMaxBlendedLeafCount = 1024;

// One leaf node playing the clip, duration 1. Null when the allocator runs out.
BlendTreeConstant* CreateSingleClipBlendTree(uint32_t clipID, memory::Allocator& allocator);

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t count, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);
} // namespace gaitrix
