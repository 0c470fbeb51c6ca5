// Point, segment and camera-ray queries: which colliders they return and in which order.
#include <cmath>
#include <limits>

#include "Physics2D/Physics2DTestSupport.h"

namespace
{
using Vantu::GameObject;

// All 32 bits are set in -1, so the mask lets layers 0 to 31 through.
constexpr int32_t kAllLayers = -1;
// Serves twice: as -kInfinity to kInfinity it leaves the depth range open, and as a ray's distance
// it sets no far end.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Physics2DQueryTests : Physics2DFixture
{
    Physics2DManager& Manager() { return *GetPhysics2DManager(); }
    // The box is 2 by 2, so it reaches 1 to each side of the position, and the position's z is the
    // depth the queries sort and filter by. It has no rigidbody, which keeps it where it was put.
    Collider2D* At(const char* name, const Vector3f& position, bool trigger = false, int32_t layer = 0)
    {
        return ColliderOf<Collider2D>(NewBox(name, position, false, Vector2f(2, 2), trigger, layer));
    }
};

// Both boxes cover (0.2, 0): "far" spans x from -1 to 1 and "near" from -0.5 to 1.5. The deeper
// one is made first, so an answer in creation order would fail.
TEST_F(Physics2DQueryTests, PointQueriesSortByDepthAndHonourTheRange)
{
    Collider2D* far = At("far", Vector3f(0, 0, 5));
    Collider2D* near = At("near", Vector3f(0.5f, 0, 1));
    At("elsewhere", Vector3f(10, 0, 0));
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    EXPECT_EQ(Manager().OverlapPointAll(Vector2f(0.2f, 0), kAllLayers, -kInfinity, kInfinity, found), 2);
    EXPECT_EQ(found[0], near);
    EXPECT_EQ(found[1], far);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.2f, 0), kAllLayers, -kInfinity, kInfinity), near);
    // A reversed range is the same range.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.2f, 0), kAllLayers, 3, -3), near);
    // The range 2 to 6 leaves out depth 1 and keeps depth 5, so the box behind becomes the answer.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0.2f, 0), kAllLayers, 2, 6), far);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(5, 5), kAllLayers, -kInfinity, kInfinity), nullptr);
}

TEST_F(Physics2DQueryTests, MasksAndTriggerSettingFilterEveryQuery)
{
    Collider2D* top = At("top", Vector3f(0, 0, 0), false, 31);
    Collider2D* trigger = At("trigger", Vector3f(5, 0, 0), true);
    // Layer 31 is the sign bit of the mask, hence the cast from unsigned. A test for a mask above
    // zero would lose this layer.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0, 0), int32_t(0x80000000u), -kInfinity, kInfinity), top);
    // The complement of the mask above: layers 0 to 30, without the one the box is on.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0, 0), 0x7FFFFFFF, -kInfinity, kInfinity), nullptr);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(5, 0), kAllLayers, -kInfinity, kInfinity), trigger);
    EXPECT_EQ(
        Manager().LinecastAll(Vector2f(-5, 0), Vector2f(10, 0), kAllLayers, -kInfinity, kInfinity, hits), 2);
    // The same point and segment are asked again with only this setting changed, so the trigger
    // alone accounts for the drop from two hits to one.
    settings->SetRaycastsHitTriggers(false);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(5, 0), kAllLayers, -kInfinity, kInfinity), nullptr);
    EXPECT_EQ(
        Manager().LinecastAll(Vector2f(-5, 0), Vector2f(10, 0), kAllLayers, -kInfinity, kInfinity, hits), 1);
    EXPECT_EQ(hits[0].collider, top);
}

// The box at x 8 is made before the one at x 4, so the expected order can come only from the
// fraction along the segment.
TEST_F(Physics2DQueryTests, LinecastsReportEachColliderOnceByFraction)
{
    Collider2D* start = At("start", Vector3f(0, 0, 0));
    Collider2D* second = At("second", Vector3f(8, 0, 0));
    Collider2D* first = At("first", Vector3f(4, 0, 0));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    ASSERT_EQ(Manager().LinecastAll(Vector2f(0, 0), Vector2f(10, 0), kAllLayers, -kInfinity, kInfinity, hits),
              3);
    EXPECT_EQ(hits[0].collider, start);
    // The segment starts inside this box, so there is no face to enter by: the hit sits at the
    // start with fraction 0 and its normal points back against the cast, (-1, 0) for a cast along
    // +x.
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].normal, Vector2f(-1, 0));
    EXPECT_EQ(hits[1].collider, first);
    EXPECT_NEAR(hits[1].point.x, 3.0f, 0.02f); // the near face, not the far one
    // The box at x 4 begins at x 3, so on a segment 10 long the fraction is 3 / 10 and the
    // distance 3. The far face at x 5 would give 0.5.
    EXPECT_NEAR(hits[1].fraction, 0.3f, 0.002f);
    EXPECT_NEAR(hits[1].distance, 3.0f, 0.02f);
    EXPECT_EQ(hits[1].normal, Vector2f(-1, 0));
    EXPECT_EQ(hits[2].collider, second);
}

TEST_F(Physics2DQueryTests, CameraRaysMeetCollidersInTheirPlanes)
{
    Collider2D* sprite = At("sprite", Vector3f(0, 0, 0));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // Straight along +z: the 2D segment is degenerate.
    ASSERT_EQ(Manager().GetRayIntersection(Vector3f(0.5f, 0.5f, -10), Vector3f(0, 0, 1), kInfinity,
                                           kAllLayers, hits),
              1);
    EXPECT_EQ(hits[0].collider, sprite);
    EXPECT_EQ(hits[0].point, Vector2f(0.5f, 0.5f));
    // With no finite distance to divide by, the fraction is the distance itself: from z -10 to the
    // plane at z 0 is 10.
    EXPECT_FLOAT_EQ(hits[0].fraction, 10.0f);
    EXPECT_FLOAT_EQ(hits[0].distance, 10.0f);
    // The ray meets the collider's plane inside its outline and crosses no edge, so the normal
    // stays zero.
    EXPECT_EQ(hits[0].normal, Vector2f(0, 0));
    // With a finite distance, fraction and distance are scaled by it.
    ASSERT_EQ(
        Manager().GetRayIntersection(Vector3f(0.5f, 0.5f, -10), Vector3f(0, 0, 2), 20, kAllLayers, hits), 1);
    // The plane is 10 away and the distance is 20, hence 0.5. The direction's length of 2 must not
    // count: multiplied by 20 as it stands it would reach 40 and give 0.25.
    EXPECT_FLOAT_EQ(hits[0].fraction, 0.5f);
    // No change of depth: nothing.
    EXPECT_EQ(
        Manager().GetRayIntersection(Vector3f(-5, 0, 0), Vector3f(1, 0, 0), kInfinity, kAllLayers, hits), 0);
}

TEST_F(Physics2DQueryTests, RaysMeetThePlanesInTravelOrder)
{
    Collider2D* five = At("five", Vector3f(0, 0, 5));
    Collider2D* one = At("one", Vector3f(0, 0, 1));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The planes at z 1 and z 5 are 11 and 15 away along z. The slant shifts x by only 0.15 at the
    // farther one, so both boxes are still met.
    ASSERT_EQ(
        Manager().GetRayIntersection(Vector3f(0, 0, -10), Vector3f(0.01f, 0, 1), kInfinity, kAllLayers, hits),
        2);
    EXPECT_EQ(hits[0].collider, one);
    EXPECT_EQ(hits[1].collider, five);
    ASSERT_EQ(
        Manager().GetRayIntersection(Vector3f(0, 0, 10), Vector3f(0, 0, -1), kInfinity, kAllLayers, hits), 2);
    // Coming from z 10 the order turns round, so hits follow the ray and not ascending z. The
    // array still held the previous ray's hits, which the new ones replace.
    EXPECT_EQ(hits[0].collider, five);
    RaycastHit2D buffer[2];
    // A marker no hit would produce: if it survives, nothing was written beyond the capacity of 1
    // passed below.
    buffer[1].fraction = -7;
    // Two colliders are hit but there is room for one: the first in travel order is kept and the
    // count is what was written, not what was met.
    EXPECT_EQ(Manager().GetRayIntersectionNonAlloc(Vector3f(0, 0, 10), Vector3f(0, 0, -1), kInfinity,
                                                   kAllLayers, buffer, 1),
              1);
    EXPECT_EQ(buffer[0].collider, five);
    EXPECT_EQ(buffer[1].fraction, -7); // untouched
    EXPECT_EQ(Manager().GetRayIntersectionNonAlloc(Vector3f(0, 0, 10), Vector3f(0, 0, -1), kInfinity,
                                                   kAllLayers, buffer, 0),
              0);
}
// Each ray has one bad component: an infinite x, a NaN x, a NaN z, then a NaN direction. The box
// at the origin would be hit if the bad values were replaced by zero.
TEST_F(Physics2DQueryTests, NonFiniteQueriesFindNothing)
{
    At("origin", Vector3f(0, 0, 0));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3f origins[] = {Vector3f(kInfinity, 0, -10), Vector3f(nan, 0, -10), Vector3f(0, 0, nan),
                                Vector3f(0, 0, -10)};
    const Vector3f directions[] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1),
                                   Vector3f(nan, 0, 1)};
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Manager().GetRayIntersection(origins[i], directions[i], kInfinity, kAllLayers, hits), 0)
            << "ray " << i;
        // The segment takes only x and y of the origin. Entries 2 and 3 are bad in z or in the
        // direction, so their segments run from (0, 0) to (1, 1) and find the box. Entries 0 and 1
        // have a bad x and find nothing.
        EXPECT_EQ(Manager().LinecastAll(Vector2f(origins[i].x, origins[i].y), Vector2f(1, 1), kAllLayers,
                                        -kInfinity, kInfinity, hits),
                  i == 1 || i == 0 ? 0 : 1)
            << "segment " << i;
    }
    // The ray itself is good here, so only the NaN distance can empty the result. Infinity in the
    // same place is a valid distance.
    EXPECT_EQ(Manager().GetRayIntersection(Vector3f(0, 0, -10), Vector3f(0, 0, 1), nan, kAllLayers, hits), 0);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(nan, 0), kAllLayers, -kInfinity, kInfinity), nullptr);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0, kInfinity), kAllLayers, -kInfinity, kInfinity), nullptr);
}

} // namespace
