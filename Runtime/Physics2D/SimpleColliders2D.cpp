// The box, circle and edge colliders.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ColliderFitting2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonPoints2D.h"
#include "Runtime/Player/Serialize/ObjectTransfers.h"

namespace
{
constexpr float kMinimumSize = 0.0001f;
constexpr float kMaximumSize = 1000000.0f;
// Points closer than this (squared) are one point to the world's chains and edges.
constexpr float kWeldDistanceSquared = 5.0249997e-5f;

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// NaN becomes the lower bound.
float ClampSize(float value)
{
    return value >= kMinimumSize ? std::min(value, kMaximumSize) : kMinimumSize;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Box

void BoxCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(1.0f, 1.0f);
    m_Center = Vector2f();
}

void BoxCollider2D::ResetToBounds()
{
    Vector3f center, extents;
    Vantu::GameObject* gameObject = GetGameObject();
    Vector2f size(1.0f, 1.0f), middle;
    if (gameObject && GetLocalBoundsForCollider2D(*gameObject, center, extents))
    {
        // Stored as fitted, without the setter's lower bound: a flat renderer gives a side of 0
        // and the box then builds nothing.
        size = Vector2f(2.0f * extents.x, 2.0f * extents.y);
        middle = Vector2f(center.x, center.y);
    }
    if (size == m_Size && middle == m_Center)
        return;
    m_Size = size;
    m_Center = middle;
    Recreate(true, nullptr);
}

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (!IsFinite(m_Size))
        m_Size = Vector2f(1.0f, 1.0f);
    else
        m_Size = Vector2f(std::max(m_Size.x, kMinimumSize), std::max(m_Size.y, kMinimumSize));
    if (!IsFinite(m_Center))
        m_Center = Vector2f();
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    if (size == m_Size)
        return;
    // A NaN or negative component would hand the world a degenerate box.
    m_Size = Vector2f(size.x >= kMinimumSize ? size.x : kMinimumSize,
                      size.y >= kMinimumSize ? size.y : kMinimumSize);
    Recreate(true, nullptr);
}

void BoxCollider2D::SetCenter(const Vector2f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    Recreate(true, nullptr);
}

void BoxCollider2D::CreateShapes(Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    b2Body* body;
    Matrix4x4f toBody;
    FindAttachedBody(ignore, body, toBody);
    const float hw = m_Size.x * 0.5f, hh = m_Size.y * 0.5f;
    const float cx = m_Center.x, cy = m_Center.y;
    const b2Vec2 corners[4] = {MapToBody(toBody, cx - hw, cy - hh), MapToBody(toBody, cx + hw, cy - hh),
                               MapToBody(toBody, cx + hw, cy + hh), MapToBody(toBody, cx - hw, cy + hh)};
    b2Vec2 welded[8];
    int weldedCount = 0;
    if (!ValidatePolygonPoints(corners, 4, welded, &weldedCount))
    {
        m_ShapeStatus = kNoShapeBuilt;
        return;
    }
    b2PolygonShape shape;
    shape.Set(welded, weldedCount);
    b2FixtureDef definition = MakeFixtureDefinition();
    definition.shape = &shape;
    CreateFixtures(definition, body, nullptr, 0);
}

// ---------------------------------------------------------------------------------------------
// Circle

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector2f();
}

void CircleCollider2D::ResetToBounds()
{
    Vector3f center, extents;
    Vantu::GameObject* gameObject = GetGameObject();
    if (gameObject && GetLocalBoundsForCollider2D(*gameObject, center, extents))
    {
        SetRadius(std::max(extents.x, extents.y));
        SetCenter(Vector2f(center.x, center.y));
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector2f());
}

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = ClampSize(m_Radius);
    if (!IsFinite(m_Center))
        m_Center = Vector2f();
}

void CircleCollider2D::SetRadius(float radius)
{
    radius = ClampSize(radius);
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    Recreate(true, nullptr);
}

void CircleCollider2D::SetCenter(const Vector2f& center)
{
    if (center == m_Center)
        return;
    m_Center = center;
    Recreate(true, nullptr);
}

void CircleCollider2D::CreateShapes(Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    b2Body* body;
    Matrix4x4f toBody;
    FindAttachedBody(ignore, body, toBody);
    const Vector3f scale = GetGameObject()->GetTransform()->GetLossyScale();
    b2CircleShape shape;
    shape.m_p = MapToBody(toBody, m_Center.x, m_Center.y);
    shape.m_radius = ClampSize(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
    // A centre set from script is not checked, and a degenerate transform maps even a finite
    // one to NaN or infinity: a fixture there would give the world's broad phase a non-finite
    // box, which corrupts its tree. No shape is built instead.
    if (!std::isfinite(shape.m_p.x) || !std::isfinite(shape.m_p.y))
    {
        m_ShapeStatus = kNoShapeBuilt;
        return;
    }
    b2FixtureDef definition = MakeFixtureDefinition();
    definition.shape = &shape;
    CreateFixtures(definition, body, nullptr, 0);
}

// ---------------------------------------------------------------------------------------------
// Edge

EdgeCollider2D::EdgeCollider2D(MemoryLabel label) : Collider2D(label), m_Points(label)
{
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0.0f));
    m_Points.push_back(Vector2f(0.5f, 0.0f));
}

void EdgeCollider2D::ResetToBounds()
{
    Vector3f center, extents;
    Vantu::GameObject* gameObject = GetGameObject();
    if (!gameObject || !GetLocalBoundsForCollider2D(*gameObject, center, extents))
        return;
    // Narrower than this, the edge would collapse to a point: the default edge instead.
    Vector2f points[2] = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
    if (!(extents.x < 5.0249997e-5f))
    {
        points[0] = Vector2f(center.x - extents.x, center.y);
        points[1] = Vector2f(center.x + extents.x, center.y);
    }
    SetPoints(points, 2);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (!points || count < 2)
        return false;
    m_Points.assign(points, points + count);
    Recreate(true, nullptr);
    return true;
}

// The world's chains are one-sided, so the edge is built as one two-sided segment fixture per
// kept pair of points; contacts still report one record per partner collider.
void EdgeCollider2D::CreateShapes(Rigidbody2D* ignore)
{
    if (!IsGameObjectActive())
        return;
    if (m_Points.size() < 2)
    {
        m_ShapeStatus = kNoShapeBuilt;
        return;
    }
    b2Body* body;
    Matrix4x4f toBody;
    FindAttachedBody(ignore, body, toBody);
    dynamic_array<b2Vec2> kept(kMemTempAlloc);
    for (const Vector2f& point : m_Points)
    {
        const b2Vec2 mapped = MapToBody(toBody, point.x, point.y);
        // A NaN point is left to the distance test (a NaN distance keeps nothing more), but an
        // infinite one passes it and would hand the world an infinite segment, which corrupts
        // its broad phase: such a point is dropped.
        if (std::isinf(mapped.x) || std::isinf(mapped.y))
            continue;
        if (kept.empty() || b2DistanceSquared(mapped, kept.back()) > kWeldDistanceSquared)
            kept.push_back(mapped);
    }
    if (kept.size() < 2)
    {
        m_ShapeStatus = kNoShapeBuilt;
        return;
    }
    std::vector<b2EdgeShape> edges(kept.size() - 1);
    dynamic_array<const b2Shape*> shapes(kMemTempAlloc);
    for (size_t i = 0; i + 1 < kept.size(); ++i)
    {
        edges[i].SetTwoSided(kept[i], kept[i + 1]);
        shapes.push_back(&edges[i]);
    }
    b2FixtureDef definition = MakeFixtureDefinition();
    CreateFixtures(definition, body, shapes.data(), int(shapes.size()));
}

// ---------------------------------------------------------------------------------------------

namespace
{
template <class T> void RegisterShapeClass()
{
    RegisterObjectClass<T>();
    RegisterObjectTransfers<T>();
}
} // namespace

void RegisterClass_BoxCollider2D()
{
    RegisterClassCallbacks(ClassID_BoxCollider2D, &RegisterShapeClass<BoxCollider2D>, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_CircleCollider2D()
{
    RegisterClassCallbacks(ClassID_CircleCollider2D, &RegisterShapeClass<CircleCollider2D>, nullptr, nullptr,
                           nullptr);
}

void RegisterClass_EdgeCollider2D()
{
    RegisterClassCallbacks(ClassID_EdgeCollider2D, &RegisterShapeClass<EdgeCollider2D>, nullptr, nullptr,
                           nullptr);
}
