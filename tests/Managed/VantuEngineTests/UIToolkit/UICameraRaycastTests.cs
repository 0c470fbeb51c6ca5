using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    public class UICameraRaycastTests
    {
        // Widget and panel depths, alpha, clipping and disabled children decide what a touch
        // reaches, whatever the colliders' distances from the camera.
        [Test]
        public void InterfaceRaysRankWidgetsByDepthAndSkipHiddenOnes()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                UIPanel low = UIScene.Panel(scene.scratch, "low");
                UIPanel high = UIScene.Panel(scene.scratch, "high");
                high.sortingDepth = 1;
                // Near the camera but shallower than the widget behind it.
                MaterialWidget front = scene.Button("front", low.gameObject, 1, -30, 30, 20, 20);
                front.transform.localPosition = new Vector3(-30, 30, -5);
                scene.Button("back", low.gameObject, 2, -30, 30, 20, 20);
                scene.Button("deep", low.gameObject, 999, 30, 30, 20, 20);
                scene.Button("above", high.gameObject, 0, 30, 30, 20, 20);
                MaterialWidget faint = scene.Button("faint", low.gameObject, 5, -30, -30, 20, 20);
                scene.Button("under", low.gameObject, 1, -30, -30, 20, 20);
                // A clipped panel shows only x in -10..10 around its centre.
                UIPanel clip = UIScene.Panel(scene.scratch, "clip");
                clip.transform.localPosition = new Vector3(30, -30, 0);
                clip.clipping = UIPanel.ClippingMode.SoftClip;
                clip.ClipRegion = new Vector4(0, 0, 20, 40);
                scene.Button("clipped", clip.gameObject, 3, 0, 0, 40, 10);
                // A plain collider whose child widgets are all disabled.
                GameObject holder = scene.scratch.Make("holder");
                holder.transform.position = new Vector3(0, 0, -1);
                holder.AddComponent<BoxCollider>().size = new Vector3(10, 10, 1);
                scene.Button("child", holder, 100, 0, 0, 4, 4).enabled = false;
                scene.Button("floor", low.gameObject, 0, 0, 0, 10, 10);
                UIScene.Frame();

                object[,] cases = {
                    // alpha of the faint widget, screen point, what is hit
                    { 1f, 34f, 94f, "back" }, // the deeper widget of one panel, though farther
                    { 1f, 94f, 94f, "above" }, // panel depth 1 beats widget depth 999
                    { 0.0005f, 34f, 34f, "under" },
                    { 0.002f, 34f, 34f, "faint" },
                    { 1f, 94f, 34f, "clipped" }, // inside the clip area
                    { 1f, 109f, 34f, "-" }, // on the collider but clipped away
                    { 1f, 64f, 64f, "floor" }, // the holder with disabled children is dropped
                    { 1f, 64f, 10f, "-" },
                };
                for (int i = 0; i < cases.GetLength(0); ++i)
                {
                    faint.Alpha = (float)cases[i, 0];
                    UIScene.Frame();
                    Assert.AreEqual(cases[i, 3], scene.Hit((float)cases[i, 1], (float)cases[i, 2]), "case " + i);
                }
            }
        }

        // Cameras are tried from the highest depth down; one whose viewport misses the point is
        // skipped, and a single hidden hit makes a camera give up for the next one.
        [Test]
        public void CamerasAreTriedByDepthWithinTheirViewports()
        {
            using (UIInputScene scene = new UIInputScene())
            {
                UICamera left = scene.MakeCamera("left", 5f, UICamera.EventType.UI3D);
                left.CachedCamera.rect = new Rect(0f, 0f, 0.5f, 1f);
                left.CachedCamera.cullingMask = 1 << 9;
                left.transform.position = new Vector3(0, 0, -10);
                scene.camera.cullingMask = ~(1 << 9);
                Assert.AreEqual(left, UICamera.cameras.items[0], "the deeper camera first");
                Assert.AreEqual(left, UICamera.EventHandler, "and it handles events");

                UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                scene.Button("wide", panel.gameObject, 0, 0, 0, 200, 200);
                UIPanel far = UIScene.Panel(scene.scratch, "far");
                far.gameObject.layer = 9;
                MaterialWidget layered = scene.Button("layered", far.gameObject, 0, 0, 0, 200, 200);
                layered.gameObject.layer = 9;
                layered.transform.position = new Vector3(0, 0, 5);
                UIScene.Frame();

                Assert.AreEqual("layered", scene.Hit(30, 64), "inside the left viewport");
                Assert.AreEqual("wide", scene.Hit(100, 64), "outside it: the other camera");
                Assert.AreEqual("layered", scene.Hit(0, 0), "the viewport's corner is inside");
                layered.Alpha = 0f;
                UIScene.Frame();
                Assert.AreEqual("wide", scene.Hit(30, 64), "a hidden single hit passes to the next camera");
                Assert.AreEqual(scene.camera, UICamera.currentCamera, "the camera of the hit");
                Assert.AreEqual("-", scene.Hit(129, 64), "off the screen");
                Assert.AreEqual(scene.uiCamera, UICamera.FindCameraForLayer(0), "the camera for layer 0");
                Assert.AreEqual(left, UICamera.FindCameraForLayer(9 + 32), "a layer taken modulo 32");
                left.enabled = false;
                Assert.AreEqual(scene.uiCamera, UICamera.EventHandler, "the remaining camera");
                Assert.AreEqual(scene.camera, UICamera.MainCamera, "its engine camera");
            }
        }

        // World rays stop at the nearest collider and go on to the body that carries it, unless a
        // panel stands between them or events go to colliders.
        [Test]
        public void WorldRaysReachTheBodyAboveTheCollider()
        {
            using (UIInputScene scene = new UIInputScene(UICamera.EventType.World3D))
            {
                GameObject body = scene.scratch.Make("body");
                body.AddComponent<Rigidbody>().isKinematic = true;
                GameObject part = scene.scratch.Make("part", body);
                part.AddComponent<BoxCollider>().size = new Vector3(20, 20, 1);
                GameObject behind = scene.scratch.Make("behind");
                behind.transform.position = new Vector3(0, 0, 5);
                behind.AddComponent<BoxCollider>().size = new Vector3(20, 20, 1);
                UIScene.Frame();
                Assert.AreEqual("body", scene.Hit(64, 64), "the body");
                scene.uiCamera.eventsGoToColliders = true;
                Assert.AreEqual("part", scene.Hit(64, 64), "the collider itself");
                scene.uiCamera.eventsGoToColliders = false;
                GameObject panel = scene.scratch.Make("panel", body);
                part.transform.parent = panel.transform;
                panel.AddComponent<UIPanel>();
                UIScene.Frame();
                Assert.AreEqual("part", scene.Hit(64, 64), "a panel between them");
                Assert.IsTrue(Math.Abs(UICamera.lastWorldPosition.z + 0.5f) < 1e-3f, "the hit point");
            }
        }

        [Test]
        public void FlatRaysFindTwoDimensionalColliders()
        {
            using (UIInputScene scene = new UIInputScene(UICamera.EventType.UI2D))
            {
                UIPanel panel = UIScene.Panel(scene.scratch, "panel");
                MaterialWidget a = UIScene.Widget<MaterialWidget>(scene.scratch, "a", panel.gameObject, 1);
                MaterialWidget b = UIScene.Widget<MaterialWidget>(scene.scratch, "b", panel.gameObject, 2);
                foreach (MaterialWidget w in new[] { a, b })
                    ((BoxCollider2D)w.gameObject.AddComponent(typeof(BoxCollider2D))).size = new Vector2(40, 40);
                TestPlatform.StepPhysics2D(1);
                UIScene.Frame();
                Assert.AreEqual("b", scene.Hit(64, 64), "the deeper of two");
                b.enabled = false;
                UIScene.Frame();
                Assert.AreEqual("a", scene.Hit(64, 64), "a disabled widget is no candidate");
                Assert.AreEqual("-", scene.Hit(100, 100), "nothing there");

                scene.uiCamera.eventType = UICamera.EventType.World2D;
                GameObject body = scene.scratch.Make("body2d");
                body.transform.position = new Vector3(40, 40, 0);
                body.AddComponent(typeof(Rigidbody2D));
                GameObject part = scene.scratch.Make("part2d", body);
                part.transform.localPosition = Vector3.zero;
                ((BoxCollider2D)part.AddComponent(typeof(BoxCollider2D))).size = new Vector2(10, 10);
                TestPlatform.StepPhysics2D(1);
                Assert.AreEqual("body2d", scene.Hit(104, 104), "the 2D body");
                scene.uiCamera.eventsGoToColliders = true;
                Assert.AreEqual("part2d", scene.Hit(104, 104), "the 2D collider");
                Assert.IsTrue((UICamera.lastWorldPosition - new Vector3(40, 40, 0)).magnitude < 1e-3f, "the point on the plane");
            }
        }

        // A top panel seen by a camera that casts 3D rays gets a kinematic body once; a panel
        // under another panel, or seen by a 2D camera, gets none.
        [Test]
        public void PanelsSeenByThreeDimensionalCamerasGetAKinematicBody()
        {
            foreach (UICamera.EventType type in new[] { UICamera.EventType.UI3D, UICamera.EventType.World3D,
                                                        UICamera.EventType.UI2D, UICamera.EventType.World2D })
            {
                using (UIInputScene scene = new UIInputScene(type))
                {
                    UIPanel top = UIScene.Panel(scene.scratch, "top");
                    UIPanel inner = UIScene.Panel(scene.scratch, "inner", top.gameObject);
                    UIScene.Frame();
                    bool threeD = type == UICamera.EventType.UI3D || type == UICamera.EventType.World3D;
                    Assert.AreEqual(threeD, top.GetComponent<Rigidbody>() != null, type + ": the top panel");
                    Assert.IsTrue(inner.GetComponent<Rigidbody>() == null, type + ": the inner panel");
                    top.enabled = false;
                    top.enabled = true;
                    Assert.AreEqual(threeD ? 1 : 0, top.GetComponents<Rigidbody>().Length, type + ": one body");
                }
            }
        }
    }
}
