// 2D colliders fitted to what their game object shows, through the fitting queries the player
// installs (stood in for here by fixed bounds and outlines).
#include <cmath>

#include "Physics2D/Physics2DTestSupport.h"
#include "Runtime/Physics2D/ColliderFitting2D.h"

namespace
{
using Vantu::GameObject;

// Installs fitting queries that answer from the static members below; the lambdas capture nothing,
// so they can read only static state. A test sets that state first and then calls Fitted, because
// the fit reads it at that moment.
struct ColliderFitting2DTests : Physics2DFixture
{
    void SetUp() override
    {
        Physics2DFixture::SetUp();
        saved = GetColliderFitting2D();
        // Static members outlive a test, so what the last one set has to be cleared here. The
        // centre and extents may stay stale, since Bounds sets them together with hasBounds.
        hasBounds = false;
        outline.clear();
        hasSprite = false;
        ColliderFitting2D fitting;
        // The outputs are written even when the answer is false, so only the return value says
        // whether they count.
        fitting.localBounds = [](GameObject&, Vector3f& c, Vector3f& e)
        {
            c = center;
            e = extents;
            return hasBounds;
        };
        fitting.spriteOutline = [](GameObject&, std::vector<std::vector<Vector2f>>& paths)
        {
            paths = outline;
            return hasSprite;
        };
        SetColliderFitting2D(fitting);
    }
    void TearDown() override
    {
        // The queries are installed globally; left in place, they would go on answering from this
        // fixture's statics in later tests.
        SetColliderFitting2D(saved);
        Physics2DFixture::TearDown();
    }

    // Makes a new object on each call, so colliders fitted earlier keep their values. The object
    // is activated before the fit, which therefore changes a live collider.
    template <class T> T* Fitted(int32_t classID)
    {
        GameObject* gameObject = NewGameObject("fitted", nullptr, {}, false);
        T* collider = MakeReset<T>(classID);
        gameObject->AddComponentInternal(collider);
        gameObject->Activate();
        collider->ResetToBounds();
        return collider;
    }
    // Takes half sizes: an x extent of 2 stands for a width of 4.
    void Bounds(const Vector3f& c, const Vector3f& e)
    {
        hasBounds = true;
        center = c;
        extents = e;
    }

    ColliderFitting2D saved;
    static inline bool hasBounds = false;
    static inline Vector3f center, extents;
    static inline bool hasSprite = false;
    static inline std::vector<std::vector<Vector2f>> outline;
};

TEST_F(ColliderFitting2DTests, BoxAndCircleTakeTheBoundsOrTheirDefaults)
{
    BoxCollider2D* unfitted = Fitted<BoxCollider2D>(ClassID_BoxCollider2D);
    EXPECT_EQ(unfitted->GetSize(), Vector2f(1, 1));
    EXPECT_EQ(unfitted->GetCenter(), Vector2f(0, 0));
    CircleCollider2D* round = Fitted<CircleCollider2D>(ClassID_CircleCollider2D);
    EXPECT_FLOAT_EQ(round->GetRadius(), 0.5f);

    Bounds(Vector3f(1, 2, 3), Vector3f(2, 0.5f, 7));
    BoxCollider2D* box = Fitted<BoxCollider2D>(ClassID_BoxCollider2D);
    EXPECT_EQ(box->GetSize(), Vector2f(4, 1));
    EXPECT_EQ(box->GetCenter(), Vector2f(1, 2));
    // The box spans x -1 to 3 and y 1.5 to 2.5, so this point just inside a corner shows that the
    // built shape was refitted, not only the stored size.
    EXPECT_TRUE(box->OverlapPoint(Vector2f(2.9f, 2.4f)));
    CircleCollider2D* circle = Fitted<CircleCollider2D>(ClassID_CircleCollider2D);
    // The radius is the larger of the x and y extents, 2 against 0.5; the z extent of 7 plays no
    // part.
    EXPECT_FLOAT_EQ(circle->GetRadius(), 2.0f);
    EXPECT_EQ(circle->GetCenter(), Vector2f(1, 2));

    // Flat bounds are stored as they are and never make a degenerate shape.
    Bounds(Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0));
    BoxCollider2D* flat = Fitted<BoxCollider2D>(ClassID_BoxCollider2D);
    EXPECT_EQ(flat->GetSize(), Vector2f(1, 0));
    EXPECT_EQ(flat->GetShapeStatus(), kNoShapeBuilt);
    EXPECT_TRUE(flat->GetFixtures().empty());
    Bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // A radius of zero is raised to a small positive minimum.
    EXPECT_FLOAT_EQ(Fitted<CircleCollider2D>(ClassID_CircleCollider2D)->GetRadius(), 0.0001f);
}

TEST_F(ColliderFitting2DTests, AnEdgeSpansTheBoundsWidthUnlessTooNarrow)
{
    EdgeCollider2D* kept = Fitted<EdgeCollider2D>(ClassID_EdgeCollider2D);
    ASSERT_EQ(kept->GetPoints().size(), 2u);
    EXPECT_EQ(kept->GetPoints()[0], Vector2f(-0.5f, 0));

    Bounds(Vector3f(1, 2, 0), Vector3f(3, 1, 0));
    EdgeCollider2D* edge = Fitted<EdgeCollider2D>(ClassID_EdgeCollider2D);
    ASSERT_EQ(edge->GetPoints().size(), 2u);
    // The ends are the centre's x minus and plus the extent, 1 - 3 and 1 + 3, at the centre's
    // height.
    EXPECT_EQ(edge->GetPoints()[0], Vector2f(-2, 2));
    EXPECT_EQ(edge->GetPoints()[1], Vector2f(4, 2));

    // A width of 8e-5 is too narrow, so the default edge stays, around the origin and not around
    // the bounds' centre.
    Bounds(Vector3f(1, 2, 0), Vector3f(4e-5f, 1, 0));
    EdgeCollider2D* narrow = Fitted<EdgeCollider2D>(ClassID_EdgeCollider2D);
    EXPECT_EQ(narrow->GetPoints()[0], Vector2f(-0.5f, 0));
    EXPECT_EQ(narrow->GetPoints()[1], Vector2f(0.5f, 0));
}

TEST_F(ColliderFitting2DTests, APolygonTakesTheSpriteOutlineElseAPentagonAroundTheBounds)
{
    PolygonCollider2D* plain = Fitted<PolygonCollider2D>(ClassID_PolygonCollider2D);
    ASSERT_EQ(plain->GetPathCount(), 1);
    EXPECT_NEAR(plain->GetPaths()[0].points[0].y, 1.0f, 1e-6f);

    Bounds(Vector3f(1, 0, 0), Vector3f(2, 1, 0));
    PolygonCollider2D* pentagon = Fitted<PolygonCollider2D>(ClassID_PolygonCollider2D);
    ASSERT_EQ(pentagon->GetPathCount(), 1);
    ASSERT_EQ(pentagon->GetPaths()[0].points.size(), 5u);
    EXPECT_NEAR(pentagon->GetPaths()[0].points[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(pentagon->GetPaths()[0].points[0].y, 2.0f, 1e-6f); // radius 2 from the centre

    // A sprite that traces to nothing leaves the bounds to decide.
    hasSprite = true;
    EXPECT_EQ(Fitted<PolygonCollider2D>(ClassID_PolygonCollider2D)->GetPaths()[0].points.size(), 5u);

    // Both squares wind the same way, so the hole does not depend on opposite winding. The bounds
    // are still set, yet the outline wins.
    outline = {{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}};
    PolygonCollider2D* traced = Fitted<PolygonCollider2D>(ClassID_PolygonCollider2D);
    ASSERT_EQ(traced->GetPathCount(), 2);
    EXPECT_EQ(traced->GetPaths()[1].points[2], Vector2f(1.5f, 1.5f));
    EXPECT_TRUE(traced->OverlapPoint(Vector2f(0.2f, 0.2f)));
    EXPECT_FALSE(traced->OverlapPoint(Vector2f(1, 1))); // the hole
}
} // namespace
