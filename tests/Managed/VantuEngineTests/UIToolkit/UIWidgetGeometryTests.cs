using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Keeping a rectangle inside an area, widget bounds, shifting and resizing widgets, and the
    // view geometry of cameras.
    public class UIWidgetGeometryTests
    {
        private static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Assert.IsTrue((expected - actual).magnitude < 1e-3f, what + ": expected " + expected + ", got " + actual);
        }

        [Test]
        public void ConstrainOffsetPushesBackOrKeepsTheAreaCovered()
        {
            // (rect min x, rect max x, area min x, area max x, offset)
            float[,] cases = {
                { 10, 60, 0, 100, 0 },
                { -5, 45, 0, 100, 5 },
                { 70, 120, 0, 100, -20 },
                { 50, 250, 0, 100, -50 },
                { -150, 50, 0, 100, 50 },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                Vector2 o = UIMath.GetConstrainOffset(new Vector2(cases[i, 0], 0), new Vector2(cases[i, 1], 10),
                                                      new Vector2(cases[i, 2], 0), new Vector2(cases[i, 3], 100));
                Assert.AreEqual(cases[i, 4], o.x, "x offset of case " + i);
                Assert.AreEqual(0f, o.y, "y offset of case " + i);
            }
            Vector2 up = UIMath.GetConstrainOffset(new Vector2(0, -5), new Vector2(10, 45), Vector2.zero, new Vector2(100, 100));
            Assert.AreEqual(5f, up.y, "the vertical axis on its own");
        }

        private static UIWidget Plain(Scratch scratch, string name, GameObject parent, int w, int h)
        {
            UIWidget widget = scratch.Make(name, parent).AddComponent<UIWidget>();
            widget.width = w;
            widget.height = h;
            return widget;
        }

        private static string Box(Bounds b)
        {
            return b.center.ToString() + " " + b.size.ToString();
        }

        [Test]
        public void WorldAndRelativeBoundsHonourPanelsAndActivity()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                Assert.AreEqual(Box(new Bounds(Vector3.zero, Vector3.zero)), Box(UIMath.CalculateWorldBounds(null)), "no transform");
                Assert.AreEqual(Box(new Bounds(Vector3.zero, Vector3.zero)),
                                Box(UIMath.CalculateRelativeBounds(null, null)), "no transforms");
                GameObject content = scratch.Make("content");
                content.transform.position = new Vector3(3, 4, 0);
                Assert.AreEqual(Box(new Bounds(new Vector3(3, 4, 0), Vector3.zero)),
                                Box(UIMath.CalculateWorldBounds(content.transform)), "no widgets");
                UIWidget off = Plain(scratch, "off", content, 20, 20);
                off.transform.localPosition = Vector3.zero;
                off.enabled = false;
                Assert.AreEqual(Box(new Bounds(new Vector3(3, 4, 0), Vector3.zero)),
                                Box(UIMath.CalculateWorldBounds(content.transform)), "only disabled widgets");
                Assert.AreEqual(Box(new Bounds(Vector3.zero, Vector3.zero)),
                                Box(UIMath.CalculateBounds(content.transform)), "relative: only disabled widgets");

                // A child of the disabled widget still counts in the relative walk.
                UIWidget child = Plain(scratch, "child", off.gameObject, 10, 6);
                child.transform.localPosition = new Vector3(5, 0, 0);
                Assert.AreEqual(Box(new Bounds(new Vector3(5, 0, 0), new Vector3(10, 6, 0))),
                                Box(UIMath.CalculateBounds(content.transform)), "below a disabled widget");
                Assert.AreEqual(Box(new Bounds(new Vector3(8, 4, 0), new Vector3(10, 6, 0))),
                                Box(UIMath.CalculateWorldBounds(content.transform)), "world bounds");

                GameObject clipped = scratch.Make("clipped", content);
                clipped.transform.localPosition = Vector3.zero;
                UIPanel clip = clipped.AddComponent<UIPanel>();
                clip.clipping = UIPanel.ClippingMode.SoftClip;
                clip.clipRegion = new Vector4(0, 0, 40, 20);
                Plain(scratch, "hidden by the clip", clipped, 500, 500);
                Assert.AreEqual(Box(new Bounds(Vector3.zero, new Vector3(40, 20, 0))),
                                Box(UIMath.CalculateBounds(content.transform)), "the clip region stands for its children");
                clip.enabled = false;
                Assert.AreEqual(Box(new Bounds(new Vector3(5, 0, 0), new Vector3(10, 6, 0))),
                                Box(UIMath.CalculateBounds(content.transform)), "a disabled panel hides its subtree");
                Object.DestroyImmediate(clipped);

                GameObject sleeping = scratch.Make("sleeping", content);
                sleeping.transform.localPosition = Vector3.zero;
                Plain(scratch, "far", sleeping, 2, 2).transform.localPosition = new Vector3(-20, 0, 0);
                sleeping.SetActive(false);
                Assert.AreEqual(Box(new Bounds(new Vector3(5, 0, 0), new Vector3(10, 6, 0))),
                                Box(UIMath.CalculateBounds(content.transform)), "an inactive object hides its subtree");
                Bounds all = UIMath.CalculateBounds(content.transform, true);
                Assert.AreEqual(-21f, all.min.x, "included when asked");
                Assert.AreEqual(10f, all.max.x, "and the rest kept");

                // Relative to another transform: its local space.
                GameObject other = scratch.Make("other");
                other.transform.position = new Vector3(0, 4, 0);
                other.transform.localScale = new Vector3(2, 2, 2);
                Bounds rel = UIMath.CalculateRelativeBounds(other.transform, content.transform);
                Near(new Vector3(4, 0, 0), rel.center, "relative centre");
                Near(new Vector3(5, 3, 0), rel.size, "relative size");
            }
        }

        [Test]
        public void ShiftRectMovesByWholeUnitsWithItsAnchors()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject parent = scratch.Make("parent");
                UIWidget free = Plain(scratch, "free", parent, 10, 10);
                UIMath.ShiftRect(free, 0.5f, -0.5f);
                Assert.AreEqual(new Vector3(1, 0, 0), free.transform.localPosition, "halves up");
                UIMath.ShiftWidget(free, -2.4f, 3.6f);
                Assert.AreEqual(new Vector3(-1, 4, 0), free.transform.localPosition, "the second name");

                GameObject target = scratch.Make("target", parent);
                UIWidget anchored = Plain(scratch, "anchored", parent, 10, 10);
                anchored.leftAnchor.target = target.transform;
                anchored.leftAnchor.absolute = -5;
                anchored.topAnchor.target = target.transform;
                anchored.topAnchor.absolute = 5;
                anchored.updateAnchors = UIAnchorUpdate.OnUpdate;
                UIMath.ShiftRect(anchored, 3f, 2f);
                Assert.AreEqual(-2, anchored.leftAnchor.absolute, "the left anchor follows");
                Assert.AreEqual(7, anchored.topAnchor.absolute, "the top anchor follows");
                Assert.AreEqual(0, anchored.rightAnchor.absolute, "a free side keeps its offset");
            }
        }

        private static Vector4 Edges(UIWidget w)
        {
            Vector3[] c = w.LocalCorners;
            Transform t = w.transform;
            Vector3 a = t.localPosition + t.localRotation * c[0], b = t.localPosition + t.localRotation * c[2];
            return new Vector4(Mathf.Min(a.x, b.x), Mathf.Min(a.y, b.y), Mathf.Max(a.x, b.x), Mathf.Max(a.y, b.y));
        }

        [Test]
        public void ResizingFromEveryHandleKeepsTheOppositeEdges()
        {
            // A 100 x 100 widget at the origin of its parent; (handle, pivot, drag x, y, edges
            // left, bottom, right, top afterwards).
            object[,] cases = {
                { UIPivot.TopLeft, UIWidget.Pivot.BottomRight, -10f, 6f, new Vector4(-110, 0, 0, 106) },
                { UIPivot.Top, UIWidget.Pivot.Bottom, 0f, 9.5f, new Vector4(-50, 0, 50, 110) },
                { UIPivot.TopRight, UIWidget.Pivot.Center, 4f, 4f, new Vector4(-50, -50, 54, 54) },
                { UIPivot.Left, UIWidget.Pivot.Center, -3f, 0f, new Vector4(-54, -50, 50, 50) },
                { UIPivot.Right, UIWidget.Pivot.Center, 3f, 0f, new Vector4(-50, -50, 52, 50) },
                { UIPivot.Right, UIWidget.Pivot.Left, 7f, 99f, new Vector4(0, -50, 107, 50) },
                { UIPivot.BottomLeft, UIWidget.Pivot.TopRight, -10f, -10f, new Vector4(-110, -110, 0, 0) },
                { UIPivot.Bottom, UIWidget.Pivot.Top, 0f, -12f, new Vector4(-50, -112, 50, 0) },
                { UIPivot.BottomRight, UIWidget.Pivot.TopLeft, 5f, -5f, new Vector4(0, -105, 105, 0) },
                { UIPivot.Left, UIWidget.Pivot.Left, 150f, 0f, new Vector4(98, -50, 100, 50) },
                { UIPivot.Right, UIWidget.Pivot.Left, -150f, 0f, new Vector4(0, -50, 2, 50) },
                { UIPivot.Center, UIWidget.Pivot.Center, 111f, 100f, new Vector4(-55, -50, 55, 50) },
                { UIPivot.Center, UIWidget.Pivot.Center, 100f, 100f, new Vector4(-50, -50, 50, 50) },
            };
            using (Scratch scratch = new Scratch())
            {
                GameObject parent = scratch.Make("parent");
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    UIWidget w = Plain(scratch, "w" + i, parent, 100, 100);
                    w.pivot = (UIWidget.Pivot)cases[i, 1];
                    UIMath.ResizeFromHandle(w, (UIPivot)cases[i, 0], (float)cases[i, 2], (float)cases[i, 3]);
                    Assert.AreEqual(cases[i, 4].ToString(), Edges(w).ToString(),
                                    "edges after dragging " + cases[i, 0] + " of a widget pivoted " + cases[i, 1]);
                }

                UIWidget limited = Plain(scratch, "limited", parent, 100, 100);
                limited.pivot = UIWidget.Pivot.Left;
                UIMath.ResizeFromHandle(limited, UIPivot.Right, 500f, 0f, 2, 2, 300, 300);
                Assert.AreEqual(300, limited.width, "held at the maximum");
                UIMath.ResizeFromHandle(limited, UIPivot.Left, 290f, 0f, 20, 20, 300, 300);
                Assert.AreEqual(new Vector4(280, -50, 300, 50).ToString(), Edges(limited).ToString(),
                                "held at the minimum with the right edge in place");

                UIWidget back = Plain(scratch, "back", parent, 100, 100);
                back.pivot = UIWidget.Pivot.BottomLeft;
                back.transform.localPosition = new Vector3(7, 9, 0);
                UIMath.ResizeFromHandle(back, UIPivot.TopLeft, -13.4f, 7.6f);
                UIMath.ResizeFromHandle(back, UIPivot.TopLeft, 13.4f, -7.6f);
                Assert.AreEqual(new Vector3(7, 9, 0), back.transform.localPosition, "back to the start: position");
                Assert.AreEqual("100x100", back.width + "x" + back.height, "back to the start: size");

                UIWidget turned = Plain(scratch, "turned", parent, 100, 40);
                turned.pivot = UIWidget.Pivot.Left;
                turned.transform.localRotation = Quaternion.Euler(0, 0, 90);
                UIMath.ResizeFromHandle(turned, UIPivot.Right, 0f, 10f);
                Assert.AreEqual("110x40", turned.width + "x" + turned.height, "a turned widget grows along its own axis");
                Near(Vector3.zero, turned.transform.localPosition, "its pivot edge stays");
            }
        }

        [Test]
        public void ResizingRederivesTheAnchors()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject parent = scratch.Make("parent");
                GameObject target = scratch.Make("target", parent);
                target.transform.localPosition = new Vector3(-20, 0, 0);
                UIWidget w = Plain(scratch, "w", parent, 100, 50);
                w.pivot = UIWidget.Pivot.Left;
                w.leftAnchor.target = target.transform;
                w.rightAnchor.target = target.transform;
                UIMath.ResizeWidget(w, -4.6f, 0f, 10f, 0f);
                Assert.AreEqual("115x50", w.width + "x" + w.height, "the new size");
                Assert.AreEqual(15, w.leftAnchor.absolute, "the left side's offset from the target");
                Assert.AreEqual(130, w.rightAnchor.absolute, "the right side's offset from the target");
            }
        }

        [Test]
        public void ViewEdgesAndCornersOfOrthographicCameras()
        {
            int width = Screen.width, height = Screen.height;
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    TestPlatform.SetScreenSize(1000, 500);
                    Camera cam = scratch.Make("eye").AddComponent<Camera>();
                    cam.orthographic = true;
                    cam.orthographicSize = 5;
                    Vector3[] edges = UITools.GetViewEdges(cam, 1f);
                    Vector3[] expected = { new Vector3(-10, 0, 1), new Vector3(0, 5, 1), new Vector3(10, 0, 1), new Vector3(0, -5, 1) };
                    for (int i = 0; i < 4; ++i)
                        Near(expected[i], edges[i], "edge " + i);
                    Vector3[] corners = UITools.GetViewCorners(cam, 1f);
                    Assert.IsTrue(ReferenceEquals(edges, corners) && ReferenceEquals(corners, UITools.SharedPoints),
                                  "one shared array");
                    Vector3[] expectedCorners = { new Vector3(-10, -5, 1), new Vector3(-10, 5, 1), new Vector3(10, 5, 1),
                                                  new Vector3(10, -5, 1) };
                    for (int i = 0; i < 4; ++i)
                        Near(expectedCorners[i], corners[i], "corner " + i);

                    GameObject frame = scratch.Make("frame");
                    frame.transform.position = new Vector3(10, 0, 0);
                    UITools.GetViewEdges(cam, 1f, frame.transform);
                    Near(new Vector3(-20, 0, 1), UITools.SharedPoints[0], "relative to a transform");

                    cam.rect = new Rect(0, 0, 0.5f, 1);
                    UITools.GetViewEdges(cam, 1f);
                    Near(new Vector3(-5, 0, 1), UITools.SharedPoints[0], "a half-wide viewport: left");
                    Near(new Vector3(5, 0, 1), UITools.SharedPoints[2], "a half-wide viewport: right");

                    cam.transform.rotation = Quaternion.Euler(0, 0, 90);
                    cam.transform.position = new Vector3(1, 2, 3);
                    UITools.GetViewEdges(cam, 1f);
                    Near(new Vector3(1, -3, 4), UITools.SharedPoints[0], "turned and moved with the camera");

                    cam.rect = new Rect(0, 0, 1, 0);
                    UITools.GetViewCorners(cam, 1f);
                    for (int i = 0; i < 4; ++i)
                        Assert.IsTrue(!float.IsNaN(UITools.SharedPoints[i].x) && !float.IsInfinity(UITools.SharedPoints[i].x),
                                      "a viewport of no height gives finite points: " + UITools.SharedPoints[i]);
                }
                finally
                {
                    TestPlatform.SetScreenSize(width, height);
                }
            }
        }

        [Test]
        public void SnappingRoundsPositionsAndScalesButNotTheRootOrAnAnchoredObject()
        {
            using (Scratch scratch = new Scratch())
            {
                GameObject rootObject = scratch.Make("root");
                rootObject.AddComponent<UIRoot>();
                rootObject.transform.localPosition = new Vector3(0.3f, 0.6f, 0);
                rootObject.transform.localScale = new Vector3(0.01f, 0.01f, 0.01f);
                GameObject child = scratch.Make("child", rootObject);
                child.transform.localPosition = new Vector3(10.4f, -3.6f, 0.2f);
                child.transform.localScale = new Vector3(1.2f, 0.9f, 1f);
                GameObject grandChild = scratch.Make("grandchild", child);
                grandChild.transform.localPosition = new Vector3(0.5f, 1.5f, 0);
                GameObject pinned = scratch.Make("pinned", rootObject);
                pinned.AddComponent<UIScreenAnchor>();
                pinned.transform.localPosition = new Vector3(20.25f, 7.5f, 0);
                pinned.transform.localScale = new Vector3(0.5f, 0.5f, 1f);
                GameObject pinnedChild = scratch.Make("pinned child", pinned);
                pinnedChild.transform.localPosition = new Vector3(3.3f, 0, 0);
                UITools.SnapToPixels(rootObject.transform);
                Assert.AreEqual(new Vector3(20.25f, 7.5f, 0), pinned.transform.localPosition, "the anchored object's position");
                Assert.AreEqual(new Vector3(0.5f, 0.5f, 1f), pinned.transform.localScale, "the anchored object's scale");
                Assert.AreEqual(new Vector3(3, 0, 0), pinnedChild.transform.localPosition, "below the anchored object");
                Assert.AreEqual(new Vector3(10, -4, 0), child.transform.localPosition, "the child's position");
                Assert.AreEqual(new Vector3(1, 1, 1), child.transform.localScale, "the child's scale");
                Assert.AreEqual(new Vector3(0, 2, 0), grandChild.transform.localPosition, "even halves below it");
                Assert.AreEqual(new Vector3(0.3f, 0.6f, 0), rootObject.transform.localPosition, "the root's own position");
                Assert.AreEqual(new Vector3(0.01f, 0.01f, 0.01f), rootObject.transform.localScale, "the root's own scale");
            }
        }
    }
}
