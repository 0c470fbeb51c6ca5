using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIClippingTests
    {
        // Whether a widget shows through the clipping panels above it is asked of every widget on
        // every frame the panel moves: the answers are right and leave no garbage behind.
        // (the widget's place, shown through the clipped panel and its clipped parent)
        [Test]
        public void WidgetVisibilityLeavesNoGarbage()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel outer = UIScene.Panel(scratch, "outer");
                UIPanel inner = UIScene.Panel(scratch, "inner", outer.gameObject);
                outer.Clipping = inner.Clipping = UIPanel.ClippingMode.SoftClip;
                outer.ClipRegion = new Vector4(0, 0, 300, 200);
                inner.ClipRegion = new Vector4(100, 0, 100, 100);
                UIWidget w = UIScene.Widget<UIWidget>(scratch, "w", inner.gameObject, 0);
                w.width = w.height = 20;
                UIScene.Frame();
                object[,] cases = { { new Vector3(100, 0, 0), true }, { new Vector3(0, 0, 0), false },
                                    { new Vector3(158, 0, 0), true }, { new Vector3(100, 90, 0), false } };
                for (int row = 0; row < cases.GetLength(0); ++row)
                {
                    w.transform.localPosition = (Vector3)cases[row, 0];
                    Assert.AreEqual(cases[row, 1], inner.IsVisible(w), "at " + cases[row, 0]);
                    long before = GC.GetAllocatedBytesForCurrentThread();
                    for (int i = 0; i < 1000; ++i)
                        inner.IsVisible(w);
                    long garbage = GC.GetAllocatedBytesForCurrentThread() - before;
                    Assert.AreEqual(0L, garbage, "bytes left by 1000 answers at " + cases[row, 0]);
                }
            }
        }

        [Test]
        public void RegionsOffsetsAndRectanglesOfAClippingPanel()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIPanel nested = UIScene.Panel(scratch, "nested", panel.gameObject);
                UIScene.Frame();
                panel.Clipping = UIPanel.ClippingMode.SoftClip;
                int moved = 0;
                panel.onRegionMoved = p => ++moved;
                panel.clipChanged = false;
                panel.ClipRegion = new Vector4(0.0005f, 0.0005f, 300.0005f, 200.0005f);
                Assert.IsTrue(moved == 0 && !panel.clipChanged, "changes at or below 0.001 are ignored");
                panel.ClipRegion = new Vector4(0, 0, 300.002f, 200);
                Assert.IsTrue(moved == 1 && panel.clipChanged, "a larger change stores and calls back");
                nested.clipChanged = false;
                panel.RegionOffset = new Vector2(10, 0);
                Assert.IsTrue(moved == 2 && nested.clipChanged, "an offset re-culls the nested panels");

                panel.ClipRegion = new Vector4(0, 0, 300, 200);
                Assert.AreEqual(new Vector4(10, 0, 300, 200), panel.GetWindowRectInfo(), "the final region");
                object[,] constraints = { { true, -136f, 156f }, { false, -140f, 160f } };
                for (int i = 0; i < 2; ++i)
                {
                    panel.padBySoftness = (bool)constraints[i, 0];
                    // A rectangle far left and one far right show the area's two edges.
                    float left = -1000 + panel.CalculateConstrainOffset(new Vector2(-1000, 0), new Vector2(-990, 10)).x;
                    float right = 1000 + panel.CalculateConstrainOffset(new Vector2(990, 0), new Vector2(1000, 10)).x;
                    Assert.AreEqual(constraints[i, 1], left, "left edge, padded " + constraints[i, 0]);
                    Assert.AreEqual(constraints[i, 2], right, "right edge, padded " + constraints[i, 0]);
                }

                panel.SetRect(10.4f, 20.6f, 101, 51);
                Assert.AreEqual(new Vector4(10, 21, 100, 50), panel.clipRegion, "rectangle rounded, sizes even");
                panel.SetRect(0, 0, 1, 1);
                Assert.AreEqual(new Vector4(0, 0, 2, 2), panel.clipRegion, "at least 2");

                // Anchored to a target whose sides are 1 apart: at least the softness wide.
                UIWidget thin = UIScene.Widget<UIWidget>(scratch, "thin", null, 0);
                thin.transform.position = new Vector3(500, 0, 0);
                panel.regionOffset = Vector2.zero;
                panel.leftAnchor.Set(thin.transform, 0.5f, 0);
                panel.rightAnchor.Set(thin.transform, 0.5f, 1);
                panel.ResetAnchors();
                panel.UpdateAnchors();
                Assert.AreEqual(4f, panel.clipRegion.z, "width raised to the softness");
            }
        }

        // Sides without a target keep the region's own sides; only the anchored ones move with
        // the anchor, so a panel away from its parent's origin holds still frame after frame.
        // (panel position, region offset, anchored sides, the region after 3 and 6 frames)
        [Test]
        public void APartlyAnchoredRegionKeepsItsFreeSides()
        {
            UIScene.AssertClean();
            object[,] cases = {
                { new Vector2(100, 0), Vector2.zero, "left", new Vector4(0, 0, 300, 200) },
                { new Vector2(100, 30), new Vector2(10, 5), "left bottom", new Vector4(-5, -7.5f, 310, 215) },
            };
            for (int row = 0; row < cases.GetLength(0); ++row)
            {
                using (Scratch scratch = new Scratch())
                {
                    GameObject top = scratch.Make("top");
                    GameObject target = scratch.Make("target", top);
                    target.transform.localPosition = new Vector3(-50, -80, 0);
                    UIPanel panel = UIScene.Panel(scratch, "panel", top);
                    panel.transform.localPosition = (Vector2)cases[row, 0];
                    panel.clipping = UIPanel.ClippingMode.SoftClip;
                    panel.clipRegion = new Vector4(0, 0, 300, 200);
                    panel.regionOffset = (Vector2)cases[row, 1];
                    string sides = (string)cases[row, 2];
                    panel.leftAnchor.target = target.transform;
                    if (sides.Contains("bottom"))
                        panel.bottomAnchor.target = target.transform;
                    panel.updateAnchors = UIAnchorUpdate.OnUpdate;
                    for (int frame = 1; frame <= 6; ++frame)
                    {
                        UIScene.Frame();
                        if (frame % 3 == 0)
                            Assert.AreEqual(cases[row, 3], panel.clipRegion, sides + " anchored, after " + frame + " frames");
                    }
                }
            }
        }

        [Test]
        public void PointsQuadsAndWidgetsAreSeenThroughNestedPanels()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                UIPanel outer = UIScene.Panel(scratch, "outer");
                outer.clipping = UIPanel.ClippingMode.SoftClip;
                outer.clipRegion = new Vector4(0, 0, 100, 100);
                UIPanel inner = UIScene.Panel(scratch, "inner", outer.gameObject);
                inner.clipping = UIPanel.ClippingMode.RegionCull;
                inner.clipRegion = new Vector4(50, 0, 100, 100);
                UIPanel none = UIScene.Panel(scratch, "none");
                UIScene.Frame();
                object[,] points = {
                    { 0f, 0f, true, true }, { 60f, 0f, false, true }, { 40f, 40f, true, true }, { -49f, 0f, true, false },
                };
                for (int i = 0; i < points.GetLength(0); ++i)
                {
                    Vector3 p = new Vector3((float)points[i, 0], (float)points[i, 1], 0);
                    Assert.AreEqual(points[i, 2], outer.IsVisible(p), "outer sees point " + i);
                    Assert.AreEqual(points[i, 3], inner.IsVisible(p), "inner sees point " + i);
                    Assert.IsTrue(none.IsVisible(p), "an unclipped panel sees point " + i);
                }
                Assert.IsTrue(inner.IsVisible(new Vector3(99, 0), new Vector3(99, 1), new Vector3(120, 1), new Vector3(120, 0)),
                              "a quad that touches the area");
                Assert.IsTrue(!inner.IsVisible(new Vector3(101, 0), new Vector3(101, 1), new Vector3(120, 1), new Vector3(120, 0)),
                              "a quad beside it");

                object[,] widgets = { { 25f, true }, { -30f, false }, { 70f, false } };
                for (int i = 0; i < widgets.GetLength(0); ++i)
                {
                    UIWidget w = UIScene.Widget<UIWidget>(scratch, "w" + i, inner.gameObject, 0);
                    w.width = w.height = 10;
                    w.transform.localPosition = new Vector3((float)widgets[i, 0], 0, 0);
                    Assert.AreEqual(widgets[i, 1], inner.IsVisible(w), "widget " + i + " through both panels");
                }
                none.alpha = 0f;
                Assert.IsTrue(!none.IsVisible(Vector3.zero), "a panel at alpha 0 sees nothing");
                Assert.AreEqual("1 0 1", outer.ClipCount + " " + none.ClipCount + " " + inner.ClipCount,
                                "clip counts");
            }
        }

        [Test]
        public void TargetsAreKeptInsideImmediatelyOrByASpring()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                panel.clipping = UIPanel.ClippingMode.SoftClip;
                panel.clipRegion = new Vector4(0, 0, 200, 200);
                GameObject content = scratch.Make("content", panel.gameObject);
                UIWidget w = UIScene.Widget<UIWidget>(scratch, "w", content, 0);
                w.width = w.height = 50;
                content.transform.localPosition = new Vector3(150, 0, 0);
                Assert.IsTrue(panel.ConstrainTargetToBounds(content.transform, true), "moved at once");
                Assert.AreEqual(new Vector3(71, 0, 0), content.transform.localPosition, "inside the soft edge");
                Assert.IsTrue(!panel.ConstrainTargetToBounds(content.transform, true), "already inside");

                content.transform.localPosition = new Vector3(0, -150, 0);
                Assert.IsTrue(panel.ConstrainTargetToBounds(content.transform, false), "by a spring");
                UISpringMover mover = content.GetComponent<UISpringMover>();
                Assert.IsTrue(mover != null && mover.enabled && mover.strength == 13f && mover.ignoreTimeScale && !mover.worldSpace,
                              "a spring of strength 13 in local space");
                Assert.AreEqual(new Vector3(0, -71, 0), mover.target, "towards the corrected position");
                content.transform.localPosition = new Vector3(150, 0, 0);
                panel.ConstrainTargetToBounds(content.transform, true);
                Assert.IsTrue(!mover.enabled, "an immediate move stops the spring");
            }
        }
    }
}
