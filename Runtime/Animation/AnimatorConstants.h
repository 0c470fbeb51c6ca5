#pragma once
// What the animator's compiled data offers the animation code that binds clips for it: the
// layers and parameters of a compiled controller, the skeleton of an avatar, the animation set
// (gaitrix's) that the binding sets fill per clip, and the value array an evaluation writes
// into. The animator owns and builds the controller and avatar constants; the animation code
// only reads them.
#include <cstdint>
#include <vector>

#include "Runtime/Gaitrix/AnimationSet.h"
#include "Runtime/Gaitrix/ClipMuscleConstant.h"
#include "Runtime/Gaitrix/ControllerConstant.h"
#include "Runtime/Gaitrix/ValueArray.h"
#include "Runtime/Core/Objects/PPtr.h"

namespace gaitrix
{
// Value kinds of a value-array constant entry.
enum ValueKind : uint32_t
{
    kFloatValue = 1,
    kObjectValue = 3,
    kPositionValue = 6,
    kRotationValue = 7,
    kScaleValue = 8,
    kParameterValue = 10, // an animator parameter driven by a curve: no value-array slot
};

// What the binding code reads of an avatar: its skeleton by node path hash and parent, the nodes
// that need transforms, the default pose, the exposed paths and the designated node.
struct BindingAvatar
{
    // The skeleton: one path hash per node and its parent's index (-1 for the root).
    std::vector<uint32_t> m_SkeletonNodeIDs;
    std::vector<int32_t> m_SkeletonParents;
    // The nodes an evaluation needs transforms for: the first with all its ancestors, the
    // others alone.
    std::vector<int32_t> m_RequiredNodes;
    // The local pose of every skeleton node when nothing animates it.
    std::vector<xform> m_DefaultPose;
    // The path hashes of the transforms an optimised hierarchy still exposes.
    std::vector<uint32_t> m_TransformPathIDs;
    // The node whose mask weight tells whether a layer moves the root; -1 when none.
    int32_t m_DesignatedNode = -1;
};

// The position of the ID in the list, or -1.
inline int32_t IndexOfID(const std::vector<uint32_t>& ids, uint32_t id)
{
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            return int32_t(i);
    return -1;
}

} // namespace gaitrix
