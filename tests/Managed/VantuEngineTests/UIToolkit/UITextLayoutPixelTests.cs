using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // Text printed by the layout in the built-in dynamic font, drawn as a mesh with the font's
    // material on Mesa and read back: a 128 x 128 frame under an orthographic camera that makes
    // one layout unit one pixel, the layout's origin at the frame's top-left corner.
    public class UITextLayoutPixelTests
    {
        private const int Size = 128;

        private static uint At(int x, int y)
        {
            return TestPlatform.ReadPixel(x, y) & 0xFFFFFF;
        }

        private static bool Lit(uint p)
        {
            return (p & 0xFF) > 0x40 || ((p >> 8) & 0xFF) > 0x40 || ((p >> 16) & 0xFF) > 0x40;
        }

        // The pixel whose centre is layout point (x + 0.5, y - 0.5): y counts down from the top.
        private static uint AtLayout(int x, int y)
        {
            return At(x, Size + y - 1);
        }

        private struct Box
        {
            public float left, bottom, right, top;
            public int line;
            public bool red;

            public bool Holds(int x, int y, float margin)
            {
                float cx = x + 0.5f, cy = y - 0.5f;
                return cx >= left - margin && cx <= right + margin && cy >= bottom - margin && cy <= top + margin;
            }
        }

        private static List<Box> Quads(BetterList<Vector3> verts, BetterList<Color32> cols, float lineAdvance)
        {
            List<Box> boxes = new List<Box>();
            for (int i = 0; i + 3 < verts.count; i += 4)
            {
                Box b = new Box { left = verts.items[i].x, bottom = verts.items[i].y, right = verts.items[i + 2].x,
                                  top = verts.items[i + 1].y };
                b.line = (int)Math.Floor(-(b.top + b.bottom) * 0.5f / lineAdvance);
                b.red = cols.items[i].g == 0;
                boxes.Add(b);
            }
            return boxes;
        }

        [Test]
        public void PrintedTextIsDrawnInsideItsQuads()
        {
            Assert.IsTrue(TestPlatform.StartRendering(Size), "a rendering context");
            GameObject eye = new GameObject("eye"), holder = new GameObject("text");
            Mesh mesh = new Mesh();
            Material material = new Material(UIScene.ShaderText("Font"));
            EngineFont engine = null;
            try
            {
                engine = new EngineFont(material);
                material.mainTexture = engine.texture;
                eye.transform.position = new Vector3(Size / 2, -Size / 2, -5);
                Camera camera = eye.AddComponent<Camera>();
                camera.orthographic = true;
                camera.orthographicSize = Size / 2;
                camera.clearFlags = CameraClearFlags.SolidColor;
                camera.backgroundColor = Color.black;

                BetterList<Vector3> verts = new BetterList<Vector3>();
                BetterList<Vector2> uvs = new BetterList<Vector2>();
                BetterList<Color32> cols = new BetterList<Color32>();
                const string text = "Hi, text\n[FF0000]Red[-] text\n[u]go on[/u]";
                using (new LayoutSettings())
                {
                    UITextLayout.ActiveBitmapFont = null;
                    UITextLayout.ActiveEngineFont = engine.font;
                    UITextLayout.PointSize = 16;
                    UITextLayout.MarkupEnabled = true;
                    UITextLayout.ExtraSpacingY = 4f;
                    UITextLayout.Refresh();
                    UITextLayout.EmitGlyphs(text, verts, uvs, cols);
                }
                Assert.IsTrue(verts.count > 0 && verts.count == uvs.count && verts.count == cols.count, "geometry");
                int[] triangles = new int[verts.count / 4 * 6];
                for (int q = 0; q < verts.count / 4; ++q)
                {
                    int[] t = { 0, 1, 2, 0, 2, 3 };
                    for (int k = 0; k < 6; ++k)
                        triangles[q * 6 + k] = q * 4 + t[k];
                }
                mesh.vertices = verts.ToArray();
                mesh.uv = uvs.ToArray();
                mesh.colors32 = cols.ToArray();
                mesh.triangles = triangles;
                holder.AddComponent<MeshFilter>().sharedMesh = mesh;
                holder.AddComponent<MeshRenderer>().sharedMaterial = material;
                Assert.IsTrue(TestPlatform.RenderFrame() > 0, "drawn");

                List<Box> boxes = Quads(verts, cols, 20f);
                // Every lit pixel lies in a quad (within the edge pixel); the background elsewhere.
                int lit = 0, brightRed = 0;
                int[] litPerLine = new int[3];
                for (int y = 0; y > -Size; --y)
                    for (int x = 0; x < Size; ++x)
                    {
                        uint p = AtLayout(x, y);
                        if (!Lit(p))
                            continue;
                        ++lit;
                        Box found = new Box { line = -1 };
                        foreach (Box b in boxes)
                            if (b.Holds(x, y, 1f))
                            {
                                found = b;
                                break;
                            }
                        Assert.IsTrue(found.line >= 0, "a lit pixel outside every quad at " + x + "," + y + ": " + p.ToString("X6"));
                        ++litPerLine[found.line];
                        // The tagged word is red: its pixels have no green or blue.
                        if (found.red)
                        {
                            Assert.IsTrue(found.line == 1 && ((p >> 8) & 0xFF) < 0x30 && ((p >> 16) & 0xFF) < 0x30,
                                          "a red pixel at " + x + "," + y + ": " + p.ToString("X6"));
                            if ((p & 0xFF) > 0xC0)
                                ++brightRed;
                        }
                    }
                Assert.IsTrue(litPerLine[0] > 20 && litPerLine[1] > 20 && litPerLine[2] > 20,
                              "every line drawn: " + litPerLine[0] + " " + litPerLine[1] + " " + litPerLine[2]);
                Assert.IsTrue(brightRed > 5, "bright red pixels: " + brightRed);
                Assert.AreEqual(0x000000u, AtLayout(Size - 2, -Size + 2), "the background far from the text");

                // Each letter's quad holds pixels of its glyph.
                int lettersSeen = 0;
                foreach (Box b in boxes)
                {
                    if (b.line != 0 || b.right - b.left < 2f)
                        continue;
                    bool any = false;
                    for (int y = (int)Math.Ceiling(b.bottom); y <= (int)Math.Floor(b.top) && !any; ++y)
                        for (int x = (int)Math.Floor(b.left); x < (int)Math.Ceiling(b.right) && !any; ++x)
                            any = Lit(AtLayout(x, y));
                    Assert.IsTrue(any, "pixels inside the glyph at " + b.left + ".." + b.right);
                    ++lettersSeen;
                }
                Assert.IsTrue(lettersSeen >= 6, "the letters of the first line: " + lettersSeen);

                // The underline: each character of the last line is its quad, then its bar; some
                // pixel row runs lit along the bars from the first to the last, blank included.
                List<Box> bars = new List<Box>();
                foreach (Box b in boxes)
                    if (b.line == 2)
                        bars.Add(b);
                for (int k = bars.Count - 2; k >= 0; k -= 2)
                    bars.RemoveAt(k);
                Assert.AreEqual(5, bars.Count, "a bar under each character of \"go on\"");
                float barLeft = bars[0].left, barRight = bars[bars.Count - 1].right;
                float barBottom = bars[0].bottom, barTop = bars[0].top;
                bool unbroken = false;
                for (int y = (int)Math.Ceiling(barBottom); y <= (int)Math.Floor(barTop) + 1 && !unbroken; ++y)
                {
                    bool all = true;
                    for (int x = (int)Math.Ceiling(barLeft) + 1; x < (int)Math.Floor(barRight) - 1 && all; ++x)
                        all = Lit(AtLayout(x, y));
                    unbroken = all;
                }
                Assert.IsTrue(unbroken, "an unbroken bar from " + barLeft + " to " + barRight + " between " + barBottom +
                              " and " + barTop);
            }
            finally
            {
                Object.DestroyImmediate(holder);
                Object.DestroyImmediate(eye);
                Object.DestroyImmediate(mesh);
                if (engine != null)
                    engine.Dispose();
                Object.DestroyImmediate(material);
                TestPlatform.StopRendering();
            }
        }
    }
}
