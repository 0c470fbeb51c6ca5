using System;
using System.Collections.Generic;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.UIToolkit
{
    // The filled, tiled and advanced kinds, on texture widgets centred on their pivot (their
    // rectangles are not at the origin) with texture rectangles that are neither at the origin
    // nor square, so that a swapped axis shows.
    public class UISpriteGeometryTests
    {
        private static string N(float f)
        {
            return ((float)Math.Round(f, 2) + 0f).ToString("0.##");
        }

        // Each quad as its distinct corners, sorted, in a frame shifted by (dx, dy).
        private static List<string> Pieces(UIWidget w, float dx, float dy)
        {
            BetterList<Vector3> v = w.geometry.verts;
            List<string> pieces = new List<string>();
            for (int q = 0; q + 3 < v.count; q += 4)
            {
                SortedSet<string> corners = new SortedSet<string>(StringComparer.Ordinal);
                for (int i = 0; i < 4; ++i)
                    corners.Add(N(v.items[q + i].x + dx) + "," + N(v.items[q + i].y + dy));
                pieces.Add(string.Join(" ", new List<string>(corners).ToArray()));
            }
            return pieces;
        }

        private static void Fill(UIWidget w)
        {
            w.geometry.Clear();
            w.OnFill(w.geometry.verts, w.geometry.uvs, w.geometry.cols);
        }

        // Every vertex's texture coordinate is the same linear map of its position as the
        // rectangle's corners: the cut kept positions and texture coordinates in step.
        private static void InStep(UIWidget w, Vector4 v, Rect uv, string what)
        {
            BetterList<Vector3> p = w.geometry.verts;
            BetterList<Vector2> u = w.geometry.uvs;
            for (int i = 0; i < p.count; ++i)
            {
                float s = uv.xMin + (p.items[i].x - v.x) / (v.z - v.x) * uv.width;
                float t = uv.yMin + (p.items[i].y - v.y) / (v.w - v.y) * uv.height;
                Assert.IsTrue(Math.Abs(s - u.items[i].x) < 1e-4f && Math.Abs(t - u.items[i].y) < 1e-4f,
                              what + ": vertex " + i + " at " + p.items[i] + " has " + u.items[i] + ", not " + s + "," + t);
            }
        }

        private static ScaledTexture Widget(Scratch scratch, Texture texture, int w, int h)
        {
            ScaledTexture widget = UIScene.Widget<ScaledTexture>(scratch, "w", null, 0);
            widget.texture = texture;
            widget.width = w;
            widget.height = h;
            return widget;
        }

        [Test]
        public void FilledGeometryCutsPositionsAndTextureTogether()
        {
            Texture2D texture = UIScene.Texture(40, 40, Color.white);
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    ScaledTexture w = Widget(scratch, texture, 100, 100);
                    w.spriteType = UISpriteType.Filled;
                    Rect uv = new Rect(0.25f, 0.5f, 0.5f, 0.25f);
                    w.uvRect = uv;
                    const UISpriteBase.UIFillDirection H = UISpriteBase.UIFillDirection.Horizontal,
                                                       V = UISpriteBase.UIFillDirection.Vertical,
                                                       R90 = UISpriteBase.UIFillDirection.Radial90,
                                                       R180 = UISpriteBase.UIFillDirection.Radial180,
                                                       R360 = UISpriteBase.UIFillDirection.Radial360;
                    // Direction, inverted, amount, the pieces in a frame with the rectangle at
                    // (0, 0)-(100, 100).
                    object[][] cases = {
                        new object[] { H, false, 0.0005f, "" }, new object[] { R360, true, 0.0005f, "" },
                        new object[] { H, false, 0.25f, "0,0 0,100 25,0 25,100" },
                        new object[] { H, true, 0.25f, "100,0 100,100 75,0 75,100" },
                        new object[] { H, false, 1f, "0,0 0,100 100,0 100,100" },
                        new object[] { V, false, 0.75f, "0,0 0,75 100,0 100,75" },
                        new object[] { V, true, 0.5f, "0,100 0,50 100,100 100,50" },
                        new object[] { R90, false, 0.25f, "0,0 100,0 100,41.42" },
                        new object[] { R90, false, 0.5f, "0,0 100,0 100,100" },
                        new object[] { R90, true, 0.5f, "0,0 0,100 100,100" },
                        new object[] { R90, false, 1f, "0,0 0,100 100,0 100,100" },
                        new object[] { R180, false, 0.25f, "0,0 0,100 50,0" },
                        new object[] { R180, false, 0.5f, "0,0 0,100 50,0 50,100" },
                        new object[] { R180, false, 0.75f, "0,0 0,100 50,0 50,100 | 100,100 50,0 50,100" },
                        new object[] { R180, true, 0.25f, "100,0 100,100 50,0" },
                        new object[] { R360, false, 0.25f, "0,100 0,50 50,100 50,50" },
                        new object[] { R360, false, 0.5f, "0,0 0,50 50,0 50,50 | 0,100 0,50 50,100 50,50" },
                        new object[] { R360, false, 0.75f, "0,0 0,50 50,0 50,50 | 0,100 0,50 50,100 50,50 | 100,0 100,50 50,0 50,50" },
                        new object[] { R360, true, 0.125f, "100,100 50,100 50,50" },
                        new object[] { R360, true, 0.5f, "100,100 100,50 50,100 50,50 | 100,0 100,50 50,0 50,50" },
                        new object[] { R360, false, 1f, "0,0 0,100 100,0 100,100" },
                    };
                    foreach (object[] c in cases)
                    {
                        w.fillDirection = (UISpriteBase.UIFillDirection)c[0];
                        w.invertFill = (bool)c[1];
                        w.fillAmount = (float)c[2];
                        Fill(w);
                        string what = c[0] + (w.invertFill ? " inverted " : " ") + w.fillAmount;
                        Assert.AreEqual(c[3], string.Join(" | ", Pieces(w, 50, 50).ToArray()), what);
                        InStep(w, w.DrawingDimensions, uv, what);
                    }
                    // A flipped fill mirrors the texture, not the cut.
                    w.flip = UISpriteFlip.Horizontally;
                    w.fillDirection = H;
                    w.invertFill = false;
                    w.fillAmount = 0.25f;
                    Fill(w);
                    Assert.AreEqual("0.75,0.5-0.62,0.75", N(w.geometry.uvs.items[0].x) + "," + N(w.geometry.uvs.items[0].y) + "-" +
                                    N(w.geometry.uvs.items[2].x) + "," + N(w.geometry.uvs.items[2].y), "flipped horizontal fill");
                }
                finally
                {
                    Object.DestroyImmediate(texture);
                }
            }
        }

        [Test]
        public void RadialCutOfAWholeQuadOnAnOddCorner()
        {
            Vector2[] p = { new Vector2(0, 0), new Vector2(0, 10), new Vector2(10, 10), new Vector2(10, 0) };
            Vector2[] u = (Vector2[])p.Clone();
            Assert.IsTrue(UISpriteBase.RadialCut(p, u, 1f, false, 1), "drawn");
            Assert.AreEqual("(0.0, 0.0) (0.0, 10.0) (10.0, 10.0) (10.0, 0.0)", p[0] + " " + p[1] + " " + p[2] + " " + p[3],
                            "left whole");
            Assert.IsTrue(!UISpriteBase.RadialCut(p, u, 0.0005f, false, 0), "an empty fill draws nothing");
        }

        private static string Quads(UIWidget w)
        {
            BetterList<Vector3> v = w.geometry.verts;
            BetterList<Vector2> u = w.geometry.uvs;
            List<string> quads = new List<string>();
            for (int q = 0; q + 3 < v.count; q += 4)
                quads.Add(N(v.items[q].x) + "," + N(v.items[q].y) + "-" + N(v.items[q + 2].x) + "," + N(v.items[q + 2].y) +
                          " uv " + N(u.items[q].x) + "," + N(u.items[q].y) + "-" + N(u.items[q + 2].x) + "," + N(u.items[q + 2].y));
            return string.Join(" | ", quads.ToArray());
        }

        [Test]
        public void TiledGeometryRepeatsTheInnerRectangle()
        {
            Texture2D texture = UIScene.Texture(64, 128, Color.white);
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    // The tile: 32 x 32 texels at (16, 32) of the texture; the area 80 x 40.
                    ScaledTexture w = Widget(scratch, texture, 80, 40);
                    w.pivot = UIWidget.Pivot.BottomLeft;
                    w.spriteType = UISpriteType.Tiled;
                    w.uvRect = new Rect(0.25f, 0.25f, 0.5f, 0.25f);
                    Fill(w);
                    Assert.AreEqual("0,0-32,32 uv 0.25,0.25-0.75,0.5 | 32,0-64,32 uv 0.25,0.25-0.75,0.5 | " +
                                    "64,0-80,32 uv 0.25,0.25-0.5,0.5 | 0,32-32,40 uv 0.25,0.25-0.75,0.31 | " +
                                    "32,32-64,40 uv 0.25,0.25-0.75,0.31 | 64,32-80,40 uv 0.25,0.25-0.5,0.31", Quads(w),
                                    "rows bottom to top, the last column and row cut");
                    w.flip = UISpriteFlip.Horizontally;
                    Fill(w);
                    Assert.AreEqual("0,0-32,32 uv 0.75,0.25-0.25,0.5", Quads(w).Split('|')[0].Trim(), "mirrored tiles");
                    w.flip = UISpriteFlip.Both;
                    Fill(w);
                    Assert.AreEqual("64,32-80,40 uv 0.75,0.5-0.5,0.44", Quads(w).Split('|')[5].Trim(), "mirrored both ways, cut");
                    w.flip = UISpriteFlip.Nothing;

                    object[][] small = {
                        new object[] { new Rect(0.25f, 0.25f, 1f / 64, 0.25f), 1f, 0 },
                        new object[] { new Rect(0.25f, 0.25f, 1f / 64, 0.25f), 2f, 40 },
                        new object[] { new Rect(0.25f, 0.25f, 0.5f, 0.25f), 2f, 2 },
                    };
                    foreach (object[] c in small)
                    {
                        w.uvRect = (Rect)c[0];
                        w.scale = (float)c[1];
                        Fill(w);
                        Assert.AreEqual(c[2], w.geometry.verts.count / 4, "tiles of " + ((Rect)c[0]).width * 64 + " texels at " + c[1]);
                    }
                    w.scale = 1f;
                    w.texture = null;
                    Fill(w);
                    Assert.AreEqual(0, w.geometry.verts.count, "nothing without a texture");
                }
                finally
                {
                    Object.DestroyImmediate(texture);
                }
            }
        }

        // Tiles of 2 units over 4000 x 4000 would be four million quads: the fill stops where a
        // draw batch could still hold them, with one line in the log.
        [Test]
        public void TilingStopsAtTheBatchVertexLimit()
        {
            Texture2D texture = UIScene.Texture(2, 2, Color.white);
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    ScaledTexture w = Widget(scratch, texture, 4000, 4000);
                    w.spriteType = UISpriteType.Tiled;
                    List<string> log = LogCapture.During(() => Fill(w));
                    Assert.IsTrue(w.geometry.verts.count > UIDrawBatch.VertexLimit - 8 &&
                                  w.geometry.verts.count < UIDrawBatch.VertexLimit, "stopped below the limit: " + w.geometry.verts.count);
                    Assert.AreEqual(1, LogCapture.Count(log, "W:"), "one line: " + string.Join("; ", log.ToArray()));

                    w.spriteType = UISpriteType.Advanced;
                    w.border = new Vector4(0.5f, 0.5f, 0.5f, 0.5f);
                    w.centerPart = UIPartFill.Tiled;
                    log = LogCapture.During(() => Fill(w));
                    Assert.IsTrue(w.geometry.verts.count < UIDrawBatch.VertexLimit, "advanced stopped too");
                    Assert.AreEqual(1, LogCapture.Count(log, "W:"), "one line for the advanced kind");
                }
                finally
                {
                    Object.DestroyImmediate(texture);
                }
            }
        }

        [Test]
        public void AdvancedPartsAreHiddenStretchedOrTiled()
        {
            Texture2D texture = UIScene.Texture(40, 40, Color.white);
            using (Scratch scratch = new Scratch())
            {
                try
                {
                    ScaledTexture w = Widget(scratch, texture, 100, 50);
                    w.pivot = UIWidget.Pivot.BottomLeft;
                    w.border = new Vector4(10, 10, 10, 10);
                    w.spriteType = UISpriteType.Sliced;
                    Fill(w);
                    string sliced = Quads(w);
                    w.spriteType = UISpriteType.Advanced;
                    Fill(w);
                    Assert.AreEqual(sliced, Quads(w), "every part stretched: the sliced quads");
                    w.border = Vector4.zero;
                    Fill(w);
                    Assert.AreEqual("0,0-100,50 uv 0,0-1,1", Quads(w), "no border: the simple quad");
                    w.border = new Vector4(10, 10, 10, 10);

                    w.centerPart = UIPartFill.Invisible;
                    w.leftPart = UIPartFill.Invisible;
                    Fill(w);
                    Assert.AreEqual("0,0-10,10 uv 0,0-0.25,0.25 | 0,40-10,50 uv 0,0.75-0.25,1",
                                    string.Join(" | ", Quads(w).Split(new[] { " | " }, StringSplitOptions.None), 0, 2),
                                    "the left column keeps its corners only");
                    Assert.AreEqual(7, w.geometry.verts.count / 4, "no centre, no left edge");

                    // Tiles of the inner 20 texels: the bottom edge repeats across (80 = 4 x 20),
                    // the right edge up (30 = 20 + 10, the last cut), the centre both ways.
                    w.leftPart = UIPartFill.Sliced;
                    w.bottomPart = UIPartFill.Tiled;
                    w.rightPart = UIPartFill.Tiled;
                    w.centerPart = UIPartFill.Tiled;
                    w.flip = UISpriteFlip.Horizontally;
                    Fill(w);
                    string all = Quads(w);
                    Assert.IsTrue(all.Contains("10,0-30,10 uv 0.75,0-0.25,0.25 | 30,0-50,10"), "bottom edge tiled, flipped: " + all);
                    Assert.IsTrue(all.Contains("90,10-100,30 uv 0.25,0.25-0,0.75 | 90,30-100,40 uv 0.25,0.25-0,0.5"),
                                  "right edge tiled, the last tile cut: " + all);
                    Assert.IsTrue(all.Contains("70,30-90,40 uv 0.75,0.25-0.25,0.5"), "the centre's last tile: " + all);
                    // Left column 3; middle: 4 bottom tiles, 4 x 2 centre tiles, the top; right: 2 edge tiles
                    // between the corners.
                    Assert.AreEqual(3 + 13 + 4, w.geometry.verts.count / 4, "quad count: " + all);

                    // An inner rectangle under a texel: tiles are one unit.
                    w.flip = UISpriteFlip.Nothing;
                    w.border = new Vector4(19.5f, 10, 19.9f, 10);
                    w.centerPart = UIPartFill.Invisible;
                    w.bottomPart = w.topPart = UIPartFill.Tiled;
                    Fill(w);
                    // 61 one-unit tiles over the 60.6 units of the bottom and the top edge, the four
                    // corners, the stretched left edge and the right edge's two tiles.
                    Assert.AreEqual(61 + 61 + 4 + 1 + 2, w.geometry.verts.count / 4, "a tile under one texel is raised to a unit");

                    // An edge of no thickness still lays its tiles along its length: the bottom's
                    // four tiles of 20 over the 80 units between the corners, all of height 0.
                    w.border = new Vector4(10, 0, 10, 10);
                    w.centerPart = w.topPart = w.rightPart = UIPartFill.Sliced;
                    w.bottomPart = UIPartFill.Tiled;
                    Fill(w);
                    all = Quads(w);
                    Assert.IsTrue(all.Contains("10,0-30,0 uv 0.25,0-0.75,0 | 30,0-50,0"), "flat bottom tiles: " + all);
                    Assert.AreEqual(3 + 4 + 1 + 1 + 3, w.geometry.verts.count / 4, "quad count: " + all);
                }
                finally
                {
                    Object.DestroyImmediate(texture);
                }
            }
        }
    }

    // A texture widget with a pixel size of the test's choosing.
    public class ScaledTexture : UITextureWidget
    {
        public float scale = 1f;

        public override float PixelSize
        {
            get { return scale; }
        }
    }
}
