using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Texture widgets drawn on Mesa under an orthographic camera and a root that makes one
    // interface unit one pixel of a 64 x 64 frame, the origin at the frame's centre.
    public class UIPixelTests
    {
        private const int Size = 64;

        private static Texture2D Framed(Color border, Color centre)
        {
            Texture2D texture = new Texture2D(8, 8, TextureFormat.ARGB32, false);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    texture.SetPixel(x, y, x < 2 || y < 2 || x > 5 || y > 5 ? border : centre);
            texture.Apply();
            return texture;
        }

        private static Texture2D HalfMask()
        {
            Texture2D texture = new Texture2D(8, 8, TextureFormat.ARGB32, false);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    texture.SetPixel(x, y, new Color(1, 1, 1, x < 4 ? 0f : 1f));
            texture.Apply();
            return texture;
        }

        // The pixel whose centre lies at interface point (x + 0.5, y + 0.5).
        private static uint At(int x, int y)
        {
            return TestPlatform.ReadPixel(x + Size / 2, y + Size / 2) & 0xFFFFFF;
        }

        private static void Is(uint expected, int x, int y, string what)
        {
            Assert.AreEqual(expected.ToString("X6"), At(x, y).ToString("X6"), what + " at " + x + "," + y);
        }

        private static void Grey(int low, int high, int x, int y, string what)
        {
            uint p = At(x, y);
            int r = (int)(p & 0xFF), g = (int)((p >> 8) & 0xFF), b = (int)((p >> 16) & 0xFF);
            Assert.IsTrue(r >= low && r <= high && g == r && b == r, what + " at " + x + "," + y + ": " + p.ToString("X6"));
        }

        private const uint Black = 0x000000, White = 0xFFFFFF, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

        private static UITextureWidget Picture(Scratch scratch, GameObject parent, Texture texture, int depth, int x, int y,
                                               int size)
        {
            UITextureWidget w = UIScene.Widget<UITextureWidget>(scratch, "picture", parent, depth);
            w.texture = texture;
            w.width = w.height = size;
            w.transform.localPosition = new Vector3(x, y, 0);
            return w;
        }

        private static UIPanel Clipper(Scratch scratch, GameObject parent, UIPanel.ClippingMode mode, Vector4 region,
                                       float softness)
        {
            UIPanel panel = UIScene.Panel(scratch, "clipper", parent);
            panel.clipping = mode;
            panel.clipRegion = region;
            panel.edgeSoftness = new Vector2(softness, softness);
            return panel;
        }

        private static string Describe(UIPanel panel)
        {
            string s = UIDrawBatch.ActiveBatches.count + " batches";
            for (int i = 0; i < UIDrawBatch.ActiveBatches.count; ++i)
            {
                UIDrawBatch b = UIDrawBatch.ActiveBatches.items[i];
                MeshRenderer r = b.GetComponent<MeshRenderer>();
                s += "; " + b.name + " at " + b.transform.position + " scale " + b.transform.lossyScale + " mesh " +
                     (b.mesh != null ? b.mesh.vertexCount + " " + b.mesh.bounds : "none") + " material " +
                     (b.DynamicMaterial != null ? b.DynamicMaterial.shader.name + " q" + b.DynamicMaterial.renderQueue : "none") +
                     " renderer " + (r != null ? r.enabled + " " + (r.sharedMaterial != null) : "none") + " active " +
                     b.gameObject.activeInHierarchy;
            }
            return s;
        }

        [Test]
        public void TextureWidgetsAreDrawnBatchedFadedAndClipped()
        {
            UIScene.AssertClean();
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            UIScene.LoadShadersForDrawing();
            Texture2D frame = Framed(Color.red, Color.green), white = UIScene.Texture(2, 2, Color.white),
                      red = UIScene.Texture(2, 2, Color.red), blue = UIScene.Texture(2, 2, Color.blue), mask = HalfMask();
            GameObject eye = new GameObject("eye");
            try
            {
                eye.transform.position = new Vector3(0, 0, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 1;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = Color.black;
                string[] scenes = { "sliced", "depth", "alpha", "soft", "nested", "mask", "rotated" };
                foreach (string scene in scenes)
                {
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
                        UIPanel inner;
                        switch (scene)
                        {
                            case "sliced":
                                UITextureWidget sliced = Picture(scratch, panel.gameObject, frame, 0, 0, 0, 32);
                                sliced.spriteType = UISpriteType.Sliced;
                                sliced.border = new Vector4(2, 2, 2, 2);
                                break;
                            case "depth":
                                Picture(scratch, panel.gameObject, red, 2, 8, 0, 24);
                                Picture(scratch, panel.gameObject, blue, 1, -8, 0, 24);
                                break;
                            case "alpha":
                                panel.Alpha = 0.5f;
                                Picture(scratch, panel.gameObject, white, 0, 0, 0, 40);
                                break;
                            case "soft":
                                inner = Clipper(scratch, panel.gameObject, UIPanel.ClippingMode.SoftClip, new Vector4(0, 0, 32, 32), 8);
                                Picture(scratch, inner.gameObject, white, 0, 0, 0, 60);
                                break;
                            case "nested":
                                UIPanel outer = Clipper(scratch, panel.gameObject, UIPanel.ClippingMode.SoftClip,
                                                        new Vector4(-8, 0, 32, 64), 0);
                                inner = Clipper(scratch, outer.gameObject, UIPanel.ClippingMode.SoftClip, new Vector4(8, 0, 32, 64), 0);
                                Picture(scratch, inner.gameObject, white, 0, 0, 0, 60);
                                break;
                            case "mask":
                                inner = Clipper(scratch, panel.gameObject, UIPanel.ClippingMode.TextureMask, new Vector4(0, 0, 32, 32), 0);
                                inner.maskTexture = mask;
                                Picture(scratch, inner.gameObject, white, 0, 0, 0, 60);
                                break;
                            default:
                                inner = Clipper(scratch, panel.gameObject, UIPanel.ClippingMode.SoftClip, new Vector4(0, 0, 24, 24), 0);
                                inner.transform.localRotation = Quaternion.Euler(0, 0, 45);
                                Picture(scratch, inner.gameObject, white, 0, 0, 0, 60);
                                break;
                        }
                        UIScene.Frame();
                        int calls = TestPlatform.RenderFrame();
                        Assert.IsTrue(calls > 0, scene + " drew: " + Describe(panel));
                        switch (scene)
                        {
                            case "sliced":
                                Is(Red, -16, 0, "the frame's left border");
                                Is(Red, -15, 0, "its second column");
                                Is(Red, 0, 15, "the top border");
                                Is(Green, 0, 0, "the centre");
                                Is(Green, -10, 0, "the centre near the border");
                                Is(Black, -18, 0, "outside");
                                break;
                            case "depth":
                                Assert.AreEqual(2, panel.drawBatches.count, scene + " batches");
                                Is(Red, 0, 0, "the deeper widget over the other");
                                Is(Blue, -17, 0, "the lower one beside it");
                                Is(Red, 17, 0, "the upper one beside it");
                                break;
                            case "alpha":
                                Grey(0x7C, 0x82, 0, 0, "half alpha");
                                break;
                            case "soft":
                                Is(White, 0, 0, "inside");
                                Grey(0x60, 0x80, -13, 0, "inside the soft edge");
                                Is(Black, -22, 0, "outside");
                                break;
                            case "nested":
                                Is(White, 0, 0, "the intersection");
                                Is(White, -7, 20, "the intersection's left part");
                                Is(Black, -16, 0, "only in the outer region");
                                Is(Black, 16, 0, "only in the inner region");
                                break;
                            case "mask":
                                Is(Black, -8, 0, "masked out");
                                Is(White, 8, 0, "masked in");
                                break;
                            default:
                                Is(White, 0, 0, "the turned region's centre");
                                Is(White, 0, 15, "above the unturned region, inside the turned one");
                                Is(Black, 10, 10, "inside the unturned region, outside the turned one");
                                break;
                        }
                    }
                    UIScene.Frame();
                }
            }
            finally
            {
                Object.DestroyImmediate(eye);
                foreach (Texture2D t in new[] { frame, white, red, blue, mask })
                    Object.DestroyImmediate(t);
                TestPlatform.StopRendering();
            }
        }
    }
}
