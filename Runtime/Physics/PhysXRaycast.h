#pragma once
// The ray-query module: the closest hit of one ray for the lens flares, and batches of
// segments for the particle system's world collision. A batch makes one query for the shapes
// in its bounds (at most 256) and tests each segment against those whose bounds it meets; the
// per-shape queries are made under the module's lock, since batches may run on job threads.
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/ModuleInterfaces.h"

class PhysXRaycast : public IRaycast
{
  public:
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask,
                 RaycastInterfaceHit& hit) override;
    size_t BatchIntersect(const RaycastBatchSegment* segments, size_t count, RaycastBatchHit* hits,
                          uint32_t layerMask, bool staticOnly) override;

  private:
    Mutex m_Lock;
};

void CreateRaycastInterface();
void ReleaseRaycastInterface();
