using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIChildCentringTests
    {
        // Three children at -100, 0 and 100 along x under a horizontal scroll area whose region
        // is centred on the world origin.
        private sealed class CentreScene : IDisposable
        {
            public readonly ScrollScene scroll = new ScrollScene(UIScrollAxis.Horizontal, 10, 10);
            public readonly GameObject list;
            public readonly UIChildCentrer centrer;
            public readonly List<string> centred = new List<string>();

            public CentreScene(bool grid = false, bool hiddenFirst = false)
            {
                scroll.content.enabled = false;
                list = scroll.input.scratch.Make("list", scroll.panel.gameObject);
                if (hiddenFirst)
                    scroll.input.scratch.Make("hidden", list).SetActive(false);
                for (int i = 0; i < 3; ++i)
                    scroll.input.scratch.Make("child" + i, list).transform.localPosition = new Vector3(-100f + 100f * i, 0f, 0f);
                if (grid)
                {
                    UICellGrid cells = list.AddComponent<UICellGrid>();
                    cells.OrderBy = UICellGrid.SortMode.ByX;
                    cells.CellSizeX = 100f;
                    cells.ContentAnchor = UIPivot.Center;
                    cells.SkipInactive = true;
                }
                centrer = list.AddComponent<UIChildCentrer>();
                centrer.OnCenter = go => centred.Add(go != null ? go.name : "none");
            }

            public string Take()
            {
                string text = string.Join(" ", centred.ToArray());
                centred.Clear();
                return text;
            }

            // The centred child's place, once the spring has arrived.
            public float Settle()
            {
                UIScene.Frames(80);
                return centrer.FocusedChild.transform.position.x;
            }

            public void Dispose()
            {
                scroll.Dispose();
            }
        }

        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 0.05f;
        }

        // After a drag the nearest child springs to the centre; a fling picks the child that
        // its coasting would bring there; inactive children are passed over.
        [Test]
        public void TheNearestChildComesToTheCentre()
        {
            using (CentreScene s = new CentreScene())
            {
                UIScene.Frames(3);
                Assert.AreEqual("child1", s.Take(), "the start centres");
                int finished = 0;
                s.centrer.OnFinished = () => ++finished;
                s.scroll.area.ShiftContentBy(new Vector3(-60f, 0f, 0f));
                s.scroll.area.DragFinishedHandler();
                Assert.AreEqual("child2", s.Take(), "the child now at 40");
                float settled = s.Settle();
                Assert.IsTrue(Near(0f, settled) && finished == 1 && s.scroll.Balanced, "at the centre: " + settled + " " +
                              finished + " " + s.scroll.Position + " " + s.scroll.panel.RegionOffset);

                // Coasting left by 2.32 units per unit of momentum brings the child on the right.
                s.scroll.area.ShiftContentBy(new Vector3(100f, 0f, 0f));
                s.scroll.area.Momentum = new Vector3(-40f, 0f, 0f);
                s.centrer.FocusNearest();
                Assert.AreEqual("child2", s.Take(), "flung: the child the glide brings");
                s.scroll.area.Momentum = Vector3.zero;
                s.centrer.FocusNearest();
                Assert.AreEqual("child1", s.Take(), "at rest: the nearest");

                s.list.transform.GetChild(1).gameObject.SetActive(false);
                s.centrer.FocusNearest();
                Assert.AreEqual("child0", s.Take(), "an inactive child is never centred");
            }
        }

        // A swipe past the threshold turns to the neighbour in the grid's order, and stays at
        // the ends; an index among all children is kept inside the grid's shorter list.
        [Test]
        public void SwipesTurnPagesThroughASortedGrid()
        {
            using (CentreScene s = new CentreScene(true))
            {
                s.centrer.PageSwipeThreshold = 50f;
                UIScene.Frame();
                s.Take();
                UICamera.currentTouch = new UICamera.MouseOrTouch();
                object[,] swipes = {
                    { 60f, "child0" }, { 60f, "child0" }, { -60f, "child1" }, { -60f, "child2" }, { -60f, "child2" },
                    { 40f, "child2" },
                };
                for (int i = 0; i < swipes.GetLength(0); ++i)
                {
                    UICamera.currentTouch.totalDelta = new Vector2((float)swipes[i, 0], 0f);
                    s.centrer.OnDragFinished();
                    Assert.AreEqual(swipes[i, 1], s.Take(), "swipe " + i);
                    Assert.IsTrue(Near(0f, s.Settle()), "swipe " + i + " centred");
                }
                UIInputScene.ResetShared();
            }
            using (CentreScene s = new CentreScene(true, true))
            {
                s.centrer.PageSwipeThreshold = 50f;
                UIScene.Frame();
                s.list.GetComponent<UICellGrid>().LayOut();
                s.centrer.FocusOn(s.list.transform.GetChild(3));
                s.Settle();
                s.Take();
                UICamera.currentTouch = new UICamera.MouseOrTouch();
                UICamera.currentTouch.totalDelta = new Vector2(-60f, 0f);
                s.centrer.FocusNearest();
                Assert.AreEqual("child2", s.Take(), "the last of the grid's list");
                UIInputScene.ResetShared();
            }
            using (CentreScene s = new CentreScene())
            {
                s.centrer.PageSwipeThreshold = 50f;
                UIScene.Frame();
                s.Take();
                UICamera.currentTouch = new UICamera.MouseOrTouch();
                UICamera.currentTouch.totalDelta = new Vector2(60f, 0f);
                List<string> lines = LogCapture.During(() => s.centrer.FocusNearest());
                Assert.IsTrue(LogCapture.Count(lines, "W:") == 1 && s.Take() == "child1", "no grid: warned, the nearest");
                UIInputScene.ResetShared();
            }
        }

        // Without a scroll area above it the centrer warns once and switches itself off.
        [Test]
        public void ACentrerWithoutAScrollAreaWarnsOnce()
        {
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                GameObject list = scratch.Make("list", panel.gameObject);
                scratch.Make("child", list);
                UIChildCentrer centrer = list.AddComponent<UIChildCentrer>();
                bool stopped = false;
                List<string> lines = LogCapture.During(() =>
                {
                    UIScene.Frame();
                    stopped = !centrer.enabled;
                    centrer.enabled = true;
                    UIScene.Frame();
                });
                Assert.IsTrue(LogCapture.Count(lines, "W:") == 1 && stopped, string.Join("|", lines.ToArray()));
            }
        }

        // A click centres the child through an enabled centrer, not through a disabled one, and
        // without one through a clipping panel's spring; a panel that does not clip does nothing.
        [Test]
        public void ClicksCentreTheChild()
        {
            using (CentreScene s = new CentreScene())
            {
                UIScene.Frame();
                s.Take();
                GameObject child = s.list.transform.GetChild(0).gameObject;
                child.AddComponent<UIClickCentering>();
                child.SendMessage("OnClick");
                Assert.AreEqual("child0", s.Take(), "through the centrer");
                s.centrer.enabled = false;
                s.list.transform.GetChild(2).gameObject.AddComponent<UIClickCentering>().gameObject.SendMessage("OnClick");
                Assert.AreEqual("", s.Take(), "a disabled centrer: nothing");
            }
            object[,] cases = {
                // clipping, area axis (or none), expected target
                { UIPanel.ClippingMode.ConstrainOnly, null, new Vector3(-30f, -20f, 0f) },
                { UIPanel.ClippingMode.ConstrainOnly, UIScrollAxis.Horizontal, new Vector3(-30f, 0f, 0f) },
                { UIPanel.ClippingMode.None, null, null },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (Scratch scratch = new Scratch())
                {
                    UIPanel panel = UIScene.Panel(scratch, "panel");
                    panel.Clipping = (UIPanel.ClippingMode)cases[i, 0];
                    if (cases[i, 1] != null)
                        panel.gameObject.AddComponent<UIScrollArea>().Axis = (UIScrollAxis)cases[i, 1];
                    GameObject child = scratch.Make("child", panel.gameObject);
                    child.transform.localPosition = new Vector3(30f, 20f, 0f);
                    child.AddComponent<UIClickCentering>().gameObject.SendMessage("OnClick");
                    UIPanelSpringMover mover = panel.GetComponent<UIPanelSpringMover>();
                    if (cases[i, 2] == null)
                        Assert.IsTrue(mover == null, "case " + i + ": nothing");
                    else
                        Assert.IsTrue(mover != null && mover.Target == (Vector3)cases[i, 2] && mover.Strength == 6f,
                                      "case " + i + ": " + (mover != null ? mover.Target.ToString() : "no mover"));
                }
            }
        }

        // Items pass their presses, drags and wheel turns to the area above them, found again
        // after a release when it was found by the search.
        [Test]
        public void ScrollForwardersPassEventsToTheAreaAbove()
        {
            using (ScrollScene first = new ScrollScene(UIScrollAxis.Vertical, 100, 3000))
            {
                ScrollScene second = new ScrollScene(UIScrollAxis.Vertical, 100, 3000);
                try
                {
                    List<string> started = new List<string>();
                    first.area.DragStartedHandler = () => started.Add("first");
                    second.area.DragStartedHandler = () => started.Add("second");
                    second.area.EaseDragStart = false;
                    GameObject item = first.input.scratch.Make("item", first.content.gameObject);
                    UIScrollForwarder forwarder = item.AddComponent<UIScrollForwarder>();
                    GameObject fixedItem = first.input.scratch.Make("fixed", first.content.gameObject);
                    UIScrollForwarder pinned = fixedItem.AddComponent<UIScrollForwarder>();
                    pinned.ScrollArea = second.area;
                    UIScene.Frame();
                    Assert.IsTrue(forwarder.ScrollArea == first.area && pinned.ScrollArea == second.area, "found above");
                    UICamera.currentScheme = UICamera.ControlScheme.Touch;
                    forwarder.OnPress(true);
                    item.transform.parent = second.content.transform;
                    forwarder.OnPress(false);
                    pinned.OnPress(true);
                    pinned.OnPress(false);
                    Assert.IsTrue(forwarder.ScrollArea == second.area && pinned.ScrollArea == second.area,
                                  "the moved item follows its new list; the assigned area stays");
                    forwarder.OnPress(true);
                    forwarder.OnPress(false);
                    forwarder.enabled = false;
                    forwarder.OnPress(true);
                    Assert.AreEqual("first second second", string.Join(" ", started.ToArray()), "presses passed on");
                    forwarder.enabled = true;
                    second.area.WheelFactor = 20f;
                    forwarder.OnScroll(-1f);
                    UIScene.Frames(10);
                    Assert.IsTrue(second.Position.y > 1f && first.Position.y == 0f, "the wheel passed on");
                }
                finally
                {
                    second.Dispose();
                }
            }
        }
    }

    public class UICameraPannerTests
    {
        // A camera that sees 128 x 128 units panned over 400 x 400 units of content.
        private sealed class PanScene : IDisposable
        {
            public readonly UIInputScene input = new UIInputScene();
            public readonly UICameraPanner panner;
            public readonly Transform eye;
            public readonly GameObject bounds;

            public PanScene(bool withChildren = true)
            {
                GameObject go = input.scratch.Make("pan");
                Camera c = go.AddComponent<Camera>();
                c.orthographic = true;
                c.orthographicSize = 64f;
                c.cullingMask = 0;
                eye = go.transform;
                eye.position = new Vector3(0f, 0f, -10f);
                UIPanel panel = UIScene.Panel(input.scratch, "map");
                bounds = input.scratch.Make("content", panel.gameObject);
                if (withChildren)
                {
                    MaterialWidget w = UIScene.Widget<MaterialWidget>(input.scratch, "picture", bounds, 1);
                    w.width = 400;
                    w.height = 400;
                }
                panner = go.AddComponent<UICameraPanner>();
                panner.BoundsRoot = bounds.transform;
                UIScene.Frame();
            }

            public void Dispose()
            {
                input.Dispose();
            }
        }

        private static bool Near(float a, float b)
        {
            return Math.Abs(a - b) < 1e-3f;
        }

        // A drag moves the camera against the finger and gives it momentum; the first drag
        // after a press is skipped when asked.
        [Test]
        public void DragsPanTheCamera()
        {
            foreach (bool skip in new[] { false, true })
            {
                using (PanScene s = new PanScene())
                {
                    s.panner.SkipFirstDrag = skip;
                    s.panner.TakePress(true);
                    s.panner.TakeDrag(new Vector2(10f, 0f));
                    if (skip)
                    {
                        Assert.AreEqual(new Vector3(0f, 0f, -10f), s.eye.localPosition, "the first drag is skipped");
                        s.panner.TakeDrag(new Vector2(10f, 0f));
                    }
                    Assert.IsTrue(s.eye.localPosition == new Vector3(-10f, 0f, -10f) && Near(-2.345f, s.panner.Momentum.x) &&
                                      s.panner.Momentum.y == 0f,
                                  "moved against the drag: " + s.eye.localPosition + " " + s.panner.Momentum.x);
                }
            }
        }

        // Without the spring the camera never leaves the content; with it, it may while dragged
        // and springs back (strength 13) on release; content without children holds nothing.
        [Test]
        public void TheCameraIsHeldOrSpringsBackInsideTheContent()
        {
            using (PanScene s = new PanScene())
            {
                s.panner.Inertia = UIDragInertia.None;
                s.panner.SkipFirstDrag = false;
                s.panner.TakePress(true);
                s.panner.TakeDrag(new Vector2(-200f, 0f));
                Assert.IsTrue(Near(136f, s.eye.position.x) && s.panner.Momentum == Vector2.zero, "held: " + s.eye.position.x);
                s.panner.TakeDrag(new Vector2(50f, 0f));
                s.panner.TakePress(false);
                s.panner.Momentum = new Vector2(-400f, 0f);
                for (int f = 0; f < 40; ++f)
                {
                    UIScene.Frame();
                    Assert.IsTrue(s.eye.position.x <= 136f + 1e-3f, "the glide is held: " + s.eye.position.x);
                }
            }
            using (PanScene s = new PanScene())
            {
                s.panner.SkipFirstDrag = false;
                s.panner.TakePress(true);
                s.panner.TakeDrag(new Vector2(-200f, 0f));
                Assert.IsTrue(Near(200f, s.eye.position.x), "past the edge while dragged");
                s.panner.TakePress(false);
                UISpringMover mover = s.eye.GetComponent<UISpringMover>();
                Assert.IsTrue(mover != null && mover.enabled && mover.strength == 13f && mover.worldSpace &&
                                  Near(136f, mover.target.x),
                              "springs back");
                UIScene.Frames(100);
                Assert.IsTrue(Math.Abs(s.eye.position.x - 136f) < 0.5f, "back inside: " + s.eye.position.x);
            }
            using (PanScene s = new PanScene(false))
            {
                s.eye.position = new Vector3(900f, 0f, -10f);
                s.panner.TakePress(true);
                Assert.IsTrue(!s.panner.HoldInsideBounds(true) && s.panner.ViewOverrun() == Vector3.zero &&
                                  s.eye.position.x == 900f,
                              "nothing to hold to");
            }
        }

        // A wheel turn the other way first drops the pending amount.
        [Test]
        public void AWheelReversalResetsTheWheelMomentum()
        {
            object[,] cases = { { new[] { 1f, -1f } }, { new[] { -1f } }, { new[] { -1f, -1f } } };
            float[] moved = new float[3];
            for (int i = 0; i < 3; ++i)
            {
                using (PanScene s = new PanScene())
                {
                    s.panner.WheelFactor = 0.25f;
                    s.panner.Inertia = UIDragInertia.Momentum;
                    foreach (float d in (float[])cases[i, 0])
                        s.panner.TakeScroll(d);
                    UIScene.Frames(5);
                    moved[i] = s.eye.position.x;
                }
            }
            Assert.IsTrue(moved[1] < -1f && Near(moved[0], moved[1]) && moved[2] < moved[1] * 1.5f,
                          "moved " + moved[0] + " " + moved[1] + " " + moved[2]);
        }

        // Without a bounds root or a camera the panner reports it and stops; the forwarder
        // passes events to the panner above it only while it is enabled.
        [Test]
        public void ThePannerNeedsBoundsAndACameraAndIsReachedByForwarders()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject noBounds = scratch.Make("no bounds");
                noBounds.AddComponent<Camera>().cullingMask = 0;
                UICameraPanner a = noBounds.AddComponent<UICameraPanner>();
                GameObject noCamera = scratch.Make("no camera");
                UICameraPanner b = noCamera.AddComponent<UICameraPanner>();
                b.BoundsRoot = noBounds.transform;
                List<string> lines = LogCapture.During(() => UIScene.Frame());
                Assert.IsTrue(LogCapture.Count(lines, "E:") == 2 && !a.enabled && !b.enabled && b.ViewOverrun() == Vector3.zero,
                              string.Join("|", lines.ToArray()));
            }
            using (PanScene s = new PanScene())
            {
                s.panner.SkipFirstDrag = false;
                GameObject handle = s.input.scratch.Make("handle", s.eye.gameObject);
                UICameraDragForwarder forwarder = handle.AddComponent<UICameraDragForwarder>();
                UIScene.Frame();
                forwarder.OnPress(true);
                forwarder.OnDrag(new Vector2(0f, 20f));
                forwarder.enabled = false;
                forwarder.OnDrag(new Vector2(0f, 20f));
                Assert.IsTrue(forwarder.DraggableCamera == s.panner && Near(-20f, s.eye.position.y), "passed on while enabled");
            }
        }
    }
}
