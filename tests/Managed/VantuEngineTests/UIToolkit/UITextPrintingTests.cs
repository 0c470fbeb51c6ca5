using System;
using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Printing into vertex, texture-coordinate and colour buffers in the bitmap font fixture:
    // quad order, tags, effects, gradients, packed channels, symbols, overflow and alignment.
    public class UITextPrintingTests
    {
        private sealed class Printed
        {
            public readonly BetterList<Vector3> verts = new BetterList<Vector3>();
            public readonly BetterList<Vector2> uvs = new BetterList<Vector2>();
            public readonly BetterList<Color32> cols = new BetterList<Color32>();

            public Printed(string text)
            {
                UITextLayout.EmitGlyphs(text, verts, uvs, cols);
                Assert.AreEqual(0, UITextLayout.ColorStack.count, "the colour stack emptied after \"" + text + "\"");
            }

            public string Counts
            {
                get { return verts.count + "/" + uvs.count + "/" + cols.count; }
            }

            // Vertices from..from+n-1 as "x,y".
            public string Points(int from, int n)
            {
                List<string> s = new List<string>();
                for (int i = from; i < from + n; ++i)
                    s.Add(verts.items[i].x.ToString("0.###") + "," + verts.items[i].y.ToString("0.###"));
                return string.Join(" ", s.ToArray());
            }

            public string Uvs(int from, int n)
            {
                List<string> s = new List<string>();
                for (int i = from; i < from + n; ++i)
                    s.Add(uvs.items[i].x.ToString("0.#####") + "," + uvs.items[i].y.ToString("0.#####"));
                return string.Join(" ", s.ToArray());
            }

            public string Colors(int from, int n)
            {
                List<string> s = new List<string>();
                for (int i = from; i < from + n; ++i)
                {
                    Color32 c = cols.items[i];
                    s.Add(c.r + "," + c.g + "," + c.b + "," + c.a);
                }
                return string.Join(" ", s.ToArray());
            }
        }

        [Test]
        public void EachCharacterIsOneQuadFromItsLowerLeftCorner()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                Printed a = new Printed("A");
                Assert.AreEqual("4/4/4", a.Counts, "one quad");
                Assert.AreEqual("1,-14 1,-2 9,-2 9,-14", a.Points(0, 4), "lower-left, upper-left, upper-right, lower-right");
                Assert.AreEqual("0.0625,0.40625 0.0625,0.5 0.09375,0.5 0.09375,0.40625", a.Uvs(0, 4),
                                "texture pixels as coordinates, y from the top");
                Assert.AreEqual("255,255,255,255 255,255,255,255 255,255,255,255 255,255,255,255", a.Colors(0, 4), "the tint");

                Printed blank = new Printed("A B");
                Assert.AreEqual("8/8/8", blank.Counts, "a blank has no quad");
                Assert.AreEqual("18,-14 18,-2 26,-2 26,-14", blank.Points(4, 4), "but moves the pen by 7");
                Assert.AreEqual("4/4/4", new Printed("A\u0001~").Counts, "control and missing characters are skipped");
                Assert.AreEqual("8/8/8", new Printed("A\nB").Counts, "a line break");
                Assert.AreEqual("1,-30 1,-18 9,-18 9,-30", new Printed("A\nB").Points(4, 4), "the next line 16 lower");
                Assert.AreEqual("0/0/0", new Printed("").Counts, "an empty text");
                Assert.AreEqual("0/0/0", new Printed(null).Counts, "no text");

                BetterList<Vector3> onlyVerts = new BetterList<Vector3>();
                UITextLayout.EmitGlyphs("AB", onlyVerts, null, null);
                Assert.AreEqual(8, onlyVerts.count, "vertices without the other buffers");

                UITextLayout.TintColor = new Color(1f, 0.5f, 0f, 0.5f);
                Assert.AreEqual("255,127,0,127", new Printed("A").Colors(0, 1), "another tint");

                // The glyphs as the top-right quarter of a 512 x 256 atlas texture.
                using (Scratch scratch = new Scratch())
                {
                    UIAtlases.InContext(() =>
                    {
                        Texture2D texture = UIScene.Texture(512, 256, Color.white);
                        try
                        {
                            UITextLayout.ActiveBitmapFont.atlas = UIAtlases.Make(
                                scratch, "glyph atlas", texture, UIAtlases.Record("glyphs", 256, 0, 256, 128));
                            UITextLayout.ActiveBitmapFont.glyphData.spriteName = "glyphs";
                            Assert.AreEqual("0.53125,0.70313", new Printed("A").Uvs(0, 1), "inside the font's glyph area");
                        }
                        finally
                        {
                            VantuEngine.Object.DestroyImmediate(texture);
                        }
                    });
                }
            }
        }

        [Test]
        public void TagsSetColoursStylesAndScripts()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                UITextLayout.MarkupEnabled = true;
                UITextLayout.Refresh();
                Printed colours = new Printed("[FF0000]A[-]B[00FF0080]C");
                Assert.AreEqual("255,0,0,255 255,255,255,255 0,255,0,128", colours.Colors(0, 1) + " " + colours.Colors(4, 1) +
                                " " + colours.Colors(8, 1), "pushed, popped, with alpha");
                UITextLayout.TintColor = new Color(0.5f, 0.5f, 0.5f, 0.5f);
                Printed tinted = new Printed("[FF0000]A[c]B[80]C");
                Assert.AreEqual("127,0,0,127 255,0,0,127 255,0,0,64", tinted.Colors(0, 1) + " " + tinted.Colors(4, 1) + " " +
                                tinted.Colors(8, 1), "tinted; plain colour replaces the tint; alpha times the tint's");
                UITextLayout.TintColor = Color.white;

                Printed bold = new Printed("[b]A[/b]B");
                Assert.AreEqual("20/20/20", bold.Counts, "bold: four copies");
                Assert.AreEqual("0.75,-14 0.75,-2 8.75,-2 8.75,-14 1.25,-14 1.25,-2 9.25,-2 9.25,-14 " +
                                "1,-14.25 1,-2.25 9,-2.25 9,-14.25 1,-13.75 1,-1.75 9,-1.75 9,-13.75", bold.Points(0, 16),
                                "shifted by the bold table");
                Assert.AreEqual(bold.Uvs(0, 4), bold.Uvs(12, 4), "the texture coordinates repeated");

                Assert.AreEqual("-0.2,-14 2.2,-2 10.2,-2 7.8,-14", new Printed("[i]A").Points(0, 4),
                                "italic: a tenth of the height each way");
                // The slant is a share of the point size: in single precision that is not always
                // the same float as a tenth of the height.
                object[,] slants = { { 19, "2.19999981" }, { 21, "2.20000029" }, { 16, "2.2" } };
                for (int i = 0; i < slants.GetLength(0); ++i)
                {
                    UITextLayout.PointSize = (int)slants[i, 0];
                    UITextLayout.Refresh();
                    Printed leaning = new Printed("[i]A");
                    float height = leaning.verts.items[1].y - leaning.verts.items[0].y;
                    Assert.AreEqual(12f, height, "the glyph's height at size " + slants[i, 0]);
                    Assert.AreEqual((string)slants[i, 1], leaning.verts.items[1].x.ToString("R"),
                                    "upper-left x at size " + slants[i, 0]);
                }
                UITextLayout.PointSize = 16;
                UITextLayout.Refresh();
                Printed sub = new Printed("[sub]AB[/sub]C");
                Assert.AreEqual("0.75,-16.9 0.75,-7.9 6.75,-7.9 6.75,-16.9", sub.Points(0, 4), "subscript: 3/4, 0.4 x size lower");
                Assert.AreEqual("8.25,-16.9", sub.Points(4, 1), "advancing 3/4");
                Assert.AreEqual("16,-14", sub.Points(8, 1), "back to normal");
                Assert.AreEqual("0.75,-9.7 0.75,-0.7 6.75,-0.7 6.75,-9.7", new Printed("[sup]A").Points(0, 4),
                                "superscript: 0.05 x size higher");

                // An underlined blank passes as the bar's glyph: its own quad and its bar.
                Printed under = new Printed("[u]A B[/u]");
                Assert.AreEqual("24/24/24", under.Counts, "three glyph quads and three bars");
                Assert.AreEqual("1,-14 1,-2 9,-2 9,-14 0,-14 0,-2 10,-2 10,-14", under.Points(0, 8), "A and its bar");
                Assert.AreEqual("11,-14 11,-2 17,-2 17,-14 10,-14 10,-2 17,-2 17,-14", under.Points(8, 8),
                                "the blank's own rectangle and its bar, joining the next");
                Assert.AreEqual("0.95313,0.28125 0.95313,0.375 0.95313,0.375 0.95313,0.28125", under.Uvs(4, 4),
                                "one texture column in the middle of the bar's glyph");
                Printed strike = new Printed("[s] [/s]");
                Assert.AreEqual("8/8/8", strike.Counts, "a struck blank");
                Assert.AreEqual("0.82813,0.65625", strike.Uvs(4, 1), "drawn from the dash");
                Assert.AreEqual("32/32/32", new Printed("[b][u]A").Counts, "bold underline: four bars");
            }
        }

        [Test]
        public void GradientsRunFromTheLineTopDownOneSize()
        {
            LayoutFont font = LayoutFont.Standard();
            // 'G' spans the line box exactly, 'H' reaches two beyond it at both ends.
            BMGlyph g = font.data.GetGlyph('G'), h = font.data.GetGlyph('H');
            g.offsetY = 0;
            g.height = 16;
            h.offsetY = -2;
            h.height = 20;
            using (LayoutSettings.WithFont(font))
            {
                UITextLayout.GradientEnabled = true;
                UITextLayout.GradientLowColor = Color.black;
                UITextLayout.GradientHighColor = Color.white;
                UITextLayout.Refresh();
                // Colours low, high, high, low: the corner y values -16 / 0, -14 / -2 and -18 / 2.
                Printed p = new Printed("GAH");
                Assert.AreEqual("0,0,0,255 255,255,255,255 255,255,255,255 0,0,0,255", p.Colors(0, 4), "the line box");
                Assert.AreEqual("31,31,31,255 223,223,223,255", p.Colors(4, 2), "between");
                Assert.AreEqual("0,0,0,255 255,255,255,255", p.Colors(8, 2), "beyond both ends");
                UITextLayout.GlyphScale = 2f;
                UITextLayout.Refresh();
                Assert.AreEqual("0,0,0,255 255,255,255,255", new Printed("G").Colors(0, 2), "at -size x scale");
                UITextLayout.GlyphScale = 1f;
                UITextLayout.TintColor = new Color(1f, 0f, 0f, 1f);
                UITextLayout.MarkupEnabled = true;
                UITextLayout.Refresh();
                Assert.AreEqual("0,0,0,255 255,0,0,255", new Printed("G").Colors(0, 2), "times the tint");
                UITextLayout.TintColor = Color.white;
                Assert.AreEqual("0,0,0,255 0,0,255,255", new Printed("[0000FF]G").Colors(0, 2), "a colour tag replaces it");
                // The alphas below the two topmost entries reach the gradient only.
                Assert.AreEqual("0,0,0,64 0,255,0,64", new Printed("[FFFFFF80][FF0000][00FF00]G").Colors(0, 2),
                                "deeper alphas in the gradient");
                UITextLayout.GradientEnabled = false;
                Assert.AreEqual("0,255,0,128", new Printed("[FFFFFF80][FF0000][00FF00]G").Colors(0, 1),
                                "but not in the text colour");
                UITextLayout.GradientEnabled = true;

                // At size 0 the slant and the gradient stay finite: below the line's top the low
                // colour, at the top the high one.
                UITextLayout.TintColor = Color.white;
                UITextLayout.PointSize = 0;
                UITextLayout.Refresh();
                Printed zero = new Printed("[i]G");
                Assert.AreEqual("-0.6,-16 2.6,0 10.6,0 7.4,-16", zero.Points(0, 4), "the slant from the glyph's height");
                Assert.AreEqual("0,0,0,255 255,255,255,255", zero.Colors(0, 2), "the ends of the gradient");
                Assert.AreEqual("0,0,0,255 0,0,0,255", new Printed("A").Colors(0, 2), "wholly below the top: low");
            }
        }

        [Test]
        public void PackedChannelsAndSymbolsHaveTheirOwnColours()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                Assert.AreEqual("124,255,124,124", new Printed("#").Colors(0, 1), "channel 2: (0.49, 1, 0.49, 0.49)");
                BMGlyph packed = UITextLayout.ActiveBitmapFont.GlyphData.GetGlyph('#');
                int[] channels = { 1, 4, 8, 3, 15 };
                string[] expected = { "124,124,255,124", "255,124,124,124", "124,124,124,255", "124,124,124,124",
                                      "255,255,255,255" };
                for (int i = 0; i < channels.Length; ++i)
                {
                    packed.channel = channels[i];
                    Assert.AreEqual(expected[i], new Printed("#").Colors(0, 1), "channel " + channels[i]);
                }
            }
            using (Scratch scratch = new Scratch())
            using (new LayoutSettings())
            {
                UIAtlases.InContext(() =>
                {
                    UITextLayout.ActiveBitmapFont = LayoutFont.WithSymbol(scratch);
                    UITextLayout.MarkupEnabled = true;
                    UITextLayout.SymbolDrawing = UITextLayout.SymbolMode.White;
                    UITextLayout.TintColor = new Color(1f, 0f, 0f, 0.5f);
                    UITextLayout.Refresh();
                    Printed s = new Printed("A:)[b]B");
                    Assert.AreEqual("24/24/24", s.Counts, "a glyph, the symbol, a bold glyph");
                    Assert.AreEqual("11,-16 11,0 27,0 27,-16", s.Points(4, 4), "the sprite after its padding");
                    Assert.AreEqual("0.5,0.75 0.5,1 0.75,1 0.75,0.75", s.Uvs(4, 4), "the sprite's rectangle");
                    Assert.AreEqual("255,255,255,127", s.Colors(4, 1), "white with the text's alpha");
                    Assert.AreEqual("29.75", s.Points(8, 1).Split(',')[0], "the pen moved by 19");
                    UITextLayout.SymbolDrawing = UITextLayout.SymbolMode.Tinted;
                    Assert.AreEqual("255,0,0,127", new Printed(":)").Colors(0, 1), "tinted");
                    Assert.AreEqual("39x16", UITextLayout.MeasureText("A:)B").x + "x" + UITextLayout.MeasureText("A:)B").y,
                                    "measured as one advance");
                    UITextLayout.WrapWidth = 25;
                    string wrapped;
                    UITextLayout.BreakIntoLines("A:)B", out wrapped);
                    Assert.AreEqual("A\n:)\nB", wrapped, "the symbol moves to a line as one piece");
                    Assert.AreEqual(1, UITextLayout.FitTailOffset(":):)"), "the tail starts at a symbol's end character");
                });
            }
        }

        // An engine font made in code: 'a' upright, 'b' stored turned in the texture; neither
        // probe character exists, so the baseline shift is 0.
        private static Font BoxFont()
        {
            Font font = new Font("boxes");
            CharacterInfo a = new CharacterInfo { index = 'a', uv = new Rect(0f, 0f, 0.25f, 0.5f),
                                                  vert = new Rect(1f, -2f, 8f, -12f), width = 10f };
            CharacterInfo b = a;
            b.index = 'b';
            b.uv = new Rect(0.5f, 0.5f, 0.25f, 0.5f);
            b.flipped = true;
            font.characterInfo = new[] { a, b };
            return font;
        }

        [Test]
        public void EngineFontGlyphsArePlacedFromTheirRectangles()
        {
            Font font = BoxFont();
            try
            {
                using (new LayoutSettings())
                {
                    UITextLayout.ActiveBitmapFont = null;
                    UITextLayout.ActiveEngineFont = font;
                    UITextLayout.BaselineShift = 7f;
                    UITextLayout.Refresh();
                    Assert.AreEqual(0f, UITextLayout.BaselineShift, "no probe character: no shift");
                    Printed p = new Printed("ab");
                    Assert.AreEqual("1,-14 1,-2 9,-2 9,-14 11,-14 11,-2 19,-2 19,-14", p.Points(0, 8),
                                    "placed by their rectangles, 10 apart");
                    Assert.AreEqual("0,0 0,0.5 0.25,0.5 0.25,0", p.Uvs(0, 4), "texture coordinates as they are");
                    Assert.AreEqual("0.5,0.5 0.75,0.5 0.75,1 0.5,1", p.Uvs(4, 4), "a turned glyph's corners");
                    UITextLayout.DensityFactor = 2f;
                    UITextLayout.Refresh();
                    Assert.AreEqual("2,-28 2,-4 18,-4 18,-28", new Printed("a").Points(0, 4), "times the density");
                    Assert.AreEqual(20f, UITextLayout.GlyphAdvance('a', 'b'), "no kerning, times the density");
                }
            }
            finally
            {
                VantuEngine.Object.DestroyImmediate(font);
            }
        }

        [Test]
        public void OverflowStartsALineOrStopsPrinting()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                UITextLayout.WrapWidth = 25;
                Printed p = new Printed("ABC");
                Assert.AreEqual("1,-30", p.Points(8, 1), "the third character on the next line");
                UITextLayout.WrapWidth = 22;
                UITextLayout.Refresh();
                Assert.AreEqual("1,-30", new Printed("ABC").Points(8, 1), "without spacing the third does not fit");
                UITextLayout.ExtraSpacingX = -3f;
                UITextLayout.Refresh();
                Assert.AreEqual("15,-14", new Printed("ABC").Points(8, 1), "negative spacing narrows the test");
                UITextLayout.ExtraSpacingX = 5f;
                UITextLayout.WrapWidth = 25;
                UITextLayout.Refresh();
                Assert.AreEqual("16,-14", new Printed("AB").Points(4, 1), "positive spacing does not widen it");

                UITextLayout.ExtraSpacingX = 0f;
                UITextLayout.WrapWidth = 5;
                UITextLayout.MarkupEnabled = true;
                UITextLayout.Refresh();
                Assert.AreEqual("0/0/0", new Printed("[FF0000]ABC").Counts, "too wide at the first character");
                UITextLayout.WrapWidth = 11;
                UITextLayout.Refresh();
                Assert.AreEqual("4/4/4", new Printed("A\nWB").Counts, "stopped at a character wider than a line");

                UITextLayout.WrapWidth = 1000000;
                UITextLayout.BoxWidth = 100;
                UITextLayout.LineAlignment = UITextLayout.HorizontalAlign.Right;
                UITextLayout.Refresh();
                Printed right = new Printed("AB\nC");
                Assert.AreEqual("81 91 91", right.Points(0, 1).Split(',')[0] + " " + right.Points(4, 1).Split(',')[0] + " " +
                                right.Points(8, 1).Split(',')[0], "each line flush right");
            }
        }
    }
}
