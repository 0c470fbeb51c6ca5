// Ray queries of the manager and of single colliders: hit points, normals and distances against
// geometry computed here, layer masks, triggers and infinite distances.
#include <cfloat>
#include <cmath>
#include <limits>

#include "Physics/PhysicsTestSupport.h"

using Vantu::GameObject;

namespace
{
// A mask has one bit per layer, so layer 5 is 1u << 5 and all 32 bits let every layer through.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Checks each component on its own and without stopping, so one failing run shows every component
// that is off, labelled with the case.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST_F(PhysicsFixture, RaysHitBoxesSpheresAndCapsulesWhereTheGeometrySays)
{
    // A box rotated 45 degrees about y, a sphere and an upright capsule, each alone on the x axis.
    GameObject* boxObject = NewBox("box", Vector3f(0, 0, 10), Vector3f(2, 2, 2), false);
    // The angle is in radians: pi / 4 is the 45 degrees that turns an edge of the box towards the
    // rays.
    boxObject->GetTransform()->SetRotation(EulerToQuaternion(Vector3f(0, float(M_PI) / 4, 0)));
    NewSphere("sphere", Vector3f(20, 0, 10), 1.5f, false);
    GameObject* capsuleObject = NewGameObject("capsule");
    capsuleObject->GetTransform()->SetPosition(Vector3f(40, 0, 10));
    CapsuleCollider* capsule = Add<CapsuleCollider>(capsuleObject, ClassID_CapsuleCollider);
    capsule->SetRadius(1);
    // The height includes both caps: with radius 1 the capsule reaches from y = -3 to 3 and its
    // straight part from -2 to 2. A ray at y = 1 therefore meets the cylinder at z = 10 - 1 = 9,
    // and one falling from y = 20 meets the cap after 17.
    capsule->SetHeight(6);

    // The rotated box's corners lie sqrt(2) from its centre on the x and z axes.
    const float diagonal = std::sqrt(2.0f);
    // Expected values follow from the shapes. The turned box's outline is |x| + |z - 10| =
    // sqrt(2), so at x = 0.5 the near face lies at z = 10 - (sqrt(2) - 0.5), about 9.086. The
    // sphere's surface is at 10 - 1.5 = 8.5 from the front and at x = 20 - 1.5 = 18.5 from the
    // side. The last ray, at x = 30, passes between the sphere, which ends at 21.5, and the
    // capsule, which begins at 39.
    struct Case
    {
        const char* what;
        Vector3f origin, direction;
        bool hit;
        Vector3f point, normal;
        float distance;
    } cases[] = {
        {"rotated box face", Vector3f(0.5f, 0, 0), Vector3f(0, 0, 1), true,
         Vector3f(0.5f, 0, 10.5f - diagonal), Normalize(Vector3f(1, 0, -1)), 10.5f - diagonal},
        {"sphere front", Vector3f(20, 0, 0), Vector3f(0, 0, 1), true, Vector3f(20, 0, 8.5f),
         Vector3f(0, 0, -1), 8.5f},
        {"sphere from the side", Vector3f(10, 0, 10), Vector3f(1, 0, 0), true, Vector3f(18.5f, 0, 10),
         Vector3f(-1, 0, 0), 8.5f},
        {"capsule cylinder", Vector3f(40, 1, 0), Vector3f(0, 0, 1), true, Vector3f(40, 1, 9),
         Vector3f(0, 0, -1), 9},
        {"capsule cap from above", Vector3f(40, 20, 10), Vector3f(0, -1, 0), true, Vector3f(40, 3, 10),
         Vector3f(0, 1, 0), 17},
        {"between them", Vector3f(30, 0, 0), Vector3f(0, 0, 1), false, Vector3f(), Vector3f(), 0},
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        bool found = manager->Raycast(c.origin, c.direction, 100, hit, kAllLayers);
        ASSERT_EQ(found, c.hit) << c.what;
        // A miss has no point, normal or distance to compare; the zeros in its row are only
        // fillers.
        if (!found)
            continue;
        ExpectVector(hit.point, c.point, 1e-4f, c.what);
        ExpectVector(hit.normal, c.normal, 1e-4f, c.what);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        EXPECT_NE(hit.collider, nullptr) << c.what;
        // Short of the hit, nothing.
        EXPECT_FALSE(manager->Raycast(c.origin, c.direction, c.distance - 0.01f, hit, kAllLayers)) << c.what;
    }
}

TEST_F(PhysicsFixture, LayerMasksChooseTheShapesARaySees)
{
    GameObject* near = NewBox("near", Vector3f(0, 0, 5), Vector3f(1, 1, 1), false);
    near->SetLayer(3);
    GameObject* far = NewBox("far", Vector3f(0, 0, 10), Vector3f(1, 1, 1), false);
    far->SetLayer(5);
    RaycastHit hit;
    // A mask without bits matches no layer, so even a ray straight through both boxes finds
    // nothing.
    EXPECT_FALSE(manager->Raycast(Vector3f::zero, Vector3f::zAxis, 100, hit, 0));
    // With only bit 5 set the ray passes through the near box on layer 3 and reports the one
    // behind it.
    ASSERT_TRUE(manager->Raycast(Vector3f::zero, Vector3f::zAxis, 100, hit, 1u << 5));
    EXPECT_EQ(hit.collider, ColliderOf(far));
    ASSERT_TRUE(manager->Raycast(Vector3f::zero, Vector3f::zAxis, 100, hit, kAllLayers));
    EXPECT_EQ(hit.collider, ColliderOf(near));
    // An infinite distance is the largest finite one.
    EXPECT_TRUE(manager->Raycast(Vector3f::zero, Vector3f::zAxis, std::numeric_limits<float>::infinity(), hit,
                                 kAllLayers));
    // The near box is 1 deep and centred at z = 5, so its front is at 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
}

TEST_F(PhysicsFixture, TriggersMeetRaysOnlyWhenTheManagerSaysSo)
{
    for (bool hitTriggers : {true, false})
    {
        // Set before the boxes are made, and read by both queries below. With triggers on, the
        // closest hit is the trigger in front; with them off, the ray goes on to the solid box.
        manager->SetRaycastsHitTriggers(hitTriggers);
        GameObject* trigger = NewBox("trigger", Vector3f(0, 0, 5), Vector3f(1, 1, 1), false);
        ColliderOf(trigger)->SetIsTrigger(true);
        GameObject* solid = NewBox("solid", Vector3f(0, 0, 10), Vector3f(1, 1, 1), false);
        RaycastHit hit;
        ASSERT_TRUE(manager->Raycast(Vector3f::zero, Vector3f::zAxis, 100, hit, kAllLayers));
        EXPECT_EQ(hit.collider, hitTriggers ? ColliderOf(trigger) : ColliderOf(solid));
        EXPECT_EQ(manager->RaycastAll(Vector3f::zero, Vector3f::zAxis, 100, kAllLayers).size(),
                  hitTriggers ? 2u : 1u);
        // Both boxes must go before the next round: a solid box left from the first would make
        // RaycastAll count two hits where one is expected.
        DestroyGameObjectHierarchy(*trigger);
        DestroyGameObjectHierarchy(*solid);
    }
    manager->SetRaycastsHitTriggers(true);
}

TEST_F(PhysicsFixture, RaycastAllListsEveryShapeAlongTheRay)
{
    Collider* colliders[3];
    // The middle box gets a rigid body, so the query has to find static and dynamic shapes alike.
    // No step runs, so it stays where it was put.
    for (int i = 0; i < 3; ++i)
        colliders[i] = ColliderOf(NewBox("box", Vector3f(0, 0, 5.0f * (i + 1)), Vector3f(1, 1, 1), i == 1));
    const std::vector<RaycastHit>& hits =
        manager->RaycastAll(Vector3f::zero, Vector3f::zAxis, 100, kAllLayers);
    // The count is checked as well as the individual hits, so a shape listed twice would fail
    // here.
    ASSERT_EQ(hits.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // In any order: find each box's hit.
        const RaycastHit* found = nullptr;
        for (const RaycastHit& hit : hits)
            if (hit.collider == colliders[i])
                found = &hit;
        ASSERT_NE(found, nullptr) << i;
        // Each front face is half a unit before its centre: 4.5, 9.5 and 14.5.
        EXPECT_NEAR(found->distance, 5.0f * (i + 1) - 0.5f, 1e-5f) << i;
    }
    EXPECT_TRUE(manager->RaycastAll(Vector3f::zero, Vector3f::zAxis, 100, 0).empty());
}

// Native callers may pass a direction of any length: distances are in metres all the same, and
// a direction of no length meets nothing.
TEST_F(PhysicsFixture, RayDirectionsOfAnyLengthAreNormalised)
{
    NewBox("box", Vector3f(0, 0, 9.5f), Vector3f(1, 1, 1), false);
    RaycastHit hit;
    // The front face is at z = 9.5 - 0.5 = 9. Measured in lengths of this direction, which is 2
    // long, the distance would read 4.5.
    ASSERT_TRUE(manager->Raycast(Vector3f::zero, Vector3f(0, 0, 2), 100, hit, kAllLayers));
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    EXPECT_NEAR(hit.point.z, 9, 1e-4f);
    // The limit is in metres too: 8 falls short of 9, while 8 lengths of the direction would reach
    // 16 and hit.
    EXPECT_FALSE(manager->Raycast(Vector3f::zero, Vector3f(0, 0, 2), 8, hit, kAllLayers));
    const std::vector<RaycastHit>& hits =
        manager->RaycastAll(Vector3f::zero, Vector3f(0, 0, 0.25f), 100, kAllLayers);
    ASSERT_EQ(hits.size(), 1u);
    // The same box through a direction shorter than 1: in lengths of 0.25 the distance would read
    // 36.
    EXPECT_NEAR(hits[0].distance, 9, 1e-4f);
    EXPECT_FALSE(manager->Raycast(Vector3f::zero, Vector3f::zero, 100, hit, kAllLayers));
    EXPECT_TRUE(manager->RaycastAll(Vector3f::zero, Vector3f::zero, 100, kAllLayers).empty());
}

TEST_F(PhysicsFixture, AColliderAnswersRaysAgainstItselfOnly)
{
    GameObject* first = NewSphere("first", Vector3f(0, 0, 5), 1, false);
    GameObject* second = NewSphere("second", Vector3f(0, 0, 10), 1, false);
    RaycastHit hit;
    // The first sphere lies in the way, with its front at z = 4, yet the second answers with its
    // own front at 10 - 1 = 9.
    ASSERT_TRUE(ColliderOf(second)->Raycast(Vector3f::zero, Vector3f::zAxis, 100, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-5f);
    EXPECT_EQ(hit.collider, ColliderOf(second));
    // A disabled collider answers no ray, although this one would otherwise be hit.
    ColliderOf(first)->SetEnabled(false);
    EXPECT_FALSE(ColliderOf(first)->Raycast(Vector3f::zero, Vector3f::zAxis, 100, hit));
    // A NaN ray or distance, or no direction at all, hits nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ColliderOf(second)->Raycast(Vector3f(nan, 0, 0), Vector3f::zAxis, 100, hit));
    // One NaN component is enough to reject the ray, even though the others are valid.
    EXPECT_FALSE(ColliderOf(second)->Raycast(Vector3f::zero, Vector3f(0, nan, 1), 100, hit));
    EXPECT_FALSE(ColliderOf(second)->Raycast(Vector3f::zero, Vector3f::zAxis, nan, hit));
    EXPECT_FALSE(ColliderOf(second)->Raycast(Vector3f::zero, Vector3f::zero, 100, hit));
}

TEST_F(PhysicsFixture, ClosestPointOnBounds)
{
    GameObject* box = NewBox("box", Vector3f(0, 0, 0), Vector3f(2, 2, 2), false);
    float sqrDistance = 0;
    // The box spans -1 to 1 on each axis. Clamping the point to it moves x from 5 to 1 and leaves
    // y at 0.5, so the gap is 4 and the returned distance, being squared, is 16.
    Vector3f point = ColliderOf(box)->ClosestPointOnBounds(Vector3f(5, 0.5f, 0), sqrDistance);
    ExpectVector(point, Vector3f(1, 0.5f, 0), 1e-6f, "outside");
    EXPECT_NEAR(sqrDistance, 16, 1e-5f);
    // A point inside the bounds is at distance zero, not at its distance from the nearest face.
    point = ColliderOf(box)->ClosestPointOnBounds(Vector3f(0.5f, 0, 0), sqrDistance);
    EXPECT_EQ(sqrDistance, 0);
}
} // namespace

namespace
{
TEST_F(PhysicsFixture, BatchedSegmentsFindTheirClosestSolidHit)
{
    IRaycast* raycast = GetRaycastInterface();
    ASSERT_NE(raycast, nullptr);
    GameObject* wall = NewBox("wall", Vector3f(0, 0, 5), Vector3f(4, 4, 1), false);
    GameObject* crate = NewBox("crate", Vector3f(10, 0, 5), Vector3f(1, 1, 1), true);
    BodyOf(crate)->SetUseGravity(false);
    GameObject* zone = NewBox("zone", Vector3f(-10, 0, 5), Vector3f(2, 2, 2), false);
    ColliderOf(zone)->SetIsTrigger(true);
    // The comments give the expected outcome of each segment. A segment is given by its two end
    // points, so its length limits the query: the last one ends at z = 3, before the wall at 4.5.
    const RaycastBatchSegment segments[] = {
        {7, Vector3f(0, 0, 0), Vector3f(0, 0, 10)},     // the wall's front at z = 4.5
        {8, Vector3f(10, 0, 0), Vector3f(10, 0, 10)},   // the crate, a rigid body
        {9, Vector3f(-10, 0, 0), Vector3f(-10, 0, 10)}, // only a trigger
        {10, Vector3f(0, 0, 0), Vector3f(0, 0, 3)},     // too short
    };
    RaycastBatchHit hits[4];
    // Hits are packed at the front of the array and the return value says how many there are, here
    // two for four segments. The array has room for one hit per segment. The trigger is left out
    // although the manager's own rays meet triggers by default.
    ASSERT_EQ(raycast->BatchIntersect(segments, 4, hits, 0xFFFFFFFFu, false), 2u);
    // segmentIndex is the position in the input array, not the number that opens each entry: the
    // wall's segment starts with 7 but reports 0.
    EXPECT_EQ(hits[0].segmentIndex, 0);
    EXPECT_NEAR(hits[0].hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[0].hit.normal.z, -1, 1e-4f);
    EXPECT_EQ(hits[0].hit.colliderInstanceID, ColliderOf(wall)->GetInstanceID());
    // Without a rigid body this ID is the collider's own; for the crate below it is the body's.
    EXPECT_EQ(hits[0].hit.bodyOrColliderInstanceID, ColliderOf(wall)->GetInstanceID());
    EXPECT_EQ(hits[1].segmentIndex, 1);
    EXPECT_EQ(hits[1].hit.bodyOrColliderInstanceID, BodyOf(crate)->GetInstanceID());
    // Static only: the crate is left out.
    ASSERT_EQ(raycast->BatchIntersect(segments, 4, hits, 0xFFFFFFFFu, true), 1u);
    EXPECT_EQ(hits[0].segmentIndex, 0);

    RaycastInterfaceHit single;
    // The single query takes a direction and a distance instead of an end point, and fills a
    // result with the same collider ID.
    ASSERT_TRUE(raycast->Raycast(Vector3f(0, 0, 0), Vector3f::zAxis, 100, 0xFFFFFFFFu, single));
    EXPECT_EQ(single.colliderInstanceID, ColliderOf(wall)->GetInstanceID());
}
} // namespace
