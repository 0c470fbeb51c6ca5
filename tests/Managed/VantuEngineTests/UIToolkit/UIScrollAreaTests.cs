using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // A scroll area on a panel whose region is 100 x 100 around the origin, over one widget of
    // content whose top-left corner starts at the region's; a world unit is a pixel and screen
    // point (64, 64) is the origin.
    public sealed class ScrollScene : IDisposable
    {
        public readonly UIInputScene input = new UIInputScene();
        public readonly UIPanel panel;
        public readonly UIScrollArea area;
        public readonly MaterialWidget content;

        public ScrollScene(UIScrollAxis axis, int width, int height)
        {
            panel = UIScene.Panel(input.scratch, "area");
            panel.Clipping = UIPanel.ClippingMode.ConstrainOnly;
            panel.ClipRegion = new Vector4(0f, 0f, 100f, 100f);
            area = panel.gameObject.AddComponent<UIScrollArea>();
            area.Axis = axis;
            area.EaseDragStart = false;
            content = UIScene.Widget<MaterialWidget>(input.scratch, "content", panel.gameObject, 1);
            content.width = width;
            content.height = height;
            content.transform.localPosition = new Vector3(width * 0.5f - 50f, 50f - height * 0.5f, 0f);
        }

        public Vector3 Position
        {
            get { return area.transform.localPosition; }
        }

        // The area's own move and the clip shift always cancel out.
        public bool Balanced
        {
            get
            {
                Vector3 p = Position;
                Vector2 o = panel.RegionOffset;
                return Math.Abs(p.x + o.x) < 1e-3f && Math.Abs(p.y + o.y) < 1e-3f;
            }
        }

        public void Press(float x, float y)
        {
            UICamera.currentScheme = UICamera.ControlScheme.Touch;
            UICamera.currentTouchId = 0;
            UICamera.lastWorldPosition = new Vector3(x, y, 0f);
            area.OnPress(true);
        }

        // The touch as the UI camera reports it during a drag to world point (x, y).
        public void DragTo(float x, float y)
        {
            UICamera.currentTouchId = 0;
            UICamera.currentCamera = input.camera;
            UICamera.currentTouch = new UICamera.MouseOrTouch();
            UICamera.currentTouch.pos = new Vector2(64f + x, 64f + y);
            area.OnDrag(Vector2.zero);
        }

        public void Release()
        {
            UICamera.currentTouchId = 0;
            area.OnPress(false);
        }

        public void Dispose()
        {
            input.Dispose();
        }
    }

    public class UIScrollAreaTests
    {
        private static bool Near(float a, float b, float within = 1e-3f)
        {
            return Math.Abs(a - b) < within;
        }

        // A drag moves the content along the area's axes only, and the clip region the other way.
        [Test]
        public void DragsMoveTheContentAlongTheAxesOnly()
        {
            object[,] cases = {
                { UIScrollAxis.Horizontal, new Vector2(1f, 0f), new Vector3(-10f, 0f, 0f) },
                { UIScrollAxis.Vertical, new Vector2(1f, 0f), new Vector3(0f, 20f, 0f) },
                { UIScrollAxis.Both, new Vector2(1f, 0f), new Vector3(-10f, 20f, 0f) },
                { UIScrollAxis.Custom, new Vector2(0.5f, 0f), new Vector3(-5f, 0f, 0f) },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (ScrollScene s = new ScrollScene((UIScrollAxis)cases[i, 0], 300, 300))
                {
                    s.area.CustomAxisFactors = (Vector2)cases[i, 1];
                    s.Press(0f, 0f);
                    s.DragTo(-10f, 20f);
                    Assert.AreEqual(cases[i, 2], s.Position, "axis " + cases[i, 0]);
                    Assert.IsTrue(s.Balanced && s.area.IsDragging, "the region stays on screen");
                }
            }
        }

        // A smooth start drops the movement that made the camera see a drag and reports the start
        // with the first drag; controller events move nothing.
        [Test]
        public void ASmoothStartDropsTheFirstMovement()
        {
            using (ScrollScene s = new ScrollScene(UIScrollAxis.Horizontal, 300, 100))
            {
                s.area.EaseDragStart = true;
                List<string> started = new List<string>();
                s.area.DragStartedHandler = () => started.Add("started");
                s.Press(0f, 0f);
                Assert.IsTrue(started.Count == 0 && !s.area.IsDragging, "not at the press");
                UICamera.currentTouch = new UICamera.MouseOrTouch();
                UICamera.currentTouch.totalDelta = new Vector2(-5f, 0f);
                UICamera.currentTouch.pos = new Vector2(64f - 15f, 64f);
                UICamera.currentCamera = s.input.camera;
                s.area.OnDrag(Vector2.zero);
                Assert.IsTrue(started.Count == 1 && s.area.IsDragging && s.Position.x == -10f && s.Balanced &&
                                  UICamera.currentTouch.clickNotification == UICamera.ClickNotification.BasedOnDelta,
                              "the first five dropped: " + s.Position.x);
                UICamera.currentTouch.pos = new Vector2(64f - 25f, 64f);
                s.area.OnDrag(Vector2.zero);
                Assert.IsTrue(started.Count == 1 && s.Position.x == -20f, "later drags follow: " + s.Position.x);
                UICamera.currentScheme = UICamera.ControlScheme.Controller;
                UICamera.currentTouch.pos = new Vector2(0f, 64f);
                s.area.OnDrag(Vector2.zero);
                s.area.OnPress(false);
                Assert.IsTrue(s.Position.x == -20f && s.area.IsDragging, "the controller moves and releases nothing");
            }
        }

        // Past the edge by more than a unit the content follows at half speed with halved
        // momentum, and springs back (strength 8) to a whole-unit place after the release.
        [Test]
        public void ARubberBandDragSpringsBack()
        {
            using (ScrollScene s = new ScrollScene(UIScrollAxis.Horizontal, 300, 100))
            {
                s.Press(0f, 0f);
                s.DragTo(20f, 0f);
                Assert.IsTrue(Near(20f, s.Position.x) && Near(4.69f, s.area.Momentum.x), "the first pull: " +
                              s.Position.x + " " + s.area.Momentum.x);
                s.DragTo(40f, 0f);
                Assert.IsTrue(Near(30f, s.Position.x) && Near(4.69f, s.area.Momentum.x), "past the edge: " +
                              s.Position.x + " " + s.area.Momentum.x);
                s.Release();
                UIPanelSpringMover mover = s.panel.GetComponent<UIPanelSpringMover>();
                Assert.IsTrue(mover != null && mover.enabled && mover.Strength == 8f &&
                                  mover.Target == new Vector3(0f, 0f, 0f), "a spring back");
                UIScene.Frames(50);
                // The last of the momentum still creeps after the spring; the panel drops clip
                // shifts of a thousandth or less.
                Assert.IsTrue(Near(0f, s.Position.x, 0.01f) && !mover.enabled &&
                                  Near(0f, s.Position.x + s.panel.RegionOffset.x, 0.01f),
                              "back at the edge within a second: " + s.Position.x);
            }
        }

        // Without the spring the content is held inside at once, during the drag and the glide;
        // without momentum it does not glide at all.
        [Test]
        public void WithoutSpringBackTheContentNeverLeavesTheRegion()
        {
            foreach (UIDragInertia inertia in new[] { UIDragInertia.None, UIDragInertia.Momentum })
            {
                using (ScrollScene s = new ScrollScene(UIScrollAxis.Horizontal, 300, 100))
                {
                    s.area.Inertia = inertia;
                    s.Press(0f, 0f);
                    s.DragTo(20f, 0f);
                    Assert.IsTrue(s.Position.x == 0f && s.Balanced, inertia + ": held at the edge");
                    s.DragTo(-10f, 0f);
                    s.DragTo(-40f, 0f);
                    Assert.IsTrue(Near(-60f, s.Position.x), inertia + ": dragged inside " + s.Position.x);
                    bool noMomentum = s.area.Momentum == Vector3.zero;
                    Assert.IsTrue(noMomentum == (inertia == UIDragInertia.None), inertia + ": momentum");
                    s.Release();
                    s.area.Momentum = new Vector3(-500f, 0f, 0f);
                    if (inertia == UIDragInertia.None)
                        s.area.Momentum = Vector3.zero;
                    float least = 0f;
                    for (int f = 0; f < 60; ++f)
                    {
                        UIScene.Frame();
                        least = Math.Min(least, s.Position.x);
                        Assert.IsTrue(s.Position.x <= 0f && s.Position.x >= -200f - 1e-3f, inertia + ": inside " + s.Position.x);
                    }
                    Assert.IsTrue(inertia == UIDragInertia.None ? Near(-60f, least) : Near(-200f, least),
                                  inertia + ": glided to " + least);
                }
            }
        }

        // Content that fits is not dragged when the area only drags larger content.
        [Test]
        public void ContentThatFitsIsNotDraggedWhenOnlyLargerContentIs()
        {
            foreach (bool onlyLarger in new[] { true, false })
            {
                using (ScrollScene s = new ScrollScene(UIScrollAxis.Horizontal, 80, 80))
                {
                    s.area.DragOnlyWhenLarger = onlyLarger;
                    s.area.KeepInside = false;
                    s.Press(0f, 0f);
                    s.DragTo(-10f, 0f);
                    Assert.AreEqual(onlyLarger ? 0f : -10f, s.Position.x, "only larger " + onlyLarger);
                }
            }
        }

        // A turn of the wheel the other way first drops what is still pending.
        [Test]
        public void AWheelReversalDiscardsThePendingAmount()
        {
            object[,] cases = { { new[] { 1f, -1f } }, { new[] { -1f } }, { new[] { -1f, -1f } } };
            float[] moved = new float[3];
            for (int i = 0; i < 3; ++i)
            {
                using (ScrollScene s = new ScrollScene(UIScrollAxis.Vertical, 100, 3000))
                {
                    s.area.WheelFactor = 20f;
                    foreach (float d in (float[])cases[i, 0])
                        s.area.OnScroll(d);
                    UIScene.Frames(30);
                    moved[i] = s.Position.y;
                    Assert.IsTrue(s.Balanced, "balanced");
                }
            }
            Assert.IsTrue(moved[1] > 1f && Near(moved[0], moved[1]) && moved[2] > moved[1] * 1.5f,
                          "moved " + moved[0] + " " + moved[1] + " " + moved[2]);
        }

        // A bar shown while moving fades out in a third of a second at rest and in within a
        // sixth once a drag is under way.
        [Test]
        public void BarsShownWhileMovingFadeOutAndIn()
        {
            using (ScrollScene s = new ScrollScene(UIScrollAxis.Vertical, 100, 300))
            {
                UIPanel bars = UIScene.Panel(s.input.scratch, "bars");
                UIScrollTrack track = s.input.scratch.Make("track", bars.gameObject).AddComponent<UIScrollTrack>();
                MaterialWidget fore = UIScene.Widget<MaterialWidget>(s.input.scratch, "fore", bars.gameObject, 1);
                track.Foreground = fore;
                s.area.enabled = false;
                s.area.VerticalBar = track;
                s.area.BarVisibility = UIBarVisibility.WhileMoving;
                s.area.enabled = true;
                Assert.IsTrue(track.Alpha == 1f, "shown: the content is taller");
                List<string> alphas = new List<string>();
                for (int f = 0; f < 4; ++f)
                {
                    TestPlatform.FrameStep(0.1f);
                    alphas.Add(track.Alpha.ToString("0.##"));
                }
                s.Press(0f, 0f);
                s.DragTo(0f, 1f);
                for (int f = 0; f < 2; ++f)
                {
                    TestPlatform.FrameStep(0.1f);
                    alphas.Add(track.Alpha.ToString("0.##"));
                }
                Assert.AreEqual("0.7 0.4 0.1 0 0.6 1", string.Join(" ", alphas.ToArray()), "the fades");
                s.Release();
            }
        }

        // A bar's value and a track's size from the content hidden on either side.
        [Test]
        public void BarsTakeTheHiddenShares()
        {
            using (ScrollScene s = new ScrollScene(UIScrollAxis.Vertical, 100, 300))
            {
                UIScrollTrack track = s.input.scratch.Make("track", s.panel.gameObject).AddComponent<UIScrollTrack>();
                object[,] cases = {
                    // before, after, content, view, inverted, value, size
                    { 50f, 150f, 300f, 100f, false, 0.25f, 1f / 3f },
                    { 50f, 150f, 300f, 100f, true, 0.75f, 1f / 3f },
                    { 0f, 0f, 100f, 100f, false, 1f, 1f },
                    { 0f, 0f, 100f, 100f, true, 0f, 1f },
                    { -10f, -30f, 60f, 100f, false, 0.25f, 0.9889f },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    track.rawValue = 0.5f;
                    s.area.RefreshBars(track, (float)cases[i, 0], (float)cases[i, 1], (float)cases[i, 2],
                                       (float)cases[i, 3], (bool)cases[i, 4]);
                    Assert.IsTrue(Near((float)cases[i, 5], track.Value) && Near((float)cases[i, 6], track.BarSize),
                                  "case " + i + ": " + track.Value + " " + track.BarSize);
                }
            }
        }

        // Fractions of the scrollable range place the content; the bars drive them and keep
        // them when the region changes; content of no size stays.
        [Test]
        public void FractionsPlaceTheContent()
        {
            using (ScrollScene s = new ScrollScene(UIScrollAxis.Horizontal, 300, 100))
            {
                s.area.ContentAnchor = UIPivot.BottomRight;
                s.area.ReturnToStart();
                Assert.IsTrue(Near(-200f, s.Position.x) && s.Balanced, "the right end: " + s.Position.x);
                s.area.ContentAnchor = UIPivot.TopLeft;
                s.area.ReturnToStart();
                Assert.IsTrue(Near(0f, s.Position.x) && s.Balanced, "the left end: " + s.Position.x);

                UIPanel bars = UIScene.Panel(s.input.scratch, "bars");
                UIValueBar bar = s.input.scratch.Make("bar", bars.gameObject).AddComponent<UIValueBar>();
                s.area.enabled = false;
                s.area.HorizontalBar = bar;
                s.area.enabled = true;
                bar.Value = 0.5f;
                Assert.IsTrue(Near(-100f, s.Position.x) && s.Balanced, "half way by the bar: " + s.Position.x);
                s.panel.ClipRegion = new Vector4(0f, 0f, 200f, 100f);
                Assert.IsTrue(Near(0.5f, bar.Value) && Near(100f, s.panel.GetWindowRectInfo().x),
                              "still half way in a wider region: " + s.panel.GetWindowRectInfo().x);
                UIScene.Frame();
                Assert.IsTrue(UIScrollArea.ActiveAreas.Contains(s.area), "listed while enabled");
                s.area.enabled = false;
                Assert.IsTrue(!UIScrollArea.ActiveAreas.Contains(s.area), "not when disabled");
            }
            using (ScrollScene s = new ScrollScene(UIScrollAxis.Both, 0, 0))
            {
                s.content.enabled = false;
                s.area.SetScrollFractions(1f, 1f, true);
                Assert.IsTrue(s.Position == Vector3.zero && s.panel.RegionOffset == Vector2.zero, "nothing to place");
            }
        }

        // Axis factors and the reset position of the older format become the axis and anchor.
        [Test]
        public void OldSettingsAreConvertedAtAwake()
        {
            object[,] cases = {
                { new Vector3(1f, 0f, 0f), UIScrollAxis.Horizontal, UIScrollAxis.Horizontal, new Vector2(1f, 0f) },
                { new Vector3(0f, 1f, 0f), UIScrollAxis.Horizontal, UIScrollAxis.Vertical, new Vector2(1f, 0f) },
                { new Vector3(1f, 1f, 0f), UIScrollAxis.Horizontal, UIScrollAxis.Both, new Vector2(1f, 0f) },
                { new Vector3(0.5f, 2f, 0f), UIScrollAxis.Horizontal, UIScrollAxis.Custom, new Vector2(0.5f, 2f) },
                { new Vector3(0f, 1f, 0f), UIScrollAxis.Custom, UIScrollAxis.Custom, new Vector2(1f, 0f) },
            };
            using (Scratch scratch = new Scratch())
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    GameObject go = scratch.Make("area " + i);
                    go.SetActive(false);
                    UIPanel panel = go.AddComponent<UIPanel>();
                    UIScrollArea area = go.AddComponent<UIScrollArea>();
                    area.LegacyScale = (Vector3)cases[i, 0];
                    area.Axis = (UIScrollAxis)cases[i, 1];
                    area.LegacyResetOffset = new Vector2(1f, 1f);
                    go.SetActive(true);
                    Assert.IsTrue(area.Axis == (UIScrollAxis)cases[i, 2] && area.CustomAxisFactors == (Vector2)cases[i, 3],
                                  "case " + i + ": " + area.Axis);
                    bool cleared = area.LegacyScale == ((UIScrollAxis)cases[i, 1] == UIScrollAxis.Custom
                                                            ? (Vector3)cases[i, 0] : Vector3.zero);
                    Assert.IsTrue(cleared && area.ContentAnchor == UIPivot.BottomRight &&
                                      area.LegacyResetOffset == Vector2.zero &&
                                      panel.Clipping == UIPanel.ClippingMode.ConstrainOnly,
                                  "case " + i + " converted");
                    go.SetActive(false);
                }
            }
        }

        // Without a panel on its object an area reports it once and does nothing.
        [Test]
        public void AnAreaWithoutAPanelReportsItOnce()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                GameObject go = scene.scratch.Make("bare");
                List<string> lines = LogCapture.During(() =>
                {
                    UIScrollArea area = go.AddComponent<UIScrollArea>();
                    area.OnPress(true);
                    area.OnDrag(Vector2.one);
                    area.OnScroll(1f);
                    area.SetScrollFractions(1f, 1f, true);
                    area.RefreshBars(true);
                    UIScene.Frames(2);
                    area.OnPress(false);
                });
                Assert.AreEqual(1, LogCapture.Count(lines, "E:"), string.Join("|", lines.ToArray()));
                Assert.IsTrue(go.transform.localPosition == Vector3.zero, "nothing moved");
            }
        }
    }

    public class UIPanelSpringMoverTests
    {
        // Steps of a strength-8 spring cover the same share per real time at 60 and 30 frames
        // a second; the region shift cancels the move after every step, and a game clock
        // stopped by a time scale of 0 does not stop the glide.
        [Test]
        public void TheGlideRunsOnRealTimeAndKeepsTheRegionInPlace()
        {
            object[,] cases = { { 1f / 60f, 0.1275f }, { 1f / 30f, 0.2326f } };
            float oldScale = Time.timeScale;
            try
            {
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    using (Scratch scratch = new Scratch())
                    {
                        UIPanel panel = UIScene.Panel(scratch, "panel");
                        panel.Clipping = UIPanel.ClippingMode.ConstrainOnly;
                        Time.timeScale = 0f;
                        UIPanelSpringMover mover = UIPanelSpringMover.Begin(panel.gameObject, new Vector3(100f, -50f, 0f), 8f);
                        float dt = (float)cases[i, 0];
                        TestPlatform.FrameStep(dt);
                        Vector3 p = panel.transform.localPosition;
                        Assert.IsTrue(Math.Abs(p.x / 100f - (float)cases[i, 1]) < 1e-3f, "share " + p.x);
                        int frames = 0;
                        while (mover.enabled && frames < 400)
                        {
                            TestPlatform.FrameStep(dt);
                            ++frames;
                            p = panel.transform.localPosition;
                            Vector2 o = panel.RegionOffset;
                            Assert.IsTrue(Math.Abs(p.x + o.x) < 2e-3f && Math.Abs(p.y + o.y) < 2e-3f, "balanced " + p + " " + o);
                        }
                        Assert.IsTrue(!mover.enabled && p == new Vector3(100f, -50f, 0f), "arrived " + p);
                        Assert.IsTrue(dt * frames > 0.7f && dt * frames < 1.1f, "in about the same real time: " + dt * frames);
                    }
                }
            }
            finally
            {
                Time.timeScale = oldScale;
            }
        }

        // A target within 0.1 is reached in one step; the callback runs once with the mover as
        // current, and the bars of the area follow.
        [Test]
        public void ANearTargetSnapsAndReportsOnce()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                panel.Clipping = UIPanel.ClippingMode.ConstrainOnly;
                UIPanelSpringMover mover = UIPanelSpringMover.Begin(panel.gameObject, new Vector3(0.05f, 0f, 0f), 8f);
                List<string> heard = new List<string>();
                mover.OnFinished = () => heard.Add(UIPanelSpringMover.Current == mover ? "current" : "none");
                UIScene.Frames(3);
                Assert.IsTrue(panel.transform.localPosition == new Vector3(0.05f, 0f, 0f) &&
                                  Math.Abs(panel.RegionOffset.x + 0.05f) < 1e-6f && !mover.enabled,
                              "snapped: " + panel.RegionOffset.x);
                Assert.AreEqual("current", string.Join(" ", heard.ToArray()), "once");
                Assert.IsTrue(UIPanelSpringMover.Current == null, "none afterwards");
            }
            using (ScrollScene s = new ScrollScene(UIScrollAxis.Vertical, 100, 300))
            {
                UIValueBar bar = s.input.scratch.Make("bar", s.panel.gameObject).AddComponent<UIValueBar>();
                s.area.VerticalBar = bar;
                s.area.RefreshBars(true);
                Assert.IsTrue(bar.Value == 0f, "at the top");
                UIPanelSpringMover.Begin(s.panel.gameObject, new Vector3(0f, 200f, 0f), 8f);
                UIScene.Frames(60);
                Assert.IsTrue(Near(1f, bar.Value) && s.Balanced, "the bar followed: " + bar.Value);
            }
        }

        // A caller may run the hooks and a step itself, outside any frame.
        [Test]
        public void ACallerStepsTheMoverItself()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                panel.Clipping = UIPanel.ClippingMode.ConstrainOnly;
                UIPanelSpringMover mover = UIPanelSpringMover.Begin(panel.gameObject, new Vector3(0.05f, 0f, 0f), 8f);
                mover.Start();
                mover.Advance();
                Assert.IsTrue(panel.transform.localPosition == new Vector3(0.05f, 0f, 0f) && !mover.enabled,
                              "one step snapped: " + panel.transform.localPosition);
            }
        }

        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-3f;
        }

        // Without a panel the mover reports it once and switches itself off.
        [Test]
        public void AMoverWithoutAPanelStops()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject go = scratch.Make("bare");
                UIPanelSpringMover mover = null;
                List<string> lines = LogCapture.During(() =>
                {
                    mover = UIPanelSpringMover.Begin(go, new Vector3(10f, 0f, 0f), 8f);
                    UIScene.Frames(2);
                    UIPanelSpringMover.Begin(go, new Vector3(10f, 0f, 0f), 8f);
                    UIScene.Frames(2);
                });
                Assert.IsTrue(!mover.enabled && go.transform.localPosition == Vector3.zero, "stopped");
                Assert.AreEqual(1, LogCapture.Count(lines, "E:"), string.Join("|", lines.ToArray()));
            }
        }
    }
}
