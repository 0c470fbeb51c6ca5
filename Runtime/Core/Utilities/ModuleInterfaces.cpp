/*
 * Keeps one borrowed pointer per optional module, along with the box arithmetic for raycast
 * batches. A setter stores the pointer and its getter answers it as it is, so callers get null
 * until something is installed and must check for it. Nothing here frees a module, and passing
 * null to a setter uninstalls it.
 */
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

#include <cmath>
#include <limits>

namespace
{
IAnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;
IPhysics* s_PhysicsModule = nullptr;
IRaycast* s_RaycastInterface = nullptr;
ITerrainManager* s_TerrainManager = nullptr;
IAudio* s_AudioModule = nullptr;
IPhysics2D* s_Physics2DModule = nullptr;
IAnimation* s_AnimationInterface = nullptr;
ColorSpaceQuery s_ColorSpaceQuery = nullptr;

// fmin and fmax pass over a NaN operand, so a NaN coordinate leaves the box as it was.
void Include(MinMaxBox& box, const Vector3f& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        box.minimum[axis] = std::fmin(box.minimum[axis], point[axis]);
        box.maximum[axis] = std::fmax(box.maximum[axis], point[axis]);
    }
}

bool Overlap(const CenterExtentBox& a, const CenterExtentBox& b)
{
    // Touching boxes overlap: centres 3 apart with extents 1 and 2 pass. The negated test makes a
    // NaN count as no overlap.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.center[axis] - b.center[axis]) <= a.extent[axis] + b.extent[axis]))
            return false;
    return true;
}
} // namespace

IAnimationStateNetworkProvider* GetAnimationStateNetworkProvider()
{
    return s_AnimationStateNetworkProvider;
}
void SetAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider)
{
    s_AnimationStateNetworkProvider = provider;
}
IPhysics* GetPhysicsModule()
{
    return s_PhysicsModule;
}
void SetPhysicsModule(IPhysics* module)
{
    s_PhysicsModule = module;
}
IRaycast* GetRaycastInterface()
{
    return s_RaycastInterface;
}
void SetRaycastInterface(IRaycast* raycast)
{
    s_RaycastInterface = raycast;
}
ITerrainManager* GetTerrainManager()
{
    return s_TerrainManager;
}
void SetTerrainManager(ITerrainManager* manager)
{
    s_TerrainManager = manager;
}
IAudio* GetAudioModule()
{
    return s_AudioModule;
}
void SetAudioModule(IAudio* module)
{
    s_AudioModule = module;
}
IPhysics2D* GetPhysics2DModule()
{
    return s_Physics2DModule;
}
void SetPhysics2DModule(IPhysics2D* module)
{
    s_Physics2DModule = module;
}
IAnimation* GetAnimationInterface()
{
    return s_AnimationInterface;
}
void SetAnimationInterface(IAnimation* animation)
{
    s_AnimationInterface = animation;
}

MinMaxBox ComputeRaycastBatchBounds(const RaycastBatchSegment* segments, size_t count)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // Starts inside out so that the first point sets both corners; with no segments this inverted
    // box is returned.
    MinMaxBox box = {Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity)};
    for (size_t i = 0; i < count; ++i)
    {
        Include(box, segments[i].start);
        Include(box, segments[i].end);
    }
    return box;
}

bool BoxOverlapsAny(const RaycastBatchSegment& segment, const CenterExtentBox* boxes, size_t count,
                    size_t& next)
{
    // The segment is tested as the box it spans, so a hit can be reported for a box the line
    // itself misses. From (0,0,0) to (4,-2,0) the centre is (2,-1,0) and the extent (2,1,0), which
    // is why the fabs is needed.
    const Vector3f half = (segment.end - segment.start) * 0.5f;
    const CenterExtentBox spanned = {segment.start + half,
                                     Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z))};
    for (size_t i = 0; i < count; ++i)
        if (Overlap(spanned, boxes[i]))
        {
            // One past the first hit; it is not written when the result is false.
            next = i + 1;
            return true;
        }
    return false;
}

void SetColorSpaceQuery(ColorSpaceQuery query)
{
    s_ColorSpaceQuery = query;
}

int32_t GetActiveColorSpace()
{
    // Answers -1 while no query is installed.
    return s_ColorSpaceQuery ? s_ColorSpaceQuery() : -1;
}
