// Canvases and UI renderers on the object model: collecting renderers (nesting, masks, foreign
// renderers), the stale flags the renderers' setters and moves raise, alpha, the manager's order
// of root canvases, and the screen fitting of overlay canvases.
#include "Runtime/Core/Objects/ObjectDestruction.h"
#include "UI/UITestSupport.h"

namespace
{
using UI::Canvas;
using UI::UIRenderer;

struct CanvasTests : UIFixture
{
    // Stencil modes and materials of the canvas's items, in item order.
    static std::vector<int32_t> StencilModes(Canvas& canvas)
    {
        // A nested canvas's slot is written as -1 to tell it from the real modes. The tests below
        // see 0 for a plain renderer, 1 for a mask and 2 for the item that closes it.
        std::vector<int32_t> modes;
        for (const CanvasBatchItem& item : canvas.GetBatchData().items)
            modes.push_back(item.isNestedCanvas ? -1 : item.stencilMode);
        return modes;
    }
};

TEST_F(CanvasTests, CollectsRenderersDepthFirstAndNestedCanvasesAtTheirFirstRenderer)
{
    Canvas* root = NewCanvas("root", UI::kRenderModeScreenSpaceOverlay);
    NewQuad("a", TransformOf(root), 0, 0, 10, 10);
    Canvas* nested = NewCanvas("nested", UI::kRenderModeScreenSpaceOverlay, TransformOf(root));
    NewQuad("b", TransformOf(nested), 0, 0, 10, 10);
    NewQuad("c", TransformOf(root), 0, 0, 10, 10);
    // Having a parent canvas keeps the nested one out of the manager's list, which holds root
    // canvases.
    ASSERT_EQ(nested->GetParentCanvas(), root);
    EXPECT_FALSE(UI::GetCanvasManagerPtr()->Contains(*nested));

    root->CollectRenderers();
    // a, the nested canvas's slot where its renderer b falls, then c; b itself is the nested canvas's.
    EXPECT_EQ(StencilModes(*root), (std::vector<int32_t>{0, -1, 0}));
    EXPECT_FLOAT_EQ(nested->GetSortKey(), 0);
    EXPECT_FALSE(root->GetBatchData().rendererListStale);
    // The root's pass recorded only a slot, so the nested canvas has to collect b in a pass of its
    // own.
    nested->CollectRenderers();
    EXPECT_EQ(nested->GetBatchData().items.size(), 1u);
}

// A mask produces two items, one that opens it and one that closes it, so the four renderers here
// become six items.
TEST_F(CanvasTests, AMaskIsClosedBeforeTheFirstRendererOutsideItsSubtree)
{
    Canvas* canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    UIRenderer* mask = NewQuad("mask", TransformOf(canvas), 0, 0, 10, 10);
    mask->SetIsMask(true);
    // As a child of the mask, this one has to land between the opening and the closing item.
    NewQuad("inside", TransformOf(mask), 0, 0, 10, 10);
    UIRenderer* outside = NewQuad("outside", TransformOf(canvas), 0, 0, 10, 10);
    UIRenderer* lastMask = NewQuad("lastMask", TransformOf(canvas), 0, 0, 10, 10);
    // This mask has no children and nothing follows it, so no outside renderer triggers its
    // closing; the end of the collection has to do it.
    lastMask->SetIsMask(true);

    canvas->CollectRenderers();
    // mask, inside, unmask, outside, then the last mask closed at the end.
    EXPECT_EQ(StencilModes(*canvas), (std::vector<int32_t>{1, 0, 2, 0, 1, 2}));
    // One bit for each item the renderer has in the canvas: 3 is binary 11, for the opening and
    // closing items, while a plain renderer has just the lowest bit.
    EXPECT_EQ(mask->GetRefMask(), 3u);
    EXPECT_EQ(outside->GetRefMask(), 1u);
}

TEST_F(CanvasTests, SetterChangesMarkOnlyWhatChanged)
{
    Canvas* canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    UIRenderer* quad = NewQuad("quad", TransformOf(canvas), 0, 0, 10, 10);
    // Clears the flags raised while the scene was set up, so that each flag seen later comes from
    // the setter under test.
    canvas->Prepare();
    CanvasBatchData& data = canvas->GetBatchData();
    ASSERT_FALSE(data.meshStale);

    // The quad already has this colour, and setting an equal value must not cost a rebuild.
    quad->SetColor(ColorRGBA(255, 255, 255, 255));
    EXPECT_FALSE(data.meshStale);
    quad->SetColor(ColorRGBA(1, 2, 3, 4));
    EXPECT_TRUE(data.meshStale);
    // The setter writes straight into the collected item. That is why the mesh alone goes stale
    // and the renderer list can stay as it is.
    EXPECT_EQ(data.items[0].color.b, 3);
    EXPECT_FALSE(data.rendererListStale);

    // Without this second Prepare the flag left by the colour change would still be up, and the
    // check after the move would prove nothing.
    canvas->Prepare();
    TransformOf(quad)->SetLocalPosition(Vector3f(7, 0, 0));
    EXPECT_TRUE(data.meshStale);
    // The item's rect follows the move at once, before any rebuild, because batching orders items
    // by these rects.
    EXPECT_FLOAT_EQ(data.items[0].canvasRect.x, 7);
}

TEST_F(CanvasTests, ARendererMovedUnderAnotherCanvasMarksBoth)
{
    Canvas* first = NewCanvas("first", UI::kRenderModeScreenSpaceOverlay);
    Canvas* second = NewCanvas("second", UI::kRenderModeScreenSpaceOverlay, nullptr, false, 1);
    UIRenderer* quad = NewQuad("quad", TransformOf(first), 0, 0, 10, 10);
    // Both canvases start with clean lists, so the flags below can only come from the change of
    // parent.
    first->Prepare();
    second->Prepare();
    ASSERT_FALSE(first->GetBatchData().rendererListStale);
    ASSERT_FALSE(second->GetBatchData().rendererListStale);

    // The old canvas has to drop the renderer's item and the new one has to gain it, so both lists
    // must be collected again.
    TransformOf(quad)->SetParent(TransformOf(second));
    EXPECT_TRUE(first->GetBatchData().rendererListStale);
    EXPECT_TRUE(second->GetBatchData().rendererListStale);
    second->Prepare();
    EXPECT_EQ(quad->GetPrimaryRef().data, &second->GetBatchData());
}

TEST_F(CanvasTests, ARendererIsRegisteredOnlyByItsNearestCanvas)
{
    Canvas* root = NewCanvas("root", UI::kRenderModeScreenSpaceOverlay);
    Canvas* nested = NewCanvas("nested", UI::kRenderModeScreenSpaceOverlay, TransformOf(root));
    UIRenderer* quad = NewQuad("quad", TransformOf(nested), 0, 0, 10, 10);
    // The root's pass leaves the quad unregistered even though it lies in the root's subtree; a
    // registration here would point the quad's setters at the wrong canvas's items.
    root->CollectRenderers();
    EXPECT_FALSE(quad->GetPrimaryRef().IsRegistered());
    nested->CollectRenderers();
    EXPECT_EQ(quad->GetPrimaryRef().data, &nested->GetBatchData());
}

TEST_F(CanvasTests, ARendererWithoutVerticesHasEmptyBoundsAndRect)
{
    Canvas* canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    UIRenderer* quad = NewQuad("quad", TransformOf(canvas), 5, 5, 10, 10);
    // Collected while it still has vertices, so the item starts with a real rect and the empty one
    // below must come from SetVertices.
    canvas->CollectRenderers();
    quad->SetVertices(nullptr, 0);
    const CanvasBatchItem& item = canvas->GetBatchData().items[0];
    EXPECT_FALSE(item.localBounds.IsValid());
    EXPECT_EQ(item.canvasRect.width, 0);
    EXPECT_EQ(item.canvasRect.height, 0);
    EXPECT_EQ(item.vertexCount, 0);
}

TEST_F(CanvasTests, ADestroyedRendererLeavesTheCanvas)
{
    Canvas* canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay);
    UIRenderer* quad = NewQuad("quad", TransformOf(canvas), 0, 0, 10, 10);
    canvas->Prepare();
    ASSERT_EQ(canvas->GetBatchResult().GetBatchCount(), 1);
    // The pointer is dead after this, so the checks go through the canvas. Destruction itself
    // raises the flag; the batch goes away at the next Prepare.
    DestroyObjectChecked(quad, true);
    EXPECT_TRUE(canvas->GetBatchData().rendererListStale);
    canvas->Prepare();
    EXPECT_EQ(canvas->GetBatchResult().GetBatchCount(), 0);
}

TEST_F(CanvasTests, AlphaZeroDrawsNothingAndDoesNotRebuild)
{
    Canvas* root = NewCanvas("root", UI::kRenderModeScreenSpaceOverlay);
    Canvas* nested = NewCanvas("nested", UI::kRenderModeScreenSpaceOverlay, TransformOf(root));
    NewQuad("quad", TransformOf(nested), 0, 0, 10, 10);
    root->SetAlpha(0.5f);
    nested->SetAlpha(0.5f);
    // Alphas multiply down the canvas chain: 0.5 * 0.5 is 0.25. A root alpha of 0 therefore hides
    // the nested canvas whatever its own value is.
    EXPECT_FLOAT_EQ(nested->GetEffectiveAlpha(), 0.25f);
    root->SetAlpha(0);
    EXPECT_FALSE(nested->Prepare());
    EXPECT_EQ(nested->GetBatchResult().mesh, 0);
    // Prepare returned before collecting, so the pending work stays marked and is done once the
    // alpha is above 0 again.
    EXPECT_TRUE(nested->GetBatchData().rendererListStale);
    root->SetAlpha(1);
    EXPECT_TRUE(nested->Prepare());
    // A new alpha alone rebuilds.
    const int32_t mesh = nested->GetBatchResult().mesh;
    // The effective alpha goes from 0.5 to 1 with the geometry untouched. The new mesh id shows a
    // real rebuild, as the alpha is baked into the vertex colours.
    nested->SetAlpha(1);
    EXPECT_TRUE(nested->Prepare());
    EXPECT_NE(nested->GetBatchResult().mesh, mesh);
}

TEST_F(CanvasTests, RootOverlaysFarthestFirst)
{
    Canvas* near = NewCanvas("near", UI::kRenderModeScreenSpaceOverlay, nullptr, false, 1);
    Canvas* far = NewCanvas("far", UI::kRenderModeScreenSpaceOverlay, nullptr, false, 5);
    // A reference to the manager's live list, so the later checks see each reordering without
    // asking for it again.
    const dynamic_array<Canvas*>& roots = UI::GetCanvasManagerPtr()->GetRoots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], far);
    EXPECT_EQ(roots[1], near);
    // At depth 9 this canvas lies behind the other one at 5, so it has to come first despite its
    // variable name.
    TransformOf(near)->SetPosition(Vector3f(0, 0, 9));
    TransformOf(near)->SetParent(nullptr); // a parent change re-reads the depth
    EXPECT_EQ(roots[0], near);
    // Leaving the manager takes it off the list.
    near->SetEnabled(false);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0], far);
}

// A screen, a scale factor and the rect expected from them. The size is the screen divided by the
// scale and the position is half the screen: 1024 x 768 at scale 2 gives a size of (512, 384) and
// a position of (512, 384).
struct FitCase
{
    int width, height;
    float scale;
    Vector2f sizeDelta, anchoredPosition;
};

class CanvasFitTests : public CanvasTests, public ::testing::WithParamInterface<FitCase>
{
};

TEST_P(CanvasFitTests, AnOverlayRootCoversTheScreen)
{
    const FitCase& c = GetParam();
    // Set before the canvas is made, so that the first fit already sees this size.
    UITest::TestScreen screen(c.width, c.height);
    Canvas* canvas = NewCanvas("canvas", UI::kRenderModeScreenSpaceOverlay, nullptr, true);
    // Fits the canvas again right away; the checks below run without a layout update in between.
    canvas->SetScaleFactor(c.scale);
    UI::RectTransform* rect = RectOf(canvas->GetGameObject());
    EXPECT_EQ(rect->GetSizeDelta(), c.sizeDelta);
    EXPECT_EQ(rect->GetAnchoredPosition(), c.anchoredPosition);
    EXPECT_EQ(rect->GetAnchorMin(), Vector2f(0, 0));
    // The scale makes up for the smaller rect: 512 units at scale 2 cover 1024 pixels.
    EXPECT_EQ(TransformOf(canvas)->GetLocalScale(), Vector3f(c.scale, c.scale, c.scale));
    // The screen's lower-left corner is the rect's.
    EXPECT_FLOAT_EQ(TransformOf(canvas)->GetLocalPosition().x + rect->GetRect().x * c.scale, 0);
    // A new screen size is taken at the next layout update.
    screen.width = c.height;
    screen.height = c.width;
    UI::GetCanvasManagerPtr()->UpdateLayout();
    // Half of the swapped size, and independent of the scale: 1024 x 768 becomes 768 x 1024, with
    // its centre at (384, 512).
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(c.height * 0.5f, c.width * 0.5f));
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasFitTests,
                         ::testing::Values(FitCase{1024, 768, 2, {512, 384}, {512, 384}},
                                           FitCase{640, 1136, 1, {640, 1136}, {320, 568}}));

TEST_F(CanvasTests, CameraSpaceCanvasesAreNotFitted)
{
    UITest::TestScreen screen(640, 1136);
    Canvas* canvas = NewCanvas("canvas", UI::kRenderModeCameraSpace, nullptr, true);
    // The rect keeps its 100 x 100 size although the screen is 640 x 1136.
    EXPECT_EQ(RectOf(canvas->GetGameObject())->GetSizeDelta(), Vector2f(100, 100));
}
} // namespace
