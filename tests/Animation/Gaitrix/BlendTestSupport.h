/*
 * Copies plain test vectors into allocator arrays and links them into the constant records that
 * the blend code reads through OffsetPtr. A tree is made in steps: TreeBuilder creates all nodes,
 * its methods fill them by index, with Data2d supplying the records for 2D nodes, and Build links
 * them. Parameters pairs a value layout with its current values, and ClipSet provides the clip
 * lengths that turn leaf weights into a duration. The allocator passed in must outlive whatever
 * was built from it.
 */
#pragma once
// Blend trees, parameters and animation sets built in memory for the blend tree and state
// machine tests. Everything comes from one chained allocator that the fixture resets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Gaitrix/AnimationSet.h"
#include "Runtime/Gaitrix/BlendTree.h"

namespace blend_test
{
using namespace gaitrix;

// Assigns element by element, so types holding an OffsetPtr, such as MotionNeighborList, copy
// through their own assignment. The array belongs to the allocator; the caller's vector may go
// away afterwards.
template <class T> T* Array(memory::Allocator& a, const std::vector<T>& values)
{
    T* array = a.AllocateArray<T>(values.size(), 4);
    for (size_t i = 0; i < values.size(); ++i)
        array[i] = values[i];
    return array;
}

// A tree of count nodes whose records the test fills by index (parents before children).
struct TreeBuilder
{
    memory::Allocator& a;
    // Points at the allocator's nodes, not copies, so a test can also change a record here
    // directly.
    std::vector<BlendTreeNodeConstant*> nodes;

    // All nodes exist from the start, so they can be filled in any order and one left unfilled is
    // still a valid entry of the tree.
    TreeBuilder(memory::Allocator& allocator, uint32_t count) : a(allocator)
    {
        for (uint32_t i = 0; i < count; ++i)
            nodes.push_back(a.Construct<BlendTreeNodeConstant>(4));
    }

    // Leaves the child fields alone, so it suits a node that was given no children.
    void Leaf(uint32_t i, uint32_t clipID, float duration = 1, bool mirror = false, float cycleOffset = 0)
    {
        nodes[i]->m_ClipID = clipID;
        nodes[i]->m_Duration = duration;
        nodes[i]->m_Mirror = mirror;
        nodes[i]->m_CycleOffset = cycleOffset;
    }

    // Indices are positions in nodes and are not checked against its size.
    void Children(uint32_t i, const std::vector<uint32_t>& children)
    {
        nodes[i]->m_ChildCount = uint32_t(children.size());
        nodes[i]->m_ChildIndices.Reset(Array(a, children));
    }

    // The data's count comes from thresholds and the node's from children, so both lists need the
    // same length, in matching order.
    void Blend1d(uint32_t i, uint32_t parameter, const std::vector<float>& thresholds,
                 const std::vector<uint32_t>& children)
    {
        nodes[i]->m_BlendType = kSimple1D;
        nodes[i]->m_BlendEventID = parameter;
        auto* data = a.Construct<Blend1dDataConstant>(4);
        data->m_ChildCount = uint32_t(thresholds.size());
        data->m_ChildThresholdArray.Reset(Array(a, thresholds));
        nodes[i]->m_Blend1dData.Reset(data);
        Children(i, children);
    }

    void Blend2d(uint32_t i, uint32_t type, uint32_t x, uint32_t y, Blend2dDataConstant* data,
                 const std::vector<uint32_t>& children)
    {
        // Stored unchecked, which lets a test pass a type that no blend function handles.
        nodes[i]->m_BlendType = type;
        nodes[i]->m_BlendEventID = x;
        nodes[i]->m_BlendEventYID = y;
        nodes[i]->m_Blend2dData.Reset(data);
        Children(i, children);
    }

    BlendTreeConstant* Build()
    {
        auto* tree = a.Construct<BlendTreeConstant>(4);
        tree->m_NodeCount = uint32_t(nodes.size());
        auto* pointers = a.AllocateArray<OffsetPtr<BlendTreeNodeConstant>>(nodes.size(), 4);
        // Reset runs on each element at its final place in the array. The tree shares the
        // builder's nodes, so a later change to nodes[i] shows in a tree already built.
        for (size_t i = 0; i < nodes.size(); ++i)
            pointers[i].Reset(nodes[i]);
        tree->m_NodeArray.Reset(pointers);
        return tree;
    }
};

// 2D data over the positions; pairs and neighbour lists as given (empty when not).
inline Blend2dDataConstant* Data2d(memory::Allocator& a, const std::vector<BlendVector2>& positions,
                                   const std::vector<BlendVector2>& pairVectors = {},
                                   const std::vector<float>& pairValues = {},
                                   const std::vector<std::vector<uint32_t>>& neighbours = {})
{
    auto* data = a.Construct<Blend2dDataConstant>(4);
    const uint32_t n = uint32_t(positions.size());
    data->m_ChildCount = n;
    data->m_ChildPositionArray.Reset(Array(a, positions));
    std::vector<float> magnitudes;
    // Derived from the positions so the two cannot disagree: (3, 4) gives 5.
    for (const BlendVector2& p : positions)
        magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
    data->m_ChildMagnitudeCount = n;
    data->m_ChildMagnitudeArray.Reset(Array(a, magnitudes));
    std::vector<BlendVector2> vectors = pairVectors;
    std::vector<float> values = pairValues;
    // Pair data is an n × n table. Missing entries are filled with default values and surplus ones
    // cut, so the arrays always match the counts set below; for n = 2 the entries 0 and 3 pair a
    // child with itself.
    vectors.resize(size_t(n) * n);
    values.resize(size_t(n) * n);
    data->m_ChildPairCount = data->m_ChildPairAvgMagInvCount = n * n;
    data->m_ChildPairVectorArray.Reset(Array(a, vectors));
    data->m_ChildPairAvgMagInvArray.Reset(Array(a, values));
    std::vector<MotionNeighborList> lists(n);
    // Lists past the last child are ignored, and a child without one keeps its default-constructed
    // list.
    for (uint32_t i = 0; i < n && i < neighbours.size(); ++i)
    {
        lists[i].m_Count = uint32_t(neighbours[i].size());
        lists[i].m_NeighborArray.Reset(Array(a, neighbours[i]));
    }
    data->m_ChildNeighborListCount = n;
    data->m_ChildNeighborListArray.Reset(Array(a, lists));
    return data;
}

// Float parameters by ID, with their values.
struct Parameters
{
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;

    Parameters(memory::Allocator& a, const std::vector<uint32_t>& ids,
               const std::vector<uint32_t>& types = {})
    {
        std::vector<uint32_t> kinds = types;
        // Parameters without a given type become floats; types beyond the number of IDs are
        // dropped.
        kinds.resize(ids.size(), kFloatType);
        constant = CreateValueArrayConstantFromTypes(kinds.data(), uint32_t(kinds.size()), a);
        // The layout is created from types alone, so the IDs are written in afterwards; lookups by
        // ID work only from here on.
        for (size_t i = 0; i < ids.size(); ++i)
            constant->m_ValueArray.Get()[i].m_ID = ids[i];
        values = CreateValueArray(*constant, a);
    }

    // The ID must be one passed to the constructor, as the found index is used without a check.
    const ValueConstant& Entry(uint32_t id) const
    {
        return constant->m_ValueArray.Get()[FindValueIndex(constant, id)];
    }
    // m_Index is a slot in the array of one value type, so the setter has to match the type the
    // parameter was created with.
    void SetFloat(uint32_t id, float value) { values->m_FloatValues.Get()[Entry(id).m_Index] = value; }
    void SetInt(uint32_t id, int32_t value) { values->m_IntValues.Get()[Entry(id).m_Index] = value; }
    void SetBool(uint32_t id, bool value) { values->m_BoolValues.Get()[Entry(id).m_Index] = value; }
    bool GetBool(uint32_t id) const { return values->m_BoolValues.Get()[Entry(id).m_Index]; }
};

// An animation set of clips with the given lengths (a negative length: no clip constant).
struct ClipSet
{
    // Owns the clip constants the set points to. Each has its own heap block, so its address holds
    // while the vector grows.
    std::vector<std::unique_ptr<ClipMuscleConstant>> clips;
    AnimationSet* set = nullptr;
    memory::Allocator& a;

    ClipSet(memory::Allocator& allocator, const std::vector<float>& lengths) : a(allocator)
    {
        ControllerConstant controller;
        set = CreateAnimationSet(controller, uint32_t(lengths.size()), a);
        for (size_t i = 0; i < lengths.size(); ++i)
        {
            // The entry stays in the set as created, so later clips keep their positions: lengths
            // {-1, 2} put the clip of length 2 at entry 1.
            if (lengths[i] < 0)
                continue;
            clips.push_back(std::make_unique<ClipMuscleConstant>());
            // A start other than 0 tells length from stop time: length 2 runs from 0.5 to 2.5, and
            // code using the stop alone would get 2.5.
            clips.back()->m_StartTime = 0.5f;
            clips.back()->m_StopTime = 0.5f + lengths[i];
            set->m_Clips[i].m_Clip = clips.back().get();
            set->m_Clips[i].m_ClipIndex = int32_t(i);
        }
    }
    // The body runs before the members are destroyed, so the set goes while its clips still exist.
    // The allocator must still be alive here.
    ~ClipSet() { DestroyAnimationSet(set, a); }
};
} // namespace blend_test
