// The shared geometry helpers: box transforms and merges, intersection tests, polygon clipping,
// frustum corners, the hull of a frustum clipped by a box and spheres through four points.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Rendering/GeometryHelpers.h"

namespace
{
// The tolerance applies to each axis separately, not to the length of the difference. Results that
// went through the rounded quaternion 0.70710678 need it.
void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(GeometryHelpersTests, BoxesTransformMergeAndMeasure)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(2, 1, 0.5f));
    Matrix4x4f turn;
    // A quarter turn about z, taking +x to +y: the centre (1, 0, 0) goes to (0, 1, 0) and then
    // moves by 3 in z, while the extents 2 and 1 trade places.
    turn.SetTR(Vector3f(0, 0, 3), Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    const AABB turned = TransformAABB(box, turn);
    ExpectNear(turned.m_Center, Vector3f(0, 1, 3));
    ExpectNear(turned.m_Extent, Vector3f(1, 2, 0.5f));
    const AABB slow = TransformAABBSlow(box, turn);
    ExpectNear(slow.m_Extent, turned.m_Extent);
    const AABB posed =
        TransformAABBByPose(box, Vector3f(0, 0, 3), Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    ExpectNear(posed.m_Center, turned.m_Center);
    // The round trip restores the box because a quarter turn only swaps axes. At an angle in
    // between, the enclosing box would grow on each trip.
    const AABB back =
        InverseTransformAABBByPose(posed, Vector3f(0, 0, 3), Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    ExpectNear(back.m_Center, box.m_Center);
    ExpectNear(back.m_Extent, box.m_Extent);

    // A default-constructed box counts as empty. Merging two of them must stay invalid, and
    // merging one with a real box must leave the real box unchanged.
    const MinMaxAABB invalid, valid(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(MergeMinMaxAABB(invalid, invalid).IsValid());
    EXPECT_EQ(MergeMinMaxAABB(invalid, valid).m_Max, Vector3f(1, 1, 1));
    EXPECT_EQ(MergeMinMaxAABB(valid, MinMaxAABB(Vector3f(-1, 2, 0), Vector3f(0, 3, 0))).m_Max,
              Vector3f(1, 3, 1));

    Vector3f closest;
    // The result is a squared distance: the box spans x from -1 to 3, so the point at 5 is 2 away
    // and gives 4.
    EXPECT_EQ(ClosestPointToAABB(Vector3f(5, 0, 0), box, closest), 4.0f);
    EXPECT_EQ(closest, Vector3f(3, 0, 0));
    EXPECT_EQ(SqrDistanceToAABB(box, Vector3f(0, 0, 0)), 0.0f);
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    // The corners checked here fit an order where bit 0 of the index picks maximum x, bit 1
    // maximum y and bit 2 maximum z: 6 is binary 110, so minimum x with maximum y and z.
    EXPECT_EQ(corners[0], Vector3f(-1, -1, -0.5f));
    EXPECT_EQ(corners[1], Vector3f(3, -1, -0.5f));
    EXPECT_EQ(corners[6], Vector3f(-1, 1, 0.5f));
    AABB grown = box;
    EncapsulatePoint(grown, Vector3f(0, 5, 0));
    EXPECT_EQ(grown.GetMax(), Vector3f(3, 5, 0.5f));
}

TEST(GeometryHelpersTests, IntersectionsAreStrictUnlessInclusive)
{
    const AABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), touching(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(a, touching));
    EXPECT_TRUE(IntersectAABBAABBInclusive(a, touching));
    // The nearest box point is (1, 0, 0), 0.5 from the centre. A radius of 0.6 reaches past it,
    // while 0.5 only touches and so does not count.
    EXPECT_TRUE(IntersectAABBSphere(a, Vector3f(1.5f, 0, 0), 0.6f));
    EXPECT_FALSE(IntersectAABBSphere(a, Vector3f(1.5f, 0, 0), 0.5f));
    // The inside of a plane is where normal · p + d is positive: here x > 1.5 and x < 10. The box
    // ends at x = 1, wholly outside the first plane.
    const Plane planes[2] = {Plane(Vector3f(1, 0, 0), -1.5f), Plane(Vector3f(-1, 0, 0), 10)};
    EXPECT_FALSE(IntersectAABBPlanes(a, planes, 2));
    // The last argument is a bit mask, not a count: 2 tests only planes[1], and 1 tests only
    // planes[0].
    EXPECT_TRUE(IntersectAABBPlaneMask(a, planes, 2));
    EXPECT_FALSE(IntersectAABBPlaneMask(a, planes, 1));
    // The origin is at -1.5 from the first plane and +10 from the second, so the depth is 1.5. At
    // x = 2 both distances are positive and the depth is 0.
    EXPECT_EQ(PlaneDistancePenetration(Vector3f(0, 0, 0), planes, 2), 1.5f);
    EXPECT_EQ(PlaneDistancePenetration(Vector3f(2, 0, 0), planes, 2), 0.0f);

    float t = 0;
    EXPECT_TRUE(IntersectRayPlane(Vector3f(0, 0, 0), Vector3f(1, 0, 0), planes[0], t));
    EXPECT_EQ(t, 1.5f);
    EXPECT_FALSE(IntersectRayPlane(Vector3f(0, 0, 0), Vector3f(0, 1, 0), planes[0], t));
    Vector3f point;
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(3, 0, 0), planes[0], point));
    EXPECT_EQ(point, Vector3f(1.5f, 0, 0));
    // The segment ends at x = 1, short of the plane at 1.5, though the infinite line would cross
    // it.
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(1, 0, 0), planes[0], point));

    float t0 = 0, t1 = 1;
    // The range keeps each t with a - t * b >= 0 for the last two arguments: -0.5 + t >= 0 raises
    // t0 to 0.5. The next call relies on that value, since t <= 0.25 then leaves nothing.
    EXPECT_TRUE(ClipRangeByPlane(t0, t1, -0.5f, -1.0f));
    EXPECT_EQ(t0, 0.5f);
    EXPECT_FALSE(ClipRangeByPlane(t0, t1, 0.25f, 1.0f));
    // With a zero slope t has no influence, so the sign of the constant alone decides.
    EXPECT_TRUE(ClipRangeByPlane(t0, t1, 1.0f, 0.0f));
    EXPECT_FALSE(ClipRangeByPlane(t0, t1, -1.0f, 0.0f));
    EXPECT_EQ(TriangleArea(Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 3, 0)), 3.0f);
}

TEST(GeometryHelpersTests, ATriangleCutByAPlaneBecomesAQuadrilateralWithTwoNewPoints)
{
    const Vector3f triangle[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    const Plane plane(Vector3f(-1, 0, 0), 1); // x <= 1
    Vector3f out[8], created[8];
    uint8_t count = 0, createdCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(triangle, 3, plane, out, count, created, createdCount));
    ASSERT_EQ(count, 4);
    EXPECT_EQ(createdCount, 2);
    // The output starts with the cut on the first edge, not with the first input vertex. The cut
    // on the second edge follows at (1, 1, 0), then the kept vertex (0, 2, 0).
    EXPECT_EQ(out[0], Vector3f(1, 0, 0));
    EXPECT_EQ(out[1], Vector3f(1, 1, 0));
    EXPECT_EQ(out[2], Vector3f(0, 2, 0));
    // Two points do not form a polygon, so the clip reports failure.
    EXPECT_FALSE(ClipPolygonByPlane(triangle, 2, plane, out, count, created, createdCount));
}

TEST(GeometryHelpersTests, FrustumCornersSlicesAndPlaneCorners)
{
    Vector3f corners[8];
    GetFrustumCorners(Matrix4x4f(), corners);
    // Indices run around each face, 0 to 3 near and 4 to 7 far, unlike the order of
    // GetAABBCorners.
    EXPECT_EQ(corners[0], Vector3f(-1, -1, -1));
    EXPECT_EQ(corners[2], Vector3f(1, 1, -1));
    EXPECT_EQ(corners[7], Vector3f(-1, 1, 1));
    Vector3f slice[8];
    // The fractions run along the edges from near to far: z = -1 + 0.25 * 2 = -0.5 and z = -1 +
    // 0.5 * 2 = 0.
    GetFrustumSlice(corners, 0.25f, 0.5f, slice);
    EXPECT_EQ(slice[0], Vector3f(-1, -1, -0.5f));
    EXPECT_EQ(slice[4], Vector3f(-1, -1, 0));
    Matrix4x4f pose;
    pose.SetTranslate(Vector3f(0, 0, 1));
    Vector3f quad[4];
    GetPlaneCorners(pose, 2, 0.5f, quad);
    EXPECT_EQ(quad[0], Vector3f(-0.5f, -0.5f, 3));
    EXPECT_EQ(quad[2], Vector3f(0.5f, 0.5f, 3));

    MinMaxAABB bounds;
    const Vector3f* polygons[1] = {quad};
    const int counts[1] = {4};
    // The plane keeps x >= 0, so the quad loses its left half and the minimum x moves from -0.5 to
    // 0.
    ClipPolygonsAndBound(polygons, counts, 1, Plane(Vector3f(1, 0, 0), 0), Matrix4x4f(), bounds);
    EXPECT_EQ(bounds.m_Min, Vector3f(0, -0.5f, 3));
    EXPECT_EQ(bounds.m_Max, Vector3f(0.5f, 0.5f, 3));
}

TEST(GeometryHelpersTests, AFrustumClippedByABoxGivesItsFaceCornersAndTheirExits)
{
    Matrix4x4f scale;
    scale.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    Vector3f corners[8];
    GetFrustumCorners(scale, corners);
    dynamic_array<Vector3f> points;
    const MinMaxAABB box(Vector3f(-2, -2, -2), Vector3f(2, 2, 2));
    ClipHullByBox(corners, Vector3f(0, 0, 1), box, points);
    // Six faces of four corners, each corner followed by its exit point on the box: 6 * 4 * 2 =
    // 48.
    ASSERT_EQ(points.size(), 48u);
    // Each of the six clips starts the face one corner later: the near face comes out from corner 2.
    EXPECT_EQ(points[0], corners[2]);
    ExpectNear(points[1], Vector3f(corners[2].x, corners[2].y, -2));
    // The array still holds the 48 points of the previous call, so this also checks that old
    // results are dropped.
    ClipHullByBox(corners, Vector3f(0, 0, 1), MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), points);
    EXPECT_TRUE(points.empty());
    // Half the frustum inside: the cut adds a face of its own.
    ClipHullByBox(corners, Vector3f(0, 1, 0), MinMaxAABB(Vector3f(0, -2, -2), Vector3f(2, 2, 2)), points);
    // Without this the loop below would pass on an empty result.
    ASSERT_FALSE(points.empty());
    for (const Vector3f& p : points)
        EXPECT_GE(p.x, -1e-6f);
}

TEST(GeometryHelpersTests, SpheresThroughFourPointsAndAroundSlices)
{
    // Each point lies exactly 1 from (2, 2, 1).
    const Vector3f four[4] = {{3, 2, 1}, {1, 2, 1}, {2, 3, 1}, {2, 2, 2}};
    Vector3f center;
    float radius = 0;
    ASSERT_TRUE(SphereThroughFourPoints(four, center, radius));
    ExpectNear(center, Vector3f(2, 2, 1));
    EXPECT_NEAR(radius, 1.0f, 1e-6f);
    // Four points in one plane do not determine a single sphere.
    const Vector3f flat[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_FALSE(SphereThroughFourPoints(flat, center, radius));

    // A slice whose far diagonal's sphere holds the near corners.
    Vector3f corners[8];
    Matrix4x4f identity;
    GetFrustumCorners(identity, corners);
    // Only the near face shrinks. Its corners end up about 1.11 from the far centre (0, 0, 1),
    // inside the radius of about 1.41; unshrunk they would be about 2.45 away.
    for (int i = 0; i < 4; ++i)
        corners[i] = corners[i] * 0.1f;
    BoundingSphereOfSlice(corners, center, radius);
    ExpectNear(center, (corners[5] + corners[7]) * 0.5f);
    EXPECT_NEAR(radius, Magnitude(corners[7] - corners[5]) * 0.5f, 1e-5f);
}
