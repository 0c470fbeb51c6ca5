#include "Runtime/Physics/PhysXRaycast.h"

#include <cmath>

#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr size_t kMaxCandidates = 256;
constexpr float kGrowth = 1e-5f;

PhysXRaycast* g_Raycast = nullptr;

void FillInterfaceHit(Collider& collider, const Vector3f& point, const Vector3f& normal,
                      RaycastInterfaceHit& hit)
{
    hit.point = point;
    hit.normal = normal;
    hit.colliderInstanceID = collider.GetInstanceID();
    Rigidbody* body = collider.GetAttachedRigidbody();
    hit.bodyOrColliderInstanceID = body ? body->GetInstanceID() : collider.GetInstanceID();
}

bool Overlap(const CenterExtentBox& a, const CenterExtentBox& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.center[i] - b.center[i]) > a.extent[i] + b.extent[i])
            return false;
    return true;
}
} // namespace

bool PhysXRaycast::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                           uint32_t layerMask, RaycastInterfaceHit& hit)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    RaycastHit found;
    if (!manager || !manager->Raycast(origin, direction, maxDistance, found, layerMask) || !found.collider)
        return false;
    FillInterfaceHit(*found.collider, found.point, found.normal, hit);
    return true;
}

size_t PhysXRaycast::BatchIntersect(const RaycastBatchSegment* segments, size_t count, RaycastBatchHit* hits,
                                    uint32_t layerMask, bool staticOnly)
{
    Kit::Scene* scene = GetDynamicsScene();
    if (!scene || !segments || !hits || count == 0)
        return 0;
    MinMaxBox bounds = ComputeRaycastBatchBounds(segments, count);
    const Vector3f grow(kGrowth, kGrowth, kGrowth);
    Kit::Shape* shapes[kMaxCandidates];
    CenterExtentBox boxes[kMaxCandidates];
    size_t found;
    {
        MutexLock hold(m_Lock);
        found = Kit::OverlapBounds(*scene, ToKit(bounds.minimum - grow), ToKit(bounds.maximum + grow),
                                   staticOnly ? 1 : 3, layerMask, shapes, kMaxCandidates);
        for (size_t i = 0; i < found; ++i)
        {
            Kit::Vec3 lo, hi;
            Kit::GetWorldBounds(*shapes[i], lo, hi);
            boxes[i].center = (FromKit(lo) + FromKit(hi)) * 0.5f;
            boxes[i].extent = (FromKit(hi) - FromKit(lo)) * 0.5f + grow;
        }
    }
    if (found == 0)
        return 0;
    size_t hitCount = 0;
    for (size_t s = 0; s < count; ++s)
    {
        const RaycastBatchSegment& segment = segments[s];
        size_t next = 0;
        const Vector3f delta = segment.end - segment.start;
        const float length = Magnitude(delta);
        if (length <= 1e-6f || !BoxOverlapsAny(segment, boxes, found, next))
            continue;
        const Vector3f direction = delta / length;
        CenterExtentBox ray;
        ray.center = segment.start + delta * 0.5f;
        ray.extent = Vector3f(std::fabs(delta.x), std::fabs(delta.y), std::fabs(delta.z)) * 0.5f + grow;
        float best = -1;
        RaycastInterfaceHit closest;
        for (size_t i = 0; i < found; ++i)
        {
            if (!Overlap(ray, boxes[i]))
                continue;
            Kit::RaycastHit kitHit;
            bool hit;
            Collider* collider;
            {
                MutexLock hold(m_Lock);
                hit = Kit::Raycast(*shapes[i], ToKit(segment.start), ToKit(direction), length, kitHit);
                collider = static_cast<Collider*>(Kit::GetUserData(*shapes[i]));
            }
            // Batched segments never meet triggers.
            if (!hit || !collider || collider->GetIsTrigger())
                continue;
            const float distance = SqrMagnitude(FromKit(kitHit.point) - segment.start);
            if (best < 0 || distance < best)
            {
                best = distance;
                FillInterfaceHit(*collider, FromKit(kitHit.point), FromKit(kitHit.normal), closest);
            }
        }
        if (best >= 0)
            hits[hitCount++] = RaycastBatchHit{int32_t(s), closest};
    }
    return hitCount;
}

void CreateRaycastInterface()
{
    if (!g_Raycast)
        g_Raycast = new PhysXRaycast();
    SetRaycastInterface(g_Raycast);
}

void ReleaseRaycastInterface()
{
    SetRaycastInterface(nullptr);
    delete g_Raycast;
    g_Raycast = nullptr;
}
