// The rect transform's layout: anchors and pivots against parent sizes as a table of computed
// rects and local positions, the layout of children when a parent resizes, re-parenting with the
// world position kept, and the stored form.
#include "Runtime/Player/Serialize/BinaryReadTransfer.h"
#include "Runtime/Player/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Player/Serialize/MemoryCacheReader.h"
#include "Runtime/Player/Serialize/MemoryCacheWriter.h"
#include "Runtime/Rendering/SpriteRenderer.h"
#include "Runtime/Shaders/Textures/Sprite.h"
#include "UI/UITestSupport.h"

namespace
{
using UI::RectTransform;

// One rule per axis gives the expected columns. The size is the parent's size times (anchorMax -
// anchorMin), plus sizeDelta, and the rect starts at minus pivot times that size. The local
// position is the start of the parent's rect, plus the parent's size times the anchor blended from
// anchorMin to anchorMax by the pivot, plus anchoredPosition. AnchoredTopRight along x: width 0 +
// 40, rect start -40, position -100 + 200 - 10 = 90. Without a parent the parent terms are zero.
struct LayoutCase
{
    const char* name;
    Vector2f parentSize; // (0, 0): no parent
    Vector2f anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    Rectf rect;             // relative to the own pivot
    Vector2f localPosition; // relative to the parent's pivot
};

// The parent sits at its own centre (pivot 0.5): its rect starts at minus half its size.
const LayoutCase kLayoutCases[] = {
    {"NoParentCentredPivot",
     {0, 0},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 60},
     {0.5f, 0.5f},
     Rectf(-50, -30, 100, 60),
     {0, 0}},
    {"NoParentCornerPivot",
     {0, 0},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {10, 20},
     {100, 60},
     {0, 0},
     Rectf(0, 0, 100, 60),
     {10, 20}},
    {"StretchedFillsParent",
     {200, 100},
     {0, 0},
     {1, 1},
     {0, 0},
     {0, 0},
     {0.5f, 0.5f},
     Rectf(-100, -50, 200, 100),
     {0, 0}},
    {"StretchedWithInset",
     {200, 100},
     {0, 0},
     {1, 1},
     {0, 0},
     {-20, -10},
     {0.5f, 0.5f},
     Rectf(-90, -45, 180, 90),
     {0, 0}},
    {"AnchoredTopRight",
     {200, 100},
     {1, 1},
     {1, 1},
     {-10, -10},
     {40, 20},
     {1, 1},
     Rectf(-40, -20, 40, 20),
     {90, 40}},
    {"AnchoredBottomLeftPivotCentre",
     {200, 100},
     {0, 0},
     {0, 0},
     {30, 20},
     {40, 20},
     {0.5f, 0.5f},
     Rectf(-20, -10, 40, 20),
     {-70, -30}},
    {"StretchedHorizontally",
     {200, 100},
     {0, 0.5f},
     {1, 0.5f},
     {0, 5},
     {0, 30},
     {0.5f, 0},
     Rectf(-100, 0, 200, 30),
     {0, 5}},
    {"RightHalf", {200, 100}, {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, Rectf(0, 0, 100, 100), {0, -50}},
};

class RectTransformLayoutTests : public UIFixture, public ::testing::WithParamInterface<LayoutCase>
{
};

// Each setter may lay the child out again, but only the state after the last one is compared. All
// five inputs are overwritten, so the size that NewRectObject gives by default doesn't reach the
// result.
TEST_P(RectTransformLayoutTests, RectAndLocalPositionFollowAnchorsPivotAndParent)
{
    const LayoutCase& c = GetParam();
    Transform* parent = nullptr;
    // Looking at x alone is enough because the rows have either both parent sizes zero or neither.
    if (c.parentSize.x != 0)
        parent = NewRectObject("parent", nullptr, c.parentSize)->GetTransform();
    GameObject* go = NewRectObject("child", parent);
    RectTransform* rect = RectOf(go);
    rect->SetAnchorMin(c.anchorMin);
    rect->SetAnchorMax(c.anchorMax);
    rect->SetPivot(c.pivot);
    rect->SetSizeDelta(c.sizeDelta);
    rect->SetAnchoredPosition(c.anchoredPosition);

    const Rectf r = rect->GetRect();
    EXPECT_FLOAT_EQ(r.x, c.rect.x);
    EXPECT_FLOAT_EQ(r.y, c.rect.y);
    EXPECT_FLOAT_EQ(r.width, c.rect.width);
    EXPECT_FLOAT_EQ(r.height, c.rect.height);
    // The position is read from the transform with no layout call in between: the setters
    // themselves must have written it there.
    EXPECT_FLOAT_EQ(go->GetTransform()->GetLocalPosition().x, c.localPosition.x);
    EXPECT_FLOAT_EQ(go->GetTransform()->GetLocalPosition().y, c.localPosition.y);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores, or GoogleTest rejects it.
INSTANTIATE_TEST_SUITE_P(Cases, RectTransformLayoutTests, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

using RectTransformTests = UIFixture;

// Three levels are needed here: the corner object depends on the child's size, which in turn
// depends on the parent's. Only the parent is touched in the second half, so the new numbers can
// come only from the layout passing down the tree.
TEST_F(RectTransformTests, ChildrenFollowWhenTheParentResizes)
{
    GameObject* parent = NewRectObject("parent", nullptr, {200, 100});
    GameObject* child = NewRectObject("child", parent->GetTransform());
    RectOf(child)->SetAnchorMin({0, 0});
    RectOf(child)->SetAnchorMax({1, 1});
    RectOf(child)->SetSizeDelta({-20, -20});
    GameObject* corner = NewRectObject("corner", child->GetTransform(), {10, 10});
    RectOf(corner)->SetAnchorMin({1, 1});
    RectOf(corner)->SetAnchorMax({1, 1});
    // 200 - 20 = 180. The child's pivot is its centre, so its right edge, where the corner object
    // is anchored, lies 90 from it.
    EXPECT_FLOAT_EQ(RectOf(child)->GetRect().width, 180);
    EXPECT_FLOAT_EQ(corner->GetTransform()->GetLocalPosition().x, 90);

    RectOf(parent)->SetSizeDelta({400, 300});
    // The size delta stays at -20 on both axes: 400 - 20 = 380 and 300 - 20 = 280, whose halves
    // are the corner's 190 and 140.
    EXPECT_FLOAT_EQ(RectOf(child)->GetRect().width, 380);
    EXPECT_FLOAT_EQ(RectOf(child)->GetRect().height, 280);
    // The grandchild moved with its parent's corner, depth first.
    EXPECT_FLOAT_EQ(corner->GetTransform()->GetLocalPosition().x, 190);
    EXPECT_FLOAT_EQ(corner->GetTransform()->GetLocalPosition().y, 140);
}

// Where anchorMin equals anchorMax, blending between them by the pivot gives the same point for
// any pivot, so the local position can't change. With stretched anchors a new pivot would move
// that point.
TEST_F(RectTransformTests, PivotMovesTheRectAroundAFixedPositionWhenAnchorsMeet)
{
    GameObject* parent = NewRectObject("parent", nullptr, {200, 100});
    GameObject* go = NewRectObject("child", parent->GetTransform(), {40, 20});
    const Vector3f before = go->GetTransform()->GetLocalPosition();
    RectOf(go)->SetPivot({0.25f, 1});
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), before);
    EXPECT_FLOAT_EQ(RectOf(go)->GetRect().x, -40 * 0.25f);
    EXPECT_FLOAT_EQ(RectOf(go)->GetRect().y, -20);
}

TEST_F(RectTransformTests, AParentWithoutRectTransformGivesAZeroParentRect)
{
    GameObject* plain = NewGameObject("plain");
    // The plain parent stands off the origin so that its position would show up as a 5 in the
    // child's local x if the layout mixed it in.
    plain->GetTransform()->SetLocalPosition(Vector3f(5, 5, 0));
    GameObject* go = NewRectObject("child", plain->GetTransform(), {40, 20});
    RectOf(go)->SetAnchorMin({0, 0});
    RectOf(go)->SetAnchorMax({1, 1});
    // Stretching over a zero rect adds nothing to the size delta.
    EXPECT_FLOAT_EQ(RectOf(go)->GetRect().width, 40);
    EXPECT_FLOAT_EQ(go->GetTransform()->GetLocalPosition().x, 0);
}

// The layout owns x and y only. SetAnchoredPosition replaces both, while the z of 7 written
// through the transform must survive.
TEST_F(RectTransformTests, TheLayoutKeepsTheDepthOfTheLocalPosition)
{
    GameObject* go = NewRectObject("child");
    go->GetTransform()->SetLocalPosition(Vector3f(0, 0, 7));
    RectOf(go)->SetAnchoredPosition({3, 4});
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), Vector3f(3, 4, 7));
}

// Keeping the size takes a new size delta because the stretch depends on the parent's width. Under
// a the child is 200 - 160 = 40 wide; under b the same 40 needs 40 - 400 = -360.
TEST_F(RectTransformTests, ReparentingKeepsTheWorldPositionAndSize)
{
    GameObject* a = NewRectObject("a", nullptr, {200, 100});
    GameObject* b = NewRectObject("b", nullptr, {400, 400});
    b->GetTransform()->SetLocalPosition(Vector3f(50, 0, 0));
    RectOf(b)->SetAnchoredPosition({50, 0});
    GameObject* child = NewRectObject("child", a->GetTransform(), {40, 20});
    RectOf(child)->SetAnchorMin({0, 0});
    RectOf(child)->SetAnchorMax({1, 0});
    RectOf(child)->SetSizeDelta({-160, 20});
    // Position and width are taken before SetParent, which rewrites the child's layout values.
    const Vector3f world = child->GetTransform()->GetPosition();
    const float width = RectOf(child)->GetRect().width;

    ASSERT_TRUE(child->GetTransform()->SetParent(b->GetTransform()));
    EXPECT_NEAR(child->GetTransform()->GetPosition().x, world.x, 1e-4f);
    EXPECT_NEAR(child->GetTransform()->GetPosition().y, world.y, 1e-4f);
    EXPECT_FLOAT_EQ(RectOf(child)->GetRect().width, width);
    // The stretch over the wider parent was taken back by the size delta.
    EXPECT_FLOAT_EQ(RectOf(child)->GetSizeDelta().x, width - 400);
}

TEST_F(RectTransformTests, ReanchoringMapsTheOffsetThroughTheNewParentsWorldToLocalMatrix)
{
    // A child at world (30, 40) under a, moved under b (anchored at (25, 0) in its own parent g).
    // Under a g scaled by 2 the offset halves in b's space, so the world position is kept; under
    // a b flat along x the offset along x maps to nothing.
    struct Case
    {
        const char* name;
        Vector3f grandparentScale, parentScale;
        Vector2f anchoredPosition;
    };
    // Had the child kept (30, 40) under the scaled b, which stands at world (50, 0), it would land
    // at (110, 80). The miss of (-80, -40) halves to (-40, -20) in b's space, which gives (-10,
    // 20). Under the flat b it would land at (25, 40); the miss of (5, 0) lies along the lost
    // axis, so (30, 40) stays.
    const Case cases[] = {
        {"a scaled grandparent", {2, 2, 1}, {1, 1, 1}, {-10, 20}},
        {"a parent flat along x", {1, 1, 1}, {0, 1, 1}, {30, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* a = NewRectObject("a", nullptr, {200, 100});
        GameObject* g = NewRectObject("g", nullptr, {400, 400});
        g->GetTransform()->SetLocalScale(c.grandparentScale);
        GameObject* b = NewRectObject("b", g->GetTransform(), {400, 400});
        RectOf(b)->SetAnchoredPosition({25, 0});
        b->GetTransform()->SetLocalScale(c.parentScale);
        GameObject* child = NewRectObject("child", a->GetTransform(), {40, 20});
        RectOf(child)->SetAnchoredPosition({30, 40});

        ASSERT_TRUE(child->GetTransform()->SetParent(b->GetTransform()));
        EXPECT_NEAR(RectOf(child)->GetAnchoredPosition().x, c.anchoredPosition.x, 1e-4f);
        EXPECT_NEAR(RectOf(child)->GetAnchoredPosition().y, c.anchoredPosition.y, 1e-4f);
        // Only y is compared in world space. With b's x scale at zero, no anchored position can
        // bring the child back to world x 30.
        EXPECT_NEAR(child->GetTransform()->GetPosition().y, 40, 1e-4f);
    }
}

// This is the reverse of the usual direction: the anchored position is worked out from the
// transform's local position, which itself stays as stored. With no parent there is no anchor
// offset, so the two are equal.
TEST_F(RectTransformTests, AwakeModeSixteenTakesTheStoredLocalPosition)
{
    GameObject* go = NewRectObject("child");
    go->GetTransform()->SetLocalPosition(Vector3f(12, -3, 0));
    RectOf(go)->AwakeAfterLoad(16);
    EXPECT_EQ(RectOf(go)->GetAnchoredPosition(), Vector2f(12, -3));
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), Vector3f(12, -3, 0));
}

// The size is the sprite's pixels over its pixels per unit: 200 / 100 = 2 and 100 / 100 = 1. The
// pivot is 0.5 plus the offset over the pixel size: 0.5 + 50 / 200 = 0.75 and 0.5 - 25 / 100 =
// 0.25. Without a sprite the result is a centred unit square.
TEST_F(RectTransformTests, SmartResetTakesTheSpritesSizeAndPivot)
{
    struct Case
    {
        bool withSprite;
        Vector2f offset;
        Vector2f sizeDelta, pivot;
    };
    // A 200 x 100 pixel sprite at 100 pixels a unit; its offset moves its centre off the pivot.
    const Case cases[] = {
        {false, {0, 0}, {1, 1}, {0.5f, 0.5f}},
        {true, {0, 0}, {2, 1}, {0.5f, 0.5f}},
        {true, {50, -25}, {2, 1}, {0.75f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        // Inactive: the sprite renderer is only asked, never registered for drawing.
        GameObject* go = NewGameObject("sprite", nullptr, {}, false);
        SpriteRenderer* renderer = MakeReset<SpriteRenderer>(ClassID_SpriteRenderer);
        go->AddComponentInternal(renderer);
        if (c.withSprite)
        {
            Sprite* sprite = MakeReset<Sprite>(ClassID_Sprite);
            sprite->SetRect(Rectf(0, 0, 200, 100));
            sprite->SetPixelsToUnits(100);
            sprite->SetOffset(c.offset);
            renderer->SetSprite(PPtr<Sprite>(sprite));
        }
        RectTransform* rect = MakeReset<RectTransform>(ClassID_RectTransform);
        go->AddComponentInternal(rect);
        // The renderer and its sprite must already be on the object, since the reset takes the
        // size and pivot from them.
        rect->ResetWithDependencies();
        EXPECT_EQ(rect->GetSizeDelta(), c.sizeDelta) << c.withSprite;
        EXPECT_EQ(rect->GetPivot(), c.pivot) << c.offset.x;
    }
}

TEST_F(RectTransformTests, StoredFormHoldsTheTenFloatsInOrder)
{
    RectTransform* rect = MakeReset<RectTransform>(ClassID_RectTransform);
    // Ten different values, so that two swapped fields can't go unnoticed.
    rect->SetAnchorMin({0.1f, 0.2f});
    rect->SetAnchorMax({0.3f, 0.4f});
    rect->SetAnchoredPosition({5, 6});
    rect->SetSizeDelta({7, 8});
    rect->SetPivot({0.9f, 1});
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer transfer(0);
        transfer.GetWriter().Begin(sink);
        rect->Transfer(transfer);
        transfer.GetWriter().End();
    }
    // The last 40 bytes are read from the end, whatever the transfer writes ahead of them. With
    // fewer bytes the unsigned subtraction below would wrap, so this check has to stop the test.
    ASSERT_GE(bytes.size(), 40u);
    float tail[10];
    memcpy(tail, bytes.data() + bytes.size() - 40, 40);
    const float expected[10] = {0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8, 0.9f, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(tail[i], expected[i]) << i;

    // Reading goes into a second object, so the values can come only from the bytes. A read that
    // slipped by one field would show in the pivot, which is stored last.
    RectTransform* copy = MakeReset<RectTransform>(ClassID_RectTransform);
    MemoryCacheReader source(bytes);
    BinaryReadTransfer read(0);
    read.GetReader().Begin(source, 0, source.GetLength());
    copy->Transfer(read);
    read.GetReader().End();
    EXPECT_EQ(copy->GetAnchorMax(), Vector2f(0.3f, 0.4f));
    EXPECT_EQ(copy->GetPivot(), Vector2f(0.9f, 1));
}
} // namespace
