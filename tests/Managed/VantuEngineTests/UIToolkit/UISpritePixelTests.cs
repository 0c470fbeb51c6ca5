using System;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Atlas sprites drawn on Mesa from an atlas of coloured cells, one interface unit per pixel
    // of a 64 x 64 frame with the origin at its centre.
    public class UISpritePixelTests
    {
        private const int Size = 64;
        private const uint Black = 0x000000, White = 0xFFFFFF, Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000;

        // 32 x 16 texels; atlas rectangles count y down from the top:
        //  "cells" (0, 0) 8 x 8: red top left, green top right, blue bottom left, white bottom right;
        //  "frame" (8, 0) 12 x 8: a red left border 4 wide, a blue right border 1 wide, green between;
        //  "white" (20, 0) 8 x 8.
        private static Texture2D Cells()
        {
            Texture2D texture = new Texture2D(32, 16, TextureFormat.ARGB32, false);
            for (int ay = 0; ay < 16; ++ay)
                for (int ax = 0; ax < 32; ++ax)
                {
                    Color c = Color.black;
                    if (ay < 8 && ax < 8)
                        c = ay < 4 ? (ax < 4 ? Color.red : Color.green) : (ax < 4 ? Color.blue : Color.white);
                    else if (ay < 8 && ax < 20)
                        c = ax < 12 ? Color.red : ax == 19 ? Color.blue : Color.green;
                    else if (ay < 8 && ax < 28)
                        c = Color.white;
                    texture.SetPixel(ax, 15 - ay, c);
                }
            texture.Apply();
            return texture;
        }

        private static uint At(int x, int y)
        {
            return TestPlatform.ReadPixel(x + Size / 2, y + Size / 2) & 0xFFFFFF;
        }

        private static void Is(uint expected, int x, int y, string what)
        {
            Assert.AreEqual(expected.ToString("X6"), At(x, y).ToString("X6"), what + " at " + x + "," + y);
        }

        [Test]
        public void RadialTiledAndFlippedSlicedSpritesDraw()
        {
            UIScene.AssertClean();
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            UIScene.LoadShadersForDrawing();
            Texture2D texture = Cells();
            GameObject eye = new GameObject("eye");
            try
            {
                eye.transform.position = new Vector3(0, 0, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = 1;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = Color.black;
                string[] scenes = { "radial quarter", "radial three quarters", "tiled", "flipped sliced" };
                foreach (string scene in scenes)
                {
                    using (Scratch scratch = new Scratch())
                    {
                        UISpriteData frame = UIAtlases.Record("frame", 8, 0, 12, 8);
                        frame.SetBorder(4, 0, 1, 0);
                        UISpriteAtlas atlas = UIAtlases.Make(scratch, "atlas", texture, UIAtlases.Record("cells", 0, 0, 8, 8), frame,
                                                             UIAtlases.Record("white", 20, 0, 8, 8));
                        GameObject rootObject = scratch.Make("root");
                        UIRoot root = rootObject.AddComponent<UIRoot>();
                        root.scaling = UIRoot.Scaling.Constrained;
                        root.designWidth = Size;
                        root.designHeight = Size;
                        root.matchWidth = false;
                        root.matchHeight = true;
                        UIPanel panel = UIScene.Panel(scratch, "panel", rootObject);
                        UISprite s = UIScene.Widget<UISprite>(scratch, "sprite", panel.gameObject, 0);
                        s.atlas = atlas;
                        s.width = s.height = 32;
                        switch (scene)
                        {
                            case "radial quarter":
                            case "radial three quarters":
                                s.spriteName = "white";
                                s.spriteType = UISpriteType.Filled;
                                s.fillDirection = UISpriteBase.UIFillDirection.Radial360;
                                s.fillAmount = scene == "radial quarter" ? 0.25f : 0.75f;
                                break;
                            case "tiled":
                                s.spriteName = "cells";
                                s.spriteType = UISpriteType.Tiled;
                                break;
                            default:
                                s.spriteName = "frame";
                                s.spriteType = UISpriteType.Sliced;
                                s.flip = UISpriteFlip.Horizontally;
                                s.width = 24;
                                s.height = 8;
                                break;
                        }
                        UIScene.Frame();
                        Assert.IsTrue(TestPlatform.RenderFrame() > 0, scene + " drew");
                        switch (scene)
                        {
                            case "radial quarter":
                                Is(White, -8, 8, "the filled top-left quarter");
                                Is(Black, 8, 8, "the empty top-right quarter");
                                Is(Black, -8, -8, "the empty bottom-left quarter");
                                Is(Black, 8, -8, "the empty bottom-right quarter");
                                break;
                            case "radial three quarters":
                                Is(White, -8, 8, "the top-left quarter");
                                Is(White, -8, -8, "the bottom-left quarter");
                                Is(White, 8, -8, "the bottom-right quarter");
                                Is(Black, 8, 8, "the empty top-right quarter");
                                break;
                            case "tiled":
                                // Tiles of 8 from the bottom-left corner (-16, -16).
                                for (int ty = 0; ty < 4; ++ty)
                                    for (int tx = 0; tx < 4; ++tx)
                                    {
                                        int x = -16 + tx * 8, y = -16 + ty * 8;
                                        string tile = "tile " + tx + "," + ty;
                                        Is(Red, x + 1, y + 6, tile + " top left");
                                        Is(Green, x + 6, y + 6, tile + " top right");
                                        Is(Blue, x + 1, y + 1, tile + " bottom left");
                                        Is(White, x + 6, y + 1, tile + " bottom right");
                                    }
                                Is(Black, -17, 0, "left of the area");
                                Is(Black, 16, 0, "right of the area");
                                break;
                            default:
                                Is(Blue, -12, 0, "the narrow border now on the left");
                                Is(Green, -10, 0, "the centre");
                                Is(Green, 4, 0, "the centre before the wide border");
                                Is(Red, 8, 0, "the wide border now on the right");
                                Is(Red, 11, 0, "to its end");
                                Is(Black, 12, 0, "outside");
                                break;
                        }
                    }
                    UIScene.Frame();
                }
            }
            finally
            {
                Object.DestroyImmediate(eye);
                Object.DestroyImmediate(texture);
                TestPlatform.StopRendering();
            }
        }
    }
}
