#pragma once
// Free functions on boxes, planes, frustum corners and polygons that the renderers, the culling
// and the shadow code share, and the scheduling of delayed destruction. 32-bit floats; matrices
// are column-major with the translation in elements 12, 13, 14.
//
// Corner orders: a frustum's 8 corners are the near face then the far face, each face (-x, -y),
// (+x, -y), (+x, +y), (-x, +y) of the clip cube; a box's corners run x fastest, then y, then z.
// A plane (n, d) has a point in front when dot(n, p) + d >= 0.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "Runtime/Rendering/AABB.h"

class Object;

struct Plane
{
    Vector3f normal;
    float distance = 0.0f;
    Plane() = default;
    Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

// Boxes.
float ClosestPointToAABB(const Vector3f& point, const AABB& box, Vector3f& closest);
float SqrDistanceToAABB(const AABB& box, const Vector3f& point);
void GetAABBCorners(const AABB& box, Vector3f corners[8]);
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f corners[8]);
void EncapsulatePoint(AABB& box, const Vector3f& point);
MinMaxAABB MergeMinMaxAABB(const MinMaxAABB& first, const MinMaxAABB& second);
AABB TransformAABB(const AABB& box, const Matrix4x4f& matrix);
AABB TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix);
// The same eight-corner transform under the name the particle modules call it by; one body.
inline AABB TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix)
{
    return TransformAABBSlow(box, matrix);
}
AABB TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
bool IntersectAABBSphere(const AABB& box, const Vector3f& center, float radius);
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);

// Planes, segments and polygons.
float PlaneDistancePenetration(const Vector3f& point, const Plane* planes, int count);
bool IntersectRayPlane(const Vector3f& origin, const Vector3f& direction, const Plane& plane, float& t);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
// Clips the polygon (at most 255 points in and out); the points created on the plane are also
// appended to newPoints (up to its capacity newCapacity, counted in newCount). True when points remain.
bool ClipPolygonByPlane(const Vector3f* points, int count, const Plane& plane, Vector3f* out,
                        uint8_t& outCount, Vector3f* newPoints, uint8_t& newCount, int outCapacity = 255,
                        int newCapacity = 255);
bool ClipRangeByPlane(float& t0, float& t1, float numerator, float denominator);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Frustums and shadow fitting.
void GetFrustumCorners(const Matrix4x4f& inverseViewProjection, Vector3f corners[8]);
void GetFrustumSlice(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f slice[8]);
void GetPlaneCorners(const Matrix4x4f& matrix, float distance, float halfSize, Vector3f corners[4]);
void ClipPolygonsAndBound(const Vector3f* const* polygons, const int* counts, int polygonCount,
                          const Plane& plane, const Matrix4x4f& projection, MinMaxAABB& bounds);
void ClipHullByBox(const Vector3f frustum[8], const Vector3f& direction, const MinMaxAABB& box,
                   dynamic_array<Vector3f>& out);
void BoundingSphereOfSlice(const Vector3f corners[8], Vector3f& center, float& radius);
// False (centre zero, radius 0) when the four points lie in one plane.
bool SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);

// Destroys the object (by its instance ID) once the delay has passed.
void QueueDelayedDestroy(Object* object, float delay);
