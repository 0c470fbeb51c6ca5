#pragma once
// The ray-query module: the closest hit of one ray for the lens flares, and batches of
// segments for the particle system's world collision. A batch makes one query for the shapes
// in its bounds (at most 256) and tests each segment against those whose bounds it meets; the
// per-shape queries are made under the module's lock, a counting semaphore holding one token,
// since batches may run on job threads.
#include <cstddef>

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

namespace Platform
{
namespace PhysicsKit
{
class Shape;
}
} // namespace Platform

class PhysXRaycast : public IRaycast
{
  public:
    static constexpr size_t kMaxCandidates = 256;

    // The shapes a batch may meet: each with its world bounds, extents grown by 1e-5.
    struct Candidates
    {
        Platform::PhysicsKit::Shape* shapes[kMaxCandidates];
        CenterExtentBox bounds[kMaxCandidates];
        size_t count = 0;
    };

    PhysXRaycast();

    size_t BatchIntersect(const RaycastBatchSegment* segments, size_t count, RaycastBatchHit* hits,
                          uint32_t layerMask, bool staticOnly) override;
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask,
                 RaycastInterfaceHit& hit) override;

    // The active scene's shapes (static only, or all) on the mask's layers whose bounds meet
    // the box, at most kMaxCandidates; answers their number.
    size_t QueryShapesInBounds(const MinMaxBox& bounds, bool staticOnly, uint32_t layerMask,
                               Candidates& candidates);
    // The closest non-trigger hit of the ray (unit direction, length) among the candidates
    // whose bounds meet the ray's; false when there is none.
    bool RaycastShapes(const Vector3f& start, const Vector3f& direction, float length,
                       const Candidates& candidates, RaycastInterfaceHit& hit);

  private:
    Semaphore m_Lock;
};

void CreateRaycastInterface();
void ReleaseRaycastInterface();
