using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Labels in the built-in dynamic font drawn on Mesa over a dark picture, under a root that
    // makes one interface unit one pixel of a 64 x 64 frame, the origin at the frame's centre.
    public class UITextLabelPixelTests
    {
        private const int Size = 64;

        private static uint At(int x, int y)
        {
            return TestPlatform.ReadPixel(x + Size / 2, y + Size / 2) & 0xFFFFFF;
        }

        private static int R(uint p)
        {
            return (int)(p & 0xFF);
        }

        private static int G(uint p)
        {
            return (int)((p >> 8) & 0xFF);
        }

        private static int B(uint p)
        {
            return (int)((p >> 16) & 0xFF);
        }

        private static bool Dark(uint p)
        {
            return R(p) < 0x30 && G(p) < 0x30 && B(p) < 0x30;
        }

        // The pixels of the frame that are not the dark background, and how many lie outside the
        // box (x0, y0) .. (x1, y1) of interface units.
        private static string Outside(int x0, int y0, int x1, int y1, Func<uint, bool> counts)
        {
            int inside = 0, outside = 0;
            for (int y = -Size / 2; y < Size / 2; ++y)
                for (int x = -Size / 2; x < Size / 2; ++x)
                {
                    if (!counts(At(x, y)))
                        continue;
                    if (x >= x0 && x < x1 && y >= y0 && y < y1)
                        ++inside;
                    else
                        ++outside;
                }
            return (inside > 0 ? "some" : "none") + " inside, " + outside + " outside";
        }

        [Test]
        public void LabelsInADynamicFontAreDrawnInsideTheirBox()
        {
            UIScene.AssertClean();
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            UIScene.LoadShadersForDrawing();
            Material material = new Material(UIScene.ShaderText("Font"));
            Texture2D dark = UIScene.Texture(2, 2, new Color(0.1f, 0.1f, 0.1f, 1f));
            GameObject eye = new GameObject("eye");
            EngineFont engine = null;
            try
            {
                engine = new EngineFont(material);
                material.mainTexture = engine.texture;
                eye.transform.position = new Vector3(0, 0, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 1;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = Color.black;
                string[] scenes = { "plain", "shadow", "gradient", "shrunk" };
                foreach (string scene in scenes)
                {
                    using (new LayoutSettings())
                    using (Scratch scratch = new Scratch())
                    {
                        GameObject rootObject = scratch.Make("root");
                        UIRoot root = rootObject.AddComponent<UIRoot>();
                        root.scaling = UIRoot.Scaling.Constrained;
                        root.designWidth = Size;
                        root.designHeight = Size;
                        UIPanel panel = UIScene.Panel(scratch, "panel", rootObject);
                        UITextureWidget back = UIScene.Widget<UITextureWidget>(scratch, "back", panel.gameObject, 0);
                        back.texture = dark;
                        back.width = back.height = Size;
                        UITextLabel label = UIScene.Widget<UITextLabel>(scratch, "label", panel.gameObject, 1);
                        label.DynamicFont = engine.font;
                        label.width = 40;
                        label.height = 24;
                        label.fontSize = 20;
                        label.overflow = UITextLabel.OverflowRule.Clamp;
                        label.text = "HH";
                        switch (scene)
                        {
                            case "shadow":
                                label.effectKind = EffectKind.Shadow;
                                label.effectOffset = new Vector2(3f, 3f);
                                label.effectColor = Color.red;
                                break;
                            case "gradient":
                                label.text = "III";
                                label.height = 30;
                                label.fontSize = 28;
                                label.useGradient = true;
                                label.gradientTop = Color.red;
                                label.gradientBottom = Color.blue;
                                break;
                            case "shrunk":
                                label.overflow = UITextLabel.OverflowRule.Shrink;
                                label.width = 30;
                                label.height = 12;
                                label.text = "HHHHHHHH";
                                break;
                        }
                        label.MarkAsChanged();
                        UIScene.Frame();
                        Assert.IsTrue(TestPlatform.RenderFrame() > 0, scene + " drew");
                        int w = label.width, h = label.height;
                        switch (scene)
                        {
                            case "plain":
                                Assert.AreEqual("some inside, 0 outside",
                                                Outside(-w / 2, -h / 2, w / 2, h / 2, p => R(p) > 0x80 && G(p) > 0x80 && B(p) > 0x80),
                                                "white glyph pixels in the box only");
                                break;
                            case "shadow":
                                // The shadow is the text moved right by 3 and down by 3.
                                Assert.AreEqual("some inside, 0 outside",
                                                Outside(-w / 2 + 3, -h / 2 - 3, w / 2 + 3, h / 2 - 3,
                                                        p => R(p) > 0x80 && G(p) < 0x40 && B(p) < 0x40),
                                                "red shadow pixels in the moved box only");
                                int shadowRight = 0, textRight = 0;
                                for (int y = -h / 2; y < h / 2; ++y)
                                    for (int x = -w / 2; x < w / 2 + 3; ++x)
                                    {
                                        uint p = At(x, y);
                                        if (R(p) > 0x80 && G(p) < 0x40)
                                            shadowRight = Math.Max(shadowRight, x);
                                        if (R(p) > 0x80 && G(p) > 0x80)
                                            textRight = Math.Max(textRight, x);
                                    }
                                Assert.IsTrue(shadowRight > textRight, "the shadow reaches further right: " + shadowRight + " " + textRight);
                                break;
                            case "gradient":
                                int top = -1000, bottom = 1000;
                                for (int y = -h / 2; y < h / 2; ++y)
                                    for (int x = -w / 2; x < w / 2; ++x)
                                        if (!Dark(At(x, y)))
                                        {
                                            top = Math.Max(top, y);
                                            bottom = Math.Min(bottom, y);
                                        }
                                Assert.IsTrue(top - bottom > 8, "glyph rows: " + bottom + ".." + top);
                                uint high = Brightest(w, top - 1), low = Brightest(w, bottom + 1);
                                Assert.IsTrue(R(high) > R(low) && B(low) > B(high),
                                              "red at the top, blue at the bottom: " + high.ToString("X6") + " " + low.ToString("X6"));
                                break;
                            default:
                                Assert.IsTrue(label.Scale < 1f, "shrunk: " + label.Scale);
                                Assert.AreEqual("some inside, 0 outside",
                                                Outside(-w / 2, -h / 2, w / 2, h / 2, p => !Dark(p)), "inside its rectangle");
                                break;
                        }
                    }
                    UIScene.Frame();
                }
            }
            finally
            {
                Object.DestroyImmediate(eye);
                Object.DestroyImmediate(dark);
                if (engine != null)
                    engine.Dispose();
                Object.DestroyImmediate(material);
                TestPlatform.StopRendering();
            }
        }

        // The least dark pixel of a row of the label.
        private static uint Brightest(int w, int y)
        {
            uint best = 0;
            int sum = -1;
            for (int x = -w / 2; x < w / 2; ++x)
            {
                uint p = At(x, y);
                if (R(p) + G(p) + B(p) > sum)
                {
                    sum = R(p) + G(p) + B(p);
                    best = p;
                }
            }
            return best;
        }
    }
}
