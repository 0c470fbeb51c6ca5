using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // A list of coloured rows in a clipping scroll area and a value bar, drawn on Mesa under a
    // root that makes one interface unit one pixel of a 64 x 64 frame, the origin at its centre.
    public class UIScrollPixelTests
    {
        private const int Size = 64;
        private const uint Black = 0x000000, White = 0xFFFFFF, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

        private static uint At(int x, int y)
        {
            return TestPlatform.ReadPixel(x + Size / 2, y + Size / 2) & 0xFFFFFF;
        }

        private static string Column(int x, int[] ys)
        {
            string[] parts = new string[ys.Length];
            for (int i = 0; i < ys.Length; ++i)
                parts[i] = At(x, ys[i]).ToString("X6");
            return string.Join(" ", parts);
        }

        private static UITextureWidget Picture(Scratch scratch, GameObject parent, Texture texture, int x, int y, int w,
                                               int h)
        {
            UITextureWidget widget = UIScene.Widget<UITextureWidget>(scratch, "picture", parent, 1);
            widget.texture = texture;
            widget.width = w;
            widget.height = h;
            widget.transform.localPosition = new Vector3(x, y, 0);
            return widget;
        }

        // Rows 10 high from the region's top edge down; a drag of 10 up moves every row up by one
        // and the region still cuts them at its edges. The bar's foreground is drawn over the
        // first quarter of its background.
        [Test]
        public void ADraggedListIsClippedAtThePanelEdge()
        {
            UIScene.AssertClean();
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            UIScene.LoadShadersForDrawing();
            Texture2D white = UIScene.Texture(2, 2, Color.white), red = UIScene.Texture(2, 2, Color.red),
                      green = UIScene.Texture(2, 2, Color.green), blue = UIScene.Texture(2, 2, Color.blue);
            GameObject eye = new GameObject("eye");
            try
            {
                eye.transform.position = new Vector3(0, 0, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 1;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = Color.black;
                using (Scratch scratch = new Scratch())
                {
                    GameObject rootObject = scratch.Make("root");
                    UIRoot root = rootObject.AddComponent<UIRoot>();
                    root.scaling = UIRoot.Scaling.Constrained;
                    root.designWidth = Size;
                    root.designHeight = Size;
                    root.matchWidth = false;
                    root.matchHeight = true;
                    UIPanel panel = UIScene.Panel(scratch, "panel", rootObject);
                    UIPanel clipper = UIScene.Panel(scratch, "list", panel.gameObject);
                    clipper.clipping = UIPanel.ClippingMode.SoftClip;
                    clipper.clipRegion = new Vector4(0, 0, 32, 32);
                    clipper.edgeSoftness = Vector2.zero;
                    UIScrollArea area = clipper.gameObject.AddComponent<UIScrollArea>();
                    area.Axis = UIScrollAxis.Vertical;
                    area.EaseDragStart = false;
                    Texture2D[] colours = { red, green, blue, white, red };
                    for (int i = 0; i < colours.Length; ++i)
                        Picture(scratch, clipper.gameObject, colours[i], 0, 11 - 10 * i, 32, 10);
                    UIValueBar bar = scratch.Make("bar", panel.gameObject).AddComponent<UIValueBar>();
                    Picture(scratch, panel.gameObject, blue, 0, -26, 40, 6).depth = 0;
                    bar.Foreground = Picture(scratch, panel.gameObject, white, 0, -26, 40, 6);
                    bar.Value = 0.25f;
                    int[] ys = { 18, 10, 0, -10, -15, -18 };

                    UIScene.Frame();
                    Assert.IsTrue(TestPlatform.RenderFrame() > 0, "drew");
                    string before = Column(0, ys);
                    Assert.AreEqual(string.Join(" ", new[] { Black, Red, Green, Blue, White, Black }.Select6()), before,
                                    "the rows before the drag");
                    Assert.AreEqual(string.Join(" ", new[] { Black, White, Blue }.Select6()),
                                    Column(-25, new[] { -26 }) + " " + Column(-15, new[] { -26 }) + " " +
                                        Column(0, new[] { -26 }),
                                    "the bar filled a quarter");

                    // The point of the frame under pixel (32 + x, 32 + y) is interface point (x, y).
                    UICamera.currentScheme = UICamera.ControlScheme.Touch;
                    UICamera.currentTouchId = 0;
                    UICamera.lastWorldPosition = clipper.transform.position;
                    area.OnPress(true);
                    UICamera.currentCamera = camera;
                    UICamera.currentTouch = new UICamera.MouseOrTouch();
                    UICamera.currentTouch.pos = camera.WorldToScreenPoint(clipper.transform.TransformPoint(0f, 10f, 0f));
                    area.OnDrag(Vector2.zero);
                    UIScene.Frame();
                    Assert.IsTrue(TestPlatform.RenderFrame() > 0, "drew again");
                    Assert.AreEqual(string.Join(" ", new[] { Black, Green, Blue, White, Red, Black }.Select6()), Column(0, ys),
                                    "the rows one up after the drag, cut at the edges (content at " +
                                        area.transform.localPosition + ")");
                    area.OnPress(false);
                }
                UIInputScene.ResetShared();
                UIScene.Frame();
            }
            finally
            {
                Object.DestroyImmediate(eye);
                foreach (Texture2D t in new[] { white, red, green, blue })
                    Object.DestroyImmediate(t);
                TestPlatform.StopRendering();
            }
        }
    }

    internal static class ColourText
    {
        public static string[] Select6(this uint[] colours)
        {
            string[] parts = new string[colours.Length];
            for (int i = 0; i < colours.Length; ++i)
                parts[i] = colours[i].ToString("X6");
            return parts;
        }
    }
}
