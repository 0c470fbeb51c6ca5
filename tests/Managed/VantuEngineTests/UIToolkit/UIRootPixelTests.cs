using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // An interface built in code over a scene camera, drawn on Mesa: the root's camera draws
    // only the interface layer, after the scene's camera, which keeps drawing everything else.
    public class UIRootPixelTests
    {
        private const int Size = 64;

        private static uint At(int x, int y)
        {
            return TestPlatform.ReadPixel(x + Size / 2, y + Size / 2) & 0xFFFFFF;
        }

        [Test]
        public void ABuiltRootDrawsItsWidgetsOverTheScene()
        {
            UIScene.AssertClean();
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            UIScene.LoadShadersForDrawing();
            Texture2D white = UIScene.Texture(2, 2, Color.white);
            GameObject eye = new GameObject("scene camera");
            UIPanel panel = null;
            try
            {
                Camera scene = eye.AddComponent<Camera>();
                scene.clearFlags = CameraClearFlags.SolidColor;
                scene.backgroundColor = Color.blue;
                eye.transform.position = new Vector3(0, 0, -5);
                panel = UITools.CreateRootPanel(false);
                UIRoot root = panel.GetComponent<UIRoot>();
                root.scaling = UIRoot.Scaling.Constrained;
                root.designWidth = Size;
                root.designHeight = Size;
                UITextureWidget w = UITools.AddChildWidget<UITextureWidget>(panel.gameObject);
                w.texture = white;
                w.width = w.height = 16;
                w.transform.localPosition = new Vector3(8, 8, 0);
                UIScene.Frames(2);
                Assert.IsTrue(TestPlatform.RenderFrame() > 0, "the interface camera drew");
                Assert.AreEqual("FFFFFF", At(8, 8).ToString("X6"), "the widget");
                Assert.AreEqual("FFFFFF", At(1, 1).ToString("X6"), "its corner");
                Assert.AreEqual("FF0000", At(-1, -1).ToString("X6"), "the scene beside it");
                Assert.AreEqual("FF0000", At(-20, 20).ToString("X6"), "the scene elsewhere");
            }
            finally
            {
                if (panel != null)
                    Object.DestroyImmediate(panel.gameObject);
                Object.DestroyImmediate(eye);
                Object.DestroyImmediate(white);
                UIScene.Frame();
                TestPlatform.StopRendering();
            }
        }
    }
}
