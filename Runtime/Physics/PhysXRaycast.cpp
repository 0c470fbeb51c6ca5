/*
 * Answers ray queries for engine modules that know only the IRaycast interface. A single ray goes
 * through PhysicsManager. A batch first gathers the shapes near all its segments, then rejects
 * pairs by their boxes, and only then asks the kit for an exact hit per shape. Kit calls on shapes
 * are made while holding m_Lock, which is taken and given back around each short stretch rather
 * than for the whole batch.
 */
#include "Runtime/Physics/PhysXRaycast.h"

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Boxes are widened by this much because an axis-parallel ray or a flat shape has no thickness
// along some axis, and rounding could then make touching boxes miss.
constexpr float kGrowth = 1e-5f;

PhysXRaycast* g_Raycast = nullptr;

void FillInterfaceHit(Collider& collider, const Vector3f& point, const Vector3f& normal,
                      RaycastInterfaceHit& hit)
{
    hit.point = point;
    hit.normal = normal;
    hit.colliderInstanceID = collider.GetInstanceID();
    Rigidbody* body = collider.GetAttachedRigidbody();
    // Colliders of one body share the body's ID here; a collider without a body stands for itself.
    hit.bodyOrColliderInstanceID = body ? body->GetInstanceID() : collider.GetInstanceID();
}

bool Overlap(const CenterExtentBox& a, const CenterExtentBox& b)
{
    // Boxes are apart as soon as one axis separates them. Centres 0 and 5 with extents 2 and 2
    // give 5 > 4, so no overlap; boxes that just touch do overlap.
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

PhysXRaycast::PhysXRaycast()
{
    // The lock's one token.
    m_Lock.Signal();
}

size_t PhysXRaycast::QueryShapesInBounds(const MinMaxBox& bounds, bool staticOnly, uint32_t layerMask,
                                         Candidates& candidates)
{
    candidates.count = 0;
    Kit::Scene* scene = GetDynamicsScene();
    if (!scene)
        return 0;
    const Vector3f grow(kGrowth, kGrowth, kGrowth);
    m_Lock.Wait();
    // The value 1 selects static shapes only and 3 selects static and moving ones.
    candidates.count = Kit::OverlapBounds(*scene, ToKit(bounds.minimum), ToKit(bounds.maximum),
                                          staticOnly ? 1 : 3, layerMask, candidates.shapes, kMaxCandidates);
    for (size_t i = 0; i < candidates.count; ++i)
    {
        Kit::Vec3 lo, hi;
        Kit::GetWorldBounds(*candidates.shapes[i], lo, hi);
        // Bounds from 2 to 6 become centre 4 and extent 2, plus the growth.
        candidates.bounds[i].center = (FromKit(lo) + FromKit(hi)) * 0.5f;
        candidates.bounds[i].extent = (FromKit(hi) - FromKit(lo)) * 0.5f + grow;
    }
    m_Lock.Signal();
    return candidates.count;
}

bool PhysXRaycast::RaycastShapes(const Vector3f& start, const Vector3f& direction, float length,
                                 const Candidates& candidates, RaycastInterfaceHit& hit)
{
    const Vector3f half = direction * length * 0.5f;
    CenterExtentBox ray;
    ray.center = start + half;
    ray.extent = Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)) +
                 Vector3f(kGrowth, kGrowth, kGrowth);
    // Negative means no hit yet. Squared distances are enough for comparing, and a hit right at
    // the start gives 0, which still counts as found.
    float best = -1;
    for (size_t i = 0; i < candidates.count; ++i)
    {
        if (!Overlap(ray, candidates.bounds[i]))
            continue;
        Kit::RaycastHit kitHit;
        m_Lock.Wait();
        const bool found =
            Kit::Raycast(*candidates.shapes[i], ToKit(start), ToKit(direction), length, kitHit);
        Collider* collider = static_cast<Collider*>(Kit::GetUserData(*candidates.shapes[i]));
        m_Lock.Signal();
        // Batched segments never meet triggers.
        if (!found || !collider || collider->GetIsTrigger())
            continue;
        const float distance = SqrMagnitude(FromKit(kitHit.point) - start);
        if (best < 0 || distance < best)
        {
            best = distance;
            FillInterfaceHit(*collider, FromKit(kitHit.point), FromKit(kitHit.normal), hit);
        }
    }
    return best >= 0;
}

size_t PhysXRaycast::BatchIntersect(const RaycastBatchSegment* segments, size_t count, RaycastBatchHit* hits,
                                    uint32_t layerMask, bool staticOnly)
{
    if (!GetDynamicsScene() || !segments || !hits || count == 0)
        return 0;
    MinMaxBox bounds = ComputeRaycastBatchBounds(segments, count);
    const Vector3f grow(kGrowth, kGrowth, kGrowth);
    bounds.minimum = bounds.minimum - grow;
    bounds.maximum = bounds.maximum + grow;
    Candidates candidates;
    if (QueryShapesInBounds(bounds, staticOnly, layerMask, candidates) == 0)
        return 0;
    size_t hitCount = 0;
    for (size_t s = 0; s < count; ++s)
    {
        const RaycastBatchSegment& segment = segments[s];
        size_t next = 0;
        const Vector3f delta = segment.end - segment.start;
        const float length = Magnitude(delta);
        // The length test also guards the division below; the box test spares the segment the
        // per-shape loop when it meets no candidate.
        if (length <= 1e-6f || !BoxOverlapsAny(segment, candidates.bounds, candidates.count, next))
            continue;
        RaycastInterfaceHit closest;
        // Only segments that hit get an entry, tagged with their index, so the hits are packed: if
        // segments 0 and 3 of five hit, entries 0 and 1 are filled. The array needs room for count
        // entries.
        if (RaycastShapes(segment.start, delta / length, length, candidates, closest))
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
    // The interface is withdrawn before the object is deleted, so that it never points at freed
    // memory.
    SetRaycastInterface(nullptr);
    delete g_Raycast;
    g_Raycast = nullptr;
}
