// Polygon colliders: concave outlines and holes become convex fixtures, degenerate paths are
// refused, and every piece reports as one collider.
#include <box2d/b2_polygon_shape.h>

#include <cmath>

#include "Physics2D/Physics2DTestSupport.h"

namespace
{
using Vantu::GameObject;

struct PolygonCollider2DTests : Physics2DFixture
{
    PolygonCollider2D* NewPolygon(const char* name, const Vector3f& position, bool withRigidbody = false)
    {
        GameObject* gameObject = NewGameObject(name, nullptr, {}, false);
        gameObject->GetTransform()->SetPosition(position);
        if (withRigidbody)
            gameObject->AddComponentInternal(MakeReset<Rigidbody2D>(ClassID_Rigidbody2D));
        PolygonCollider2D* polygon = MakeReset<PolygonCollider2D>(ClassID_PolygonCollider2D);
        gameObject->AddComponentInternal(polygon);
        gameObject->AddComponentInternal(MakeReset<ContactRecorder2D>(ContactRecorder2D::kClassID));
        gameObject->Activate();
        return polygon;
    }
};

const std::vector<Vector2f> kLShape = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};

TEST_F(PolygonCollider2DTests, TheDefaultPentagonIsOneConvexPiece)
{
    PolygonCollider2D* polygon = NewPolygon("pentagon", Vector3f(0, 0, 0));
    ASSERT_EQ(polygon->GetPathCount(), 1);
    EXPECT_NEAR(polygon->GetPaths()[0].points[0].y, 1.0f, 1e-6f); // starts at the top
    EXPECT_GT(polygon->GetPaths()[0].points[1].x, 0.0f);          // and runs clockwise
    EXPECT_EQ(polygon->GetFixtures().size(), 1u);
    EXPECT_EQ(polygon->GetShapeStatus(), kShapesBuilt);
}

TEST_F(PolygonCollider2DTests, AConcaveOutlineBecomesConvexFixturesReportedAsOne)
{
    PolygonCollider2D* polygon = NewPolygon("floor", Vector3f(-1.5f, -1, 0));
    ASSERT_TRUE(polygon->SetPath(0, kLShape.data(), int(kLShape.size())));
    EXPECT_GE(polygon->GetFixtures().size(), 2u);
    for (b2Fixture* fixture : polygon->GetFixtures())
        EXPECT_LE(static_cast<b2PolygonShape*>(fixture->GetShape())->m_count, 8);
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(-1, 1.5f)));    // the upright arm
    EXPECT_FALSE(polygon->OverlapPoint(Vector2f(0.5f, 1.5f))); // the notch
    // A wide box resting across both arms touches several pieces: one enter per side.
    NewBox("box", Vector3f(-0.5f, 0.5f, 0), true, Vector2f(4, 0.5f));
    Step(30);
    int enters = 0;
    for (const ContactMessage& message : ContactRecorder2D::Log())
        enters += message.message == "OnCollisionEnter2D";
    EXPECT_EQ(enters, 2);
}

TEST_F(PolygonCollider2DTests, HolesAndLongOutlinesTessellateIntoSmallConvexPieces)
{
    PolygonCollider2D* polygon = NewPolygon("ring", Vector3f(0, 0, 0));
    polygon->SetPathCount(2);
    std::vector<Vector2f> outer, inner;
    for (int i = 0; i < 20; ++i)
    {
        const float angle = 6.2831855f * float(i) / 20.0f;
        outer.emplace_back(4 * std::cos(angle), 4 * std::sin(angle));
    }
    inner = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ASSERT_TRUE(polygon->SetPath(0, outer.data(), int(outer.size())));
    ASSERT_TRUE(polygon->SetPath(1, inner.data(), int(inner.size())));
    EXPECT_GE(polygon->GetFixtures().size(), 4u);
    for (b2Fixture* fixture : polygon->GetFixtures())
        EXPECT_LE(static_cast<b2PolygonShape*>(fixture->GetShape())->m_count, 8);
    EXPECT_FALSE(polygon->OverlapPoint(Vector2f(0, 0))); // the hole
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(2.5f, 0)));
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(0, -2.5f)));
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    EXPECT_EQ(GetPhysics2DManager()->OverlapPointAll(Vector2f(2.5f, 0), -1, -INFINITY, INFINITY, found), 1);
}

TEST_F(PolygonCollider2DTests, PathsWithoutThreeDistinctPointsAreRefused)
{
    PolygonCollider2D* polygon = NewPolygon("polygon", Vector3f(0, 0, 0));
    const Vector2f two[] = {{0, 0}, {1, 0}};
    const Vector2f repeated[] = {{0, 0}, {1, 0}, {1, 0.001f}, {0, 0}};
    EXPECT_FALSE(polygon->SetPath(0, two, 2));
    EXPECT_FALSE(polygon->SetPath(0, repeated, 4));
    EXPECT_EQ(log.Take().size(), 2u);
    EXPECT_EQ(polygon->GetFixtures().size(), 1u); // the pentagon stays

    // A first path of fewer than three points disables the whole collider even when later paths
    // are valid: nothing is built and nothing is said, the shape status staying 0.
    polygon->SetPathCount(2);
    ASSERT_TRUE(polygon->SetPath(1, kLShape.data(), int(kLShape.size())));
    polygon->SetPathCount(0);
    polygon->SetPathCount(2);
    log.Take();
    ASSERT_TRUE(polygon->SetPath(1, kLShape.data(), int(kLShape.size())));
    EXPECT_TRUE(polygon->GetFixtures().empty());
    EXPECT_EQ(polygon->GetShapeStatus(), kShapesBuilt);
    EXPECT_TRUE(log.Take().empty());
}

TEST_F(PolygonCollider2DTests, PathsPolygonsAndPiecesThroughTheFreeOperations)
{
    // A regular polygon replaces every path, whatever its vertex count.
    std::vector<PolygonPath2D> paths(3);
    MakeRegularPolygon(2, Vector2f(2, 1), Vector2f(1, 0), paths);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].points.size(), 2u);
    EXPECT_FLOAT_EQ(paths[0].points[0].x, 1.0f);
    EXPECT_FLOAT_EQ(paths[0].points[0].y, 1.0f);
    EXPECT_NEAR(paths[0].points[1].y, -1.0f, 1e-6f);

    // A path through a matrix: near points welded, a far one rejecting the whole path.
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(10, 0, 0));
    const std::vector<Vector2f> path = {{0, 0}, {0.001f, 0}, {1, 0}, {1, 1}};
    Vector2f out[4];
    EXPECT_EQ(TransformPath(path, shift, out), 3);
    EXPECT_FLOAT_EQ(out[1].x, 11.0f);
    const std::vector<Vector2f> far = {{0, 0}, {2e6f, 0}, {0, 1}};
    EXPECT_EQ(TransformPath(far, shift, out), 0);

    // The pieces of a collider: a block of shapes and their pointers, null when none is built.
    PolygonCollider2D* polygon = NewPolygon("polygon", Vector3f(0, 0, 0));
    ASSERT_TRUE(polygon->SetPath(0, kLShape.data(), int(kLShape.size())));
    dynamic_array<b2Shape*> shapes(kMemTempAlloc);
    b2PolygonShape* block = BuildPolygonShapes(*polygon, Matrix4x4f(), shapes);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(shapes.size(), 2u);
    EXPECT_EQ(shapes[0], &block[0]);
    EXPECT_FLOAT_EQ(shapes[0]->m_radius, 0.01f);
    ReleasePolygonShapes(block, shapes.size());
    polygon->SetPathCount(0);
    polygon->SetPathCount(1); // one empty path
    shapes.push_back(nullptr);
    EXPECT_EQ(BuildPolygonShapes(*polygon, Matrix4x4f(), shapes), nullptr);
    EXPECT_TRUE(shapes.empty());
}

TEST_F(PolygonCollider2DTests, PathsWithUnusablePointsAreLeftOut)
{
    PolygonCollider2D* polygon = NewPolygon("polygon", Vector3f(0, 0, 0));
    polygon->SetPathCount(2);
    const Vector2f far[] = {{0, 0}, {2e6f, 0}, {0, 1}};
    const Vector2f square[] = {{5, 5}, {6, 5}, {6, 6}, {5, 6}};
    ASSERT_TRUE(polygon->SetPath(0, square, 4));
    ASSERT_TRUE(polygon->SetPath(1, far, 3));
    EXPECT_EQ(polygon->GetFixtures().size(), 1u);
    EXPECT_TRUE(polygon->OverlapPoint(Vector2f(5.5f, 5.5f)));
    // A piece too small for the world is dropped; the rest works.
    const Vector2f speck[] = {{0, 0}, {0.04f, 0}, {0, 0.04f}};
    ASSERT_TRUE(polygon->SetPath(1, speck, 3));
    EXPECT_EQ(polygon->GetShapeStatus(), kSomeShapesDropped);
    EXPECT_EQ(polygon->GetFixtures().size(), 1u);
}
} // namespace
