using VantuEngine;

namespace VantuTests.UIToolkit
{
    public class UIDragResizerTests
    {
        // The UI camera's pointer at a screen point: one pixel is one unit, (64, 64) the origin.
        private static void Pointer(UIControlScene scene, float x, float y)
        {
            UICamera.currentCamera = scene.input.camera;
            UICamera.currentTouch = new UICamera.MouseOrTouch();
            UICamera.currentTouch.pos = new Vector2(x, y);
        }

        [Test]
        public void TheCornerFollowsThePointerFromTheStartState()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                MaterialWidget w = UIScene.Widget<MaterialWidget>(scene.scratch, "box", scene.panel.gameObject, 2);
                w.width = 200;
                w.height = 100;
                UIDragResizer handle = scene.scratch.Make("handle", scene.panel.gameObject).AddComponent<UIDragResizer>();
                handle.Target = w;
                Vector3 topLeft = w.WorldCorners[1], position = w.transform.localPosition;
                Pointer(scene, 64f, 64f);
                UIControlScene.Send(handle.gameObject, "OnDragStart");
                object[][] cases = {
                    // pointer x, y, size
                    new object[] { 94f, 44f, "230x120" },
                    new object[] { 64f, 64f, "200x100" },
                    new object[] { -86f, 144f, "100x100" },
                };
                foreach (object[] c in cases)
                {
                    Pointer(scene, (float)c[0], (float)c[1]);
                    UIControlScene.Send(handle.gameObject, "OnDrag", Vector2.zero);
                    Assert.AreEqual((string)c[2], w.Width + "x" + w.Height, "pointer at " + c[0] + "," + c[1]);
                    if ((string)c[2] != "100x100")
                        Assert.AreEqual(topLeft, w.WorldCorners[1], "the top-left corner stays, " + c[2]);
                }
                Pointer(scene, 64f, 64f);
                UIControlScene.Send(handle.gameObject, "OnDrag", Vector2.zero);
                Assert.IsTrue(w.Width == 200 && w.Height == 100 && w.transform.localPosition == position,
                              "back at the start restores exactly");
                UIControlScene.Send(handle.gameObject, "OnDragEnd");
                Pointer(scene, 94f, 44f);
                UIControlScene.Send(handle.gameObject, "OnDrag", Vector2.zero);
                Assert.AreEqual("200x100", w.Width + "x" + w.Height, "no drag after its end");
            }
        }

        [Test]
        public void ARayAlongThePlaneLeavesTheHandleIdle()
        {
            using (UIControlScene scene = new UIControlScene())
            {
                MaterialWidget w = UIScene.Widget<MaterialWidget>(scene.scratch, "box", scene.panel.gameObject, 2);
                w.width = 200;
                w.height = 100;
                w.transform.localPosition = new Vector3(10f, 0f, 0f);
                w.transform.localRotation = Quaternion.Euler(0f, 90f, 0f);
                UIDragResizer handle = scene.scratch.Make("handle", scene.panel.gameObject).AddComponent<UIDragResizer>();
                handle.Target = w;
                Pointer(scene, 64f, 64f);
                UIControlScene.Send(handle.gameObject, "OnDragStart");
                Pointer(scene, 94f, 44f);
                UIControlScene.Send(handle.gameObject, "OnDrag", Vector2.zero);
                Assert.AreEqual("200x100", w.Width + "x" + w.Height, "idle");
            }
        }
    }
}
