// Point, segment and ray queries against the 2D world.
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Objects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

namespace
{
constexpr float kFloatMax = 3.4028235e38f;
// Compared with a squared length: a segment shorter than about 1.2e-7 counts as a point.
constexpr float kDegenerateSquared = 1.4210855e-14f;

// A query point or segment that is not finite (a camera moved to infinity, a NaN from a script)
// finds nothing: the 2D library asserts on the segment such a point makes.
bool IsFinite2D(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

struct DepthRange
{
    float minimum, maximum;
};

// Puts the bounds in ascending order, so (5, -2) becomes (-2, 5), and makes ordinary infinite
// bounds finite. GetRayIntersection relies on the swap when its ray runs towards smaller z.
DepthRange Normalise(float minimum, float maximum)
{
    if (minimum == -std::numeric_limits<float>::infinity())
        minimum = -kFloatMax;
    if (maximum == std::numeric_limits<float>::infinity())
        maximum = kFloatMax;
    if (!(minimum < maximum))
        std::swap(minimum, maximum);
    return DepthRange{minimum, maximum};
}

// Reads the transform, since a 2D body has no depth of its own. A collider without a transform
// counts as lying at 0.
float DepthOf(Collider2D* collider)
{
    GameObject* gameObject = collider->GetGameObject();
    Transform* transform = gameObject ? gameObject->GetTransform() : nullptr;
    return transform ? transform->GetPosition().z : 0.0f;
}

// The filter shared by point and segment queries; null means the fixture is to be ignored. Without
// settings, triggers pass.
Collider2D* PassingCollider(b2Fixture* fixture, int32_t layerMask, const DepthRange& depth)
{
    Physics2DSettings* settings = GetPhysics2DSettings();
    if (fixture->IsSensor() && settings && !settings->GetRaycastsHitTriggers())
        return nullptr;
    Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
    GameObject* gameObject = collider ? collider->GetGameObject() : nullptr;
    if (!gameObject)
        return nullptr;
    const uint32_t layer = gameObject->GetLayer();
    // Layer 8 needs bit 256 of the mask. The test against 32 comes first because shifting a 32-bit
    // value that far is undefined.
    if (layer >= 32 || (uint32_t(layerMask) & (1u << layer)) == 0)
        return nullptr;
    const float z = DepthOf(collider);
    // Both bounds are inclusive, so equal bounds still select colliders at exactly that depth.
    if (z < depth.minimum || z > depth.maximum)
        return nullptr;
    return collider;
}

// Collects the colliders under a point. The world reports fixtures by bounding box, so each one
// still needs the exact TestPoint. A collider already in the output is passed over, which keeps
// one with several fixtures from appearing twice; returning true keeps the search going.
class OverlapPointQuery2D : public b2QueryCallback
{
  public:
    OverlapPointQuery2D(const b2Vec2& point, int32_t layerMask, DepthRange depth,
                        dynamic_array<Collider2D*>& out)
        : m_Point(point), m_LayerMask(layerMask), m_Depth(depth), m_Out(out)
    {
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = PassingCollider(fixture, m_LayerMask, m_Depth);
        if (!collider || std::find(m_Out.begin(), m_Out.end(), collider) != m_Out.end())
            return true;
        if (fixture->TestPoint(m_Point))
            m_Out.push_back(collider);
        return true;
    }

  private:
    b2Vec2 m_Point;
    int32_t m_LayerMask;
    DepthRange m_Depth;
    dynamic_array<Collider2D*>& m_Out;
};

// Keeps one hit per collider, the one with the smallest fraction. The output may already hold
// colliders that contain the start; their zero fraction cannot be beaten, so those entries stay.
class Raycast2DQuery : public b2RayCastCallback
{
  public:
    Raycast2DQuery(const b2Vec2& start, int32_t layerMask, DepthRange depth, dynamic_array<RaycastHit2D>& out)
        : m_Start(start), m_LayerMask(layerMask), m_Depth(depth), m_Out(out)
    {
    }
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override
    {
        Collider2D* collider = PassingCollider(fixture, m_LayerMask, m_Depth);
        if (!collider)
            return -1.0f; // skip this fixture and go on
        RaycastHit2D hit;
        hit.firstPoint = hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        // From (0, 0) to (10, 0), a crossing at (4, 0) has fraction 0.4 and distance 4.
        hit.distance = fraction == 0.0f ? 0.0f : (point - m_Start).Length();
        hit.fraction = fraction;
        hit.collider = collider;
        for (RaycastHit2D& existing : m_Out)
        {
            if (existing.collider != collider)
                continue;
            // The world reports fixtures in no order of distance, so a later fixture of the same
            // collider can be the nearer one.
            if (existing.fraction > fraction)
                existing = hit;
            return 1.0f;
        }
        m_Out.push_back(hit);
        return 1.0f; // every crossing, not only the nearest
    }

  private:
    b2Vec2 m_Start;
    int32_t m_LayerMask;
    DepthRange m_Depth;
    dynamic_array<RaycastHit2D>& m_Out;
};

void SortByDepth(dynamic_array<Collider2D*>& colliders)
{
    // Stable, so colliders at equal depth keep the order in which the world reported them.
    std::stable_sort(colliders.begin(), colliders.end(),
                     [](Collider2D* a, Collider2D* b) { return DepthOf(a) < DepthOf(b); });
}
} // namespace

int Physics2DManager::OverlapPointAll(const Vector2f& point, int32_t layerMask, float minDepth,
                                      float maxDepth, dynamic_array<Collider2D*>& colliders)
{
    // Cleared before the checks, so a query that cannot run also leaves an empty result.
    colliders.clear();
    b2World* world = GetPhysics2DWorld();
    if (!world || !IsFinite2D(point))
        return 0;
    const b2Vec2 p(point.x, point.y);
    OverlapPointQuery2D query(p, layerMask, Normalise(minDepth, maxDepth), colliders);
    b2AABB box;
    // A box of zero size is enough to find every fixture whose bounds contain the point.
    box.lowerBound = box.upperBound = p;
    world->QueryAABB(&query, box);
    SortByDepth(colliders);
    return int(colliders.size());
}

Collider2D* Physics2DManager::OverlapPoint(const Vector2f& point, int32_t layerMask, float minDepth,
                                           float maxDepth)
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    OverlapPointAll(point, layerMask, minDepth, maxDepth, colliders);
    return colliders.empty() ? nullptr : colliders[0];
}

int Physics2DManager::LinecastAll(const Vector2f& start, const Vector2f& end, int32_t layerMask,
                                  float minDepth, float maxDepth, dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    b2World* world = GetPhysics2DWorld();
    if (!world || !IsFinite2D(start) || !IsFinite2D(end))
        return 0;
    const b2Vec2 s(start.x, start.y), e(end.x, end.y);
    // Runs from end to start, so the normal given to colliders holding the start faces back along
    // the segment: (0, 0) to (10, 0) gives (-1, 0).
    const b2Vec2 along = s - e;
    const bool degenerate = along.LengthSquared() <= kDegenerateSquared;
    Vector2f normal;
    if (!degenerate)
    {
        const float length = along.Length();
        normal = Vector2f(along.x / length, along.y / length);
    }
    dynamic_array<Collider2D*> holding(kMemTempAlloc);
    // Box2D's ray cast reports no hit for a circle or polygon that already contains the start, so
    // those colliders are found by a point query.
    OverlapPointAll(start, layerMask, minDepth, maxDepth, holding);
    for (Collider2D* collider : holding)
    {
        RaycastHit2D hit;
        hit.firstPoint = hit.point = start;
        hit.normal = normal;
        hit.collider = collider;
        hits.push_back(hit);
    }
    // Box2D asserts on a ray without length, so a point-like segment ends with the overlaps alone.
    if (degenerate)
        return int(hits.size());
    Raycast2DQuery query(s, layerMask, Normalise(minDepth, maxDepth), hits);
    world->RayCast(&query, s, e);
    // Stable, so the colliders holding the start, pushed first, stay ahead of other hits with
    // fraction 0.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    return int(hits.size());
}

// Works in two passes. The ray's shadow on the xy plane, limited to the depths it covers, gives
// the candidates; each is then tested at the point where the ray reaches its plane. A ray straight
// along z has a point for a shadow, which LinecastAll answers with its overlap query.
int Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                         int32_t layerMask, dynamic_array<RaycastHit2D>& hits)
{
    hits.clear();
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z) ||
        !std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
        std::isnan(distance))
        return 0;
    Vector3f d = direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A zero direction stays zero, so it covers no depth and leaves at the check below.
    if (length > 0.0f)
        d = Vector3f(d.x / length, d.y / length, d.z / length);
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    // An infinite distance is cut to 100000 units to keep the segment's end finite.
    const float reach = unbounded ? 100000.0f : distance;
    const float scale = unbounded ? 1.0f : 1.0f / distance;
    const float endZ = origin.z + d.z * reach;
    // Written as a negated comparison so that a NaN end depth also returns here.
    if (!(std::fabs(origin.z - endZ) >= 0.000001f))
        return 0;
    dynamic_array<RaycastHit2D> crossed(kMemTempAlloc);
    LinecastAll(Vector2f(origin.x, origin.y), Vector2f(origin.x + d.x * reach, origin.y + d.y * reach),
                layerMask, origin.z, endZ, crossed);
    const bool towardsLarger = endZ > origin.z;
    std::stable_sort(crossed.begin(), crossed.end(),
                     [towardsLarger](const RaycastHit2D& a, const RaycastHit2D& b)
                     {
                         return towardsLarger ? DepthOf(a.collider) < DepthOf(b.collider)
                                              : DepthOf(a.collider) > DepthOf(b.collider);
                     });
    for (RaycastHit2D hit : crossed)
    {
        const float z = DepthOf(hit.collider);
        // A nearly flat ray can still cover enough depth over a long reach to get this far;
        // dividing by so small a slope would throw the point far off.
        if (std::fabs(d.z) < 0.000001f)
            continue;
        const float t = (z - origin.z) / d.z;
        // Drops colliders in the origin's own plane as well as those behind it.
        if (!(t > 0.0f))
            continue;
        const Vector2f q(origin.x + d.x * t, origin.y + d.y * t);
        // From (0, 0, -10) along (1, 0, 1), the shadow crosses a small collider at x = 2, z = 0,
        // but the ray reaches z = 0 at x = 10, so the collider is dropped.
        if (!hit.collider->OverlapPoint(q))
            continue;
        hit.point = q;
        // t is in world units along the unit direction. At t = 10 a distance of 20 gives 0.5,
        // while an infinite distance leaves 10.
        hit.distance = hit.fraction = t * scale;
        hits.push_back(hit);
    }
    return int(hits.size());
}

int Physics2DManager::GetRayIntersectionNonAlloc(const Vector3f& origin, const Vector3f& direction,
                                                 float distance, int32_t layerMask, RaycastHit2D* results,
                                                 int length)
{
    if (!results || length <= 0)
        return 0;
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    GetRayIntersection(origin, direction, distance, layerMask, hits);
    // Hits beyond the array are dropped from the far end of the ray: 5 hits with length 3 return
    // the first 3. Entries past the returned count are left untouched.
    const int count = std::min(length, int(hits.size()));
    std::copy(hits.begin(), hits.begin() + count, results);
    return count;
}
