#pragma once
// The clips of one controller with the tables that route each clip's curves into an animator's
// values (AnimationSet, built once per controller and shared), and the per-animator memory that
// samples them (AnimationSetMemory: one ClipMemory per clip and one output buffer for all).
// The set's creator sizes and clears it; the controller's curve binding fills the tables.
#include <cstdint>

#include "Runtime/Gaitrix/Allocator.h"
#include "Runtime/Gaitrix/ClipEvaluation.h"
#include "Runtime/Gaitrix/ClipMuscleConstant.h"
#include "Runtime/Gaitrix/ControllerConstant.h"
#include "Runtime/Gaitrix/ValueArray.h"

namespace gaitrix
{
// The routing tables of a clip entry, one per value kind of the animator's values.
enum IndexMapKind
{
    kPositionMap,
    kRotationMap,
    kScaleMap,
    kFloatMap,
    kObjectMap, // integer values: object references through the entry's integer table
    kIndexMapCount
};

// One clip of the set.
struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr; // null for a clip that takes no part
    int32_t m_ClipIndex = -1;                   // in the controller's clip list
    // How many of the clip's curves the animator binds: an evaluation of bound curves only
    // samples this many.
    int32_t m_BoundCurveCount = 0;
    // Per value kind, per value of that kind: the clip's first curve index for it, or -1.
    // Owned by the entry.
    int16_t* m_IndexMaps[kIndexMapCount] = {};
    int32_t m_IndexMapSizes[kIndexMapCount] = {};
    // The integer values an integer curve selects between (at curve value × the set's integer
    // stride), owned by the clip.
    const int32_t* m_IntegerTable = nullptr;
    int32_t m_IntegerCount = 0;
};

struct AnimationSet
{
    // Twice the most leaves any blend tree of the controller plays at once; 2 at least.
    uint32_t m_MaxBlendStateCount = 2;
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    // Per controller parameter: the index of the bound value that animates it, or -1.
    uint32_t m_ValueCount = 0;
    int32_t* m_ValueMap = nullptr;
    // Every value the clips animate: the layout of the animator's values. Owned by the set.
    ValueArrayConstant* m_BoundValues = nullptr;
    // Per layer, which bound values the layer may write; owned by the set.
    ValueArrayMask** m_LayerMasks = nullptr;
    // The storage index of the bound float named GravityWeight, or -1.
    int32_t m_GravityWeightIndex = -1;
    // The step between integer table entries, in 32-bit words; -1 until the tables are filled.
    int32_t m_IntegerStride = -1;
};

// Per animator: the evaluation memory of each clip and one output for any of them.
struct AnimationSetMemory
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_ClipMemory = nullptr; // null entries for clips that take no part
    ClipOutput* m_ClipOutput = nullptr;
};

// Null when the allocator runs out.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 memory::Allocator& allocator);
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);
// With boundCurvesOnly each clip is sampled for its bound curves, otherwise for all of them.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet& set, bool boundCurvesOnly,
                                             memory::Allocator& allocator);
// The bytes CreateAnimationSetMemory takes for every curve of every clip (the most it takes).
uint64_t AnimationSetMemoryBytes(const AnimationSet& set);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);
} // namespace gaitrix
