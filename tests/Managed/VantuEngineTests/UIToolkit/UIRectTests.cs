using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UIRectTests
    {
        private static string Edges(UIWidget w)
        {
            Vector3[] c = w.LocalCorners;
            Vector3 p = w.transform.localPosition;
            return (p.x + c[0].x) + ".." + (p.x + c[2].x) + "," + (p.y + c[0].y) + ".." + (p.y + c[2].y);
        }

        [Test]
        public void AnchorValuesRoundHalfUpAndTiesGoToTheLaterCandidate()
        {
            float[,] sets = { { 2.5f, 3f }, { -2.5f, -2f }, { 0.4f, 0f }, { -0.6f, -1f }, { 7.49f, 7f } };
            for (int i = 0; i < sets.GetLength(0); ++i)
            {
                UIAnchorPoint point = new UIAnchorPoint();
                point.Set(0.25f, sets[i, 0]);
                Assert.AreEqual((int)sets[i, 1], point.absolute, "Set " + sets[i, 0]);
                Assert.AreEqual(0.25f, point.relative, "relative kept");
            }
            float[,] nearest = { { 10, -10, 10, 1f, 10 }, { -3, 5, 8, 0f, -3 }, { 5, 2, 9, 0.5f, 2 }, { 4, 4, 4, 1f, 4 } };
            for (int i = 0; i < nearest.GetLength(0); ++i)
            {
                UIAnchorPoint point = new UIAnchorPoint();
                point.SetToNearest(nearest[i, 0], nearest[i, 1], nearest[i, 2]);
                Assert.AreEqual(nearest[i, 3], point.relative, "nearest relative " + i);
                Assert.AreEqual((int)nearest[i, 4], point.absolute, "nearest absolute " + i);
            }
        }

        // Each widget is placed once a frame after what it is anchored to, whatever the order
        // in which the chain was made; relatives outside 0..1 act as 0 or 1.
        [Test]
        public void AnchorChainsFollowTheirTargetsInTheSameFrame()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIWidget last = UIScene.Widget<UIWidget>(scratch, "last", panel.gameObject, 0);
                UIWidget middle = UIScene.Widget<UIWidget>(scratch, "middle", panel.gameObject, 0);
                UIWidget first = UIScene.Widget<UIWidget>(scratch, "first", panel.gameObject, 0);
                first.pivot = UIWidget.Pivot.BottomLeft;
                first.transform.localPosition = new Vector3(0, 0, 0);
                // middle: from first's right side + 10 to 1.5 (acting as 1) + 60; full height.
                middle.leftAnchor.Set(first.transform, 1f, 10);
                middle.rightAnchor.Set(first.transform, 1.5f, 60);
                middle.bottomAnchor.Set(first.transform, 0f, 0);
                middle.topAnchor.Set(first.transform, 1f, 0);
                // last: from middle's centre to 100 past its right side; bottom and top free.
                last.leftAnchor.Set(middle.transform, 0.5f, 0);
                last.rightAnchor.Set(middle.transform, 1f, 100);
                UIScene.Frame();
                Assert.AreEqual("110..160,0..100", Edges(middle), "middle placed");
                Assert.AreEqual("135..260,-50..50", Edges(last), "last placed after middle");

                first.transform.localPosition = new Vector3(100, 20, 0);
                UIScene.Frame();
                int frame = Time.frameCount;
                Assert.AreEqual("210..260,20..120", Edges(middle), "middle follows in the frame");
                Assert.AreEqual("235..360,-50..50", Edges(last), "last follows in the same frame");
                Assert.AreEqual(frame, middle.updateFrame, "middle stepped this frame");
                Assert.AreEqual(frame, last.updateFrame, "last stepped this frame");
            }
        }

        [Test]
        public void AnchorUpdateModesApplyEveryFrameOnceAfterEnableOrOnceAfterReset()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                GameObject target = scratch.Make("target");
                // A widget without a panel above it would be moved into a new root.
                UIPanel panel = UIScene.Panel(scratch, "panel");
                UIAnchorUpdate[] modes = { UIAnchorUpdate.OnUpdate, UIAnchorUpdate.OnEnable, UIAnchorUpdate.OnStart };
                // Whether the widget follows a move of its target: in the next frame, after a
                // re-enable, and after UpdateAnchors.
                string[] expected = { "follows|follows|follows", "stays|follows|follows", "stays|stays|stays" };
                for (int m = 0; m < modes.Length; ++m)
                {
                    UIWidget w = UIScene.Widget<UIWidget>(scratch, "w" + m, panel.gameObject, 0);
                    w.updateAnchors = modes[m];
                    w.SetAnchor(target, -10, -10, 10, 10);
                    target.transform.position = Vector3.zero;
                    UIScene.Frame();
                    Assert.AreEqual("-10..10,-10..10", Edges(w), modes[m] + " first placement");
                    string seen = "";
                    target.transform.position = new Vector3(100, 0, 0);
                    UIScene.Frame();
                    seen += Edges(w) == "90..110,-10..10" ? "follows" : "stays";
                    target.transform.position = new Vector3(200, 0, 0);
                    w.enabled = false;
                    w.enabled = true;
                    UIScene.Frame();
                    seen += Edges(w) == "190..210,-10..10" ? "|follows" : "|stays";
                    target.transform.position = new Vector3(300, 0, 0);
                    w.UpdateAnchors();
                    seen += Edges(w) == "290..310,-10..10" ? "|follows" : "|stays";
                    Assert.AreEqual(expected[m], seen, "mode " + modes[m]);
                    Object.DestroyImmediate(w.gameObject);
                }
            }
        }

        // Targets that are rectangles, cameras, plain transforms or nothing.
        [Test]
        public void AnchorTargetsOfEveryKind()
        {
            UIScene.AssertClean();
            // An orthographic view is as wide as the screen's aspect makes it.
            int screenWidth = Screen.width, screenHeight = Screen.height;
            TestPlatform.SetScreenSize(160, 100);
            using (Scratch scratch = new Scratch())
            try
            {
                // Widgets without a panel above them would be moved into a new root.
                GameObject panelHost = UIScene.Panel(scratch, "panel host").gameObject;
                GameObject eye = scratch.Make("eye");
                eye.transform.position = new Vector3(0, 0, -10);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 50;
                camera.enabled = false;
                GameObject plain = scratch.Make("plain");
                plain.transform.position = new Vector3(7, 3, 0);
                UIWidget rect = UIScene.Widget<UIWidget>(scratch, "rect", panelHost, 0);
                rect.transform.position = new Vector3(-20, 0, 0);

                UIWidget onRect = UIScene.Widget<UIWidget>(scratch, "onRect", panelHost, 0);
                onRect.SetAnchor(rect.gameObject, 5, 5, -5, -5);
                UIWidget onCamera = UIScene.Widget<UIWidget>(scratch, "onCamera", panelHost, 0);
                onCamera.SetAnchor(eye, 10, 10, -10, -10);
                UIWidget onPlain = UIScene.Widget<UIWidget>(scratch, "onPlain", panelHost, 0);
                onPlain.SetAnchor(plain, -4, -2, 4, 2);
                UIWidget onNothing = UIScene.Widget<UIWidget>(scratch, "onNothing", panelHost, 0);
                onNothing.SetAnchor((GameObject)null, 1, 2, 3, 4);
                onNothing.transform.localPosition = new Vector3(1, 1, 0);
                UIScene.Frame();
                Assert.AreEqual("-65..25,-45..45", Edges(onRect), "inside the rectangle");
                Assert.AreEqual("-70..70,-40..40", Edges(onCamera), "inside the camera's view");
                Assert.AreEqual("3..11,1..5", Edges(onPlain), "around the plain transform");
                Assert.AreEqual("-49..51,-49..51", Edges(onNothing), "no target: the widget stays");
                Assert.IsTrue(!onNothing.IsAnchored, "cleared targets");
            }
            finally
            {
                TestPlatform.SetScreenSize(screenWidth, screenHeight);
            }
        }

        private struct WidthCase
        {
            public UIWidget.Pivot pivot;
            public string anchors; // "", "l", "r", "lr"
            public UIWidget.AspectRatioSource aspect;
            public int value;
            public string expected;

            public WidthCase(UIWidget.Pivot pivot, string anchors, UIWidget.AspectRatioSource aspect, int value,
                             string expected)
            {
                this.pivot = pivot;
                this.anchors = anchors;
                this.aspect = aspect;
                this.value = value;
                this.expected = expected;
            }
        }

        // Each case starts from a 100 x 100 widget whose left edge is at 0 and bottom edge at 0;
        // the result is the width and the edges.
        [Test]
        public void WidthAndHeightMoveTheEdgesThePivotAndAnchorsSay()
        {
            UIScene.AssertClean();
            WidthCase[] cases = {
                new WidthCase(UIWidget.Pivot.Center, "", UIWidget.AspectRatioSource.Free, 1, "2 49..51,0..100"),
                new WidthCase(UIWidget.Pivot.Left, "", UIWidget.AspectRatioSource.Free, 120, "120 0..120,0..100"),
                new WidthCase(UIWidget.Pivot.Right, "", UIWidget.AspectRatioSource.Free, 120, "120 -20..100,0..100"),
                new WidthCase(UIWidget.Pivot.Center, "lr", UIWidget.AspectRatioSource.Free, 103, "102 -1..101,0..100"),
                new WidthCase(UIWidget.Pivot.Center, "lr", UIWidget.AspectRatioSource.Free, 101, "100 0..100,0..100"),
                new WidthCase(UIWidget.Pivot.TopLeft, "lr", UIWidget.AspectRatioSource.Free, 130, "130 0..130,0..100"),
                new WidthCase(UIWidget.Pivot.BottomRight, "lr", UIWidget.AspectRatioSource.Free, 130, "130 -30..100,0..100"),
                new WidthCase(UIWidget.Pivot.Right, "l", UIWidget.AspectRatioSource.Free, 80, "80 0..80,0..100"),
                new WidthCase(UIWidget.Pivot.Left, "r", UIWidget.AspectRatioSource.Free, 80, "80 20..100,0..100"),
                new WidthCase(UIWidget.Pivot.Center, "", UIWidget.AspectRatioSource.BasedOnHeight, 150, "100 0..100,0..100"),
                new WidthCase(UIWidget.Pivot.BottomLeft, "", UIWidget.AspectRatioSource.BasedOnWidth, 150, "150 0..150,0..150"),
            };
            using (Scratch scratch = new Scratch())
            {
                // Widgets without a panel above them would be moved into a new root.
                GameObject panelHost = UIScene.Panel(scratch, "panel host").gameObject;
                GameObject target = scratch.Make("target");
                for (int i = 0; i < cases.Length; ++i)
                {
                    WidthCase c = cases[i];
                    UIWidget w = UIScene.Widget<UIWidget>(scratch, "w" + i, null, 0);
                    w.pivot = c.pivot;
                    Vector2 po = w.GetPivotOffset();
                    w.transform.localPosition = new Vector3(po.x * 100, po.y * 100, 0);
                    w.keepAspectRatio = c.aspect;
                    if (c.anchors.Contains("l"))
                        w.leftAnchor.Set(target.transform, 0f, 0);
                    if (c.anchors.Contains("r"))
                        w.rightAnchor.Set(target.transform, 0f, 100);
                    w.ResetAnchors();
                    w.updateAnchors = UIAnchorUpdate.OnStart;
                    w.Width = c.value;
                    Assert.AreEqual(c.expected, w.width + " " + Edges(w), "case " + i);
                    if (c.anchors == "lr")
                        Assert.AreEqual(Edges(w), w.leftAnchor.absolute + ".." + w.rightAnchor.absolute + ",0..100",
                                        "anchors follow, case " + i);
                    Object.DestroyImmediate(w.gameObject);
                }

                UIWidget h = UIScene.Widget<UIWidget>(scratch, "h", panelHost, 0);
                h.pivot = UIWidget.Pivot.Top;
                h.transform.localPosition = new Vector3(50, 100, 0);
                h.bottomAnchor.Set(target.transform, 0f, 0);
                h.topAnchor.Set(target.transform, 0f, 100);
                h.ResetAnchors();
                h.Height = 60;
                Assert.AreEqual("60 0..100,40..100", h.height + " " + Edges(h), "a top pivot moves the bottom edge");
            }
        }

        [Test]
        public void DimensionsKeepTheAspectAndTheMinimumSizes()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                // Widgets without a panel above them would be moved into a new root.
                GameObject panelHost = UIScene.Panel(scratch, "panel host").gameObject;
                UIWidget w = UIScene.Widget<UIWidget>(scratch, "w", panelHost, 0);
                w.SetDimensions(200, 100);
                Assert.AreEqual(2f, w.aspectRatio, "the ratio follows a free size");
                w.keepAspectRatio = UIWidget.AspectRatioSource.BasedOnWidth;
                w.SetDimensions(300, 100);
                Assert.AreEqual("300x150", w.width + "x" + w.height, "height from width");
                w.keepAspectRatio = UIWidget.AspectRatioSource.BasedOnHeight;
                w.SetDimensions(10, 40);
                Assert.AreEqual("80x40", w.width + "x" + w.height, "width from height");

                // The minimum sizes of the setters do not apply: 1 x 1 is stored as given. Only a
                // side below 1 is raised to 1 (a height of 0 would make the free ratio infinite),
                // also when the ratio derives it; a stored ratio of 0 is never divided by.
                w.keepAspectRatio = UIWidget.AspectRatioSource.Free;
                w.SetDimensions(1, 1);
                Assert.AreEqual("1x1 1", w.width + "x" + w.height + " " + w.aspectRatio, "below the minimum");
                w.SetDimensions(100, 0);
                Assert.AreEqual("100x1 100", w.width + "x" + w.height + " " + w.aspectRatio, "a height of 0");
                w.keepAspectRatio = UIWidget.AspectRatioSource.BasedOnWidth;
                w.SetDimensions(20, 7);
                Assert.AreEqual("20x1", w.width + "x" + w.height, "a derived height that rounds to 0");
                w.aspectRatio = 0f;
                w.keepAspectRatio = UIWidget.AspectRatioSource.BasedOnWidth;
                w.SetDimensions(300, 100);
                Assert.AreEqual("300x100 0", w.width + "x" + w.height + " " + w.aspectRatio, "a ratio of 0 is not used");
                w.aspectRatio = float.PositiveInfinity;
                w.keepAspectRatio = UIWidget.AspectRatioSource.BasedOnHeight;
                w.SetDimensions(30, 40);
                Assert.AreEqual("30x40", w.width + "x" + w.height, "an infinite ratio is not used");
            }
        }

        [Test]
        public void SetRectAndPivotChangesKeepTheRectangleInPlace()
        {
            UIScene.AssertClean();
            using (Scratch scratch = new Scratch())
            {
                // Widgets without a panel above them would be moved into a new root.
                GameObject panelHost = UIScene.Panel(scratch, "panel host").gameObject;
                UIWidget w = UIScene.Widget<UIWidget>(scratch, "w", panelHost, 0);
                w.SetRect(0, 0, 101, 51);
                Vector3 placed = w.transform.localPosition;
                Assert.AreEqual("100x50 at 51,26", w.width + "x" + w.height + " at " + placed.x + "," + placed.y,
                                "even sizes around a centre pivot");

                UIWidget plain = UIScene.Widget<UIWidget>(scratch, "plain", panelHost, 0);
                plain.PivotPoint = UIWidget.Pivot.BottomLeft;
                Assert.AreEqual(new Vector3(-50, -50, 0), plain.transform.localPosition, "moved to keep the corner");

                GameObject parent = scratch.Make("parent");
                parent.transform.rotation = Quaternion.Euler(0, 0, 30);
                parent.transform.localScale = new Vector3(2, 3, 1);
                UIWidget turned = UIScene.Widget<UIWidget>(scratch, "turned", parent, 0);
                turned.transform.localPosition = new Vector3(10, 20, 5);
                turned.transform.localRotation = Quaternion.identity;
                turned.transform.localScale = Vector3.one;
                Vector3[] before = (Vector3[])turned.WorldCorners.Clone();
                turned.PivotPoint = UIWidget.Pivot.TopRight;
                Vector3[] after = turned.WorldCorners;
                for (int i = 0; i < 4; ++i)
                    Assert.IsTrue((before[i] - after[i]).magnitude < 0.01f, "corner " + i + " stays: " + before[i] + " " + after[i]);
                Assert.AreEqual(5f, turned.transform.localPosition.z, "z kept");
            }
        }
    }
}
