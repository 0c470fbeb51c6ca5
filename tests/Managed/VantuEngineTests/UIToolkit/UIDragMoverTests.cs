using VantuEngine;

namespace VantuTests.UIToolkit
{
    // A drag mover whose target is a 20 x 20 widget, under a panel clipping 100 x 100 around the
    // origin or under no panel; one screen pixel is one unit, screen point (64, 64) the origin.
    public sealed class DragMoverScene : System.IDisposable
    {
        public readonly UIInputScene input = new UIInputScene();
        public readonly UIPanel panel;
        public readonly UIDragMover mover;
        public readonly Transform target;

        public DragMoverScene(bool withPanel)
        {
            GameObject parent = null;
            if (withPanel)
            {
                panel = UIScene.Panel(input.scratch, "panel");
                panel.Clipping = UIPanel.ClippingMode.ConstrainOnly;
                panel.ClipRegion = new Vector4(0f, 0f, 100f, 100f);
                parent = panel.gameObject;
            }
            else
            {
                parent = input.scratch.Make("holder");
            }
            // Under no panel a plain object: a widget would make a panel of its own.
            if (withPanel)
            {
                MaterialWidget widget = UIScene.Widget<MaterialWidget>(input.scratch, "target", parent, 1);
                widget.width = 20;
                widget.height = 20;
                target = widget.transform;
            }
            else
            {
                target = input.scratch.Make("target", parent).transform;
            }
            mover = input.scratch.Make("handle", parent).AddComponent<UIDragMover>();
            mover.Target = target;
            // Re-enabled so that the content rectangle is found from the target.
            mover.enabled = false;
            mover.enabled = true;
        }

        public Vector3 Position
        {
            get { return target.localPosition; }
        }

        public void Press(float x, float y, int touch = 0)
        {
            UICamera.currentTouchId = touch;
            UICamera.currentCamera = input.camera;
            UICamera.lastWorldPosition = new Vector3(x, y, 0f);
            UIControlScene.Send(mover.gameObject, "OnPress", true);
        }

        public void DragTo(float x, float y, int touch = 0)
        {
            UICamera.currentTouchId = touch;
            UICamera.currentCamera = input.camera;
            UICamera.currentTouch = new UICamera.MouseOrTouch();
            UICamera.currentTouch.pos = new Vector2(64f + x, 64f + y);
            UIControlScene.Send(mover.gameObject, "OnDrag", Vector2.zero);
        }

        public void Release(int touch = 0)
        {
            UICamera.currentTouchId = touch;
            UIControlScene.Send(mover.gameObject, "OnPress", false);
        }

        public static void Frames(int n)
        {
            for (int i = 0; i < n; ++i)
                TestPlatform.FrameStep(0.02f);
        }

        public void Dispose()
        {
            input.Dispose();
        }
    }

    public class UIDragMoverTests
    {
        private static bool Near(Vector3 a, Vector3 b)
        {
            return (a - b).magnitude < 1e-3f;
        }

        [Test]
        public void DraggingFollowsTheAxesInTheTargetsOwnFrame()
        {
            using (DragMoverScene scene = new DragMoverScene(false))
            {
                scene.mover.DragStyle = UIDragStyle.None;
                scene.mover.set_DragAxes(new Vector3(1f, 0f, 0f));
                scene.target.localRotation = Quaternion.Euler(0f, 0f, 90f);
                scene.Press(0f, 0f);
                scene.DragTo(6f, 6f);
                Assert.IsTrue(Near(Vector3.zero, scene.Position), "the first drag event only records its point");
                scene.DragTo(16.5f, 16.5f);
                Assert.IsTrue(Near(new Vector3(0f, 10.5f, 0f), scene.Position),
                              "along the target's x axis, which is world y: " + scene.Position);

                // A release of another touch changes nothing: the drag goes on.
                scene.Release(1);
                scene.DragTo(20.5f, 16.5f);
                Assert.IsTrue(Near(new Vector3(0f, 10.5f, 0f), scene.Position),
                              "no movement along local y, which is world x: " + scene.Position);
                scene.DragTo(20.5f, 20.5f);
                Assert.IsTrue(Near(new Vector3(0f, 14.5f, 0f), scene.Position), "still dragged by touch 0");
            }
        }

        [Test]
        public void UnderAPanelPositionsAreWholeUnits()
        {
            using (DragMoverScene scene = new DragMoverScene(true))
            {
                scene.mover.DragStyle = UIDragStyle.None;
                scene.mover.PanelRegion = scene.panel;
                scene.Press(0f, 0f);
                scene.DragTo(0f, 0f);
                scene.DragTo(3.4f, -2.6f);
                Assert.AreEqual(new Vector3(3f, -3f, 0f), scene.Position - Vector3.zero, "new Vector33f");
                // Halves go up, never to the even neighbour.
                scene.DragTo(10.5f, -3.5f);
                Assert.AreEqual(new Vector3(11f, -3f, 0f), scene.Position, "halves round up");
            }
        }

        [Test]
        public void KeepingInsideThePanelHardOrBySpring()
        {
            object[,] cases = {
                // style, x during the drag past the edge, held inside after release
                { UIDragStyle.MomentumWithSpringBack, 70f, true },
                { UIDragStyle.Momentum, 40f, true },
                { UIDragStyle.None, 40f, true },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                using (DragMoverScene scene = new DragMoverScene(true))
                {
                    scene.mover.KeepInsidePanel = true;
                    scene.mover.DragStyle = (UIDragStyle)cases[i, 0];
                    scene.Press(0f, 0f);
                    scene.DragTo(0f, 0f);
                    scene.DragTo(70f, 0f);
                    Assert.AreEqual((float)cases[i, 1], scene.Position.x, "during the drag, " + cases[i, 0]);
                    scene.Release();
                    DragMoverScene.Frames(100);
                    Assert.IsTrue(scene.Position.x <= 40.01f, "inside after release, " + cases[i, 0] + ": " + scene.Position);
                }
            }
        }

        [Test]
        public void MomentumCarriesOnAfterReleaseAndStops()
        {
            using (DragMoverScene scene = new DragMoverScene(false))
            {
                scene.mover.DragStyle = UIDragStyle.Momentum;
                scene.Press(0f, 0f);
                scene.DragTo(0f, 0f);
                scene.DragTo(10f, 0f);
                scene.Release();
                DragMoverScene.Frames(1);
                float after = scene.Position.x;
                Assert.IsTrue(after > 10f, "coasting: " + after);
                DragMoverScene.Frames(200);
                float rest = scene.Position.x;
                DragMoverScene.Frames(5);
                Assert.AreEqual(rest, scene.Position.x, "at rest");
            }
        }

        [Test]
        public void TheWheelMovesOnlyWithAScrollMomentumAndDecays()
        {
            using (DragMoverScene scene = new DragMoverScene(false))
            {
                UIControlScene.Send(scene.mover.gameObject, "OnScroll", 1f);
                DragMoverScene.Frames(10);
                Assert.IsTrue(Near(Vector3.zero, scene.Position), "no scroll momentum");

                scene.mover.ScrollMomentum = new Vector3(0f, 100f, 0f);
                UIControlScene.Send(scene.mover.gameObject, "OnScroll", 1f);
                DragMoverScene.Frames(5);
                float y = scene.Position.y;
                Assert.IsTrue(y > 1f, "pushed along the scroll momentum: " + y);
                DragMoverScene.Frames(300);
                float rest = scene.Position.y;
                DragMoverScene.Frames(5);
                Assert.AreEqual(rest, scene.Position.y, "the push decays to nothing");
                Assert.AreEqual(0f, scene.Position.x, "0f");
            }
        }

        [Test]
        public void AnOldWheelFactorBecomesTheScrollMomentum()
        {
            using (DragMoverScene scene = new DragMoverScene(false))
            {
                scene.mover.enabled = false;
                scene.mover.LegacyWheelFactor = 2f;
                scene.mover.enabled = true;
                Assert.AreEqual(new Vector3(2f, 2f, 0f), scene.mover.ScrollMomentum, "new Vector32f");
                Assert.AreEqual(0f, scene.mover.LegacyWheelFactor, "0f");
            }
        }
    }
}
