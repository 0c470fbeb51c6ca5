using System;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // The text layout's state: its defaults, the values Refresh derives, glyph lookup and metrics
    // in the bitmap font fixture and the built-in dynamic font, blanks and line alignment.
    public class UITextLayoutTests
    {
        [Test]
        public void RefreshDerivesTheRequestSizeSpacingAndLineAdvance()
        {
            using (new LayoutSettings())
            {
                Assert.AreEqual("16 1 1 Normal Left 1000000 1000000 1000000 1000000 0 False False Off",
                                UITextLayout.PointSize + " " + UITextLayout.GlyphScale + " " + UITextLayout.DensityFactor +
                                " " + UITextLayout.EngineFontStyle + " " + UITextLayout.LineAlignment + " " +
                                UITextLayout.BoxWidth + " " + UITextLayout.BoxHeight + " " + UITextLayout.WrapWidth + " " +
                                UITextLayout.WrapHeight + " " + UITextLayout.LineLimit + " " + UITextLayout.GradientEnabled +
                                " " + UITextLayout.MarkupEnabled + " " + UITextLayout.SymbolDrawing, "the defaults");
                Assert.IsTrue(UITextLayout.TintColor == Color.white && UITextLayout.GradientLowColor == Color.white &&
                              UITextLayout.GradientHighColor == Color.white, "white tint and gradient");
                // (point size, density, scale, spacing x, spacing y, request size, scaled spacing, line advance)
                object[][] cases = {
                    new object[] { 16, 1f, 1f, 0f, 0f, "16 0 16" },
                    new object[] { 20, 2f, 1f, 0f, 0f, "10 0 20" },
                    new object[] { 25, 2f, 1f, 0f, 0f, "12 0 25" },
                    new object[] { 27, 2f, 1f, 0f, 0f, "14 0 27" },
                    new object[] { 16, 1f, 2f, 2f, 4f, "16 4 40" },
                    // A density that would divide by nothing counts as 1.
                    new object[] { 16, 0f, 1f, 0f, 0f, "16 0 16" },
                    new object[] { 16, -2f, 1f, 0f, 0f, "16 0 16" },
                    new object[] { 16, float.NaN, 1f, 0f, 0f, "16 0 16" },
                };
                foreach (object[] c in cases)
                {
                    UITextLayout.PointSize = (int)c[0];
                    UITextLayout.DensityFactor = (float)c[1];
                    UITextLayout.GlyphScale = (float)c[2];
                    UITextLayout.ExtraSpacingX = (float)c[3];
                    UITextLayout.ExtraSpacingY = (float)c[4];
                    UITextLayout.Refresh();
                    Assert.AreEqual(c[5], UITextLayout.RequestSize + " " + UITextLayout.ScaledSpacingX + " " +
                                          UITextLayout.LineAdvance, "size " + c[0] + " density " + c[1]);
                    Assert.IsTrue(!UITextLayout.SymbolsActive, "no symbols without a font");
                }
            }
        }

        [Test]
        public void SymbolsAreActiveOnlyWithSymbolsMarkupAndASymbolMode()
        {
            using (Scratch scratch = new Scratch())
            using (new LayoutSettings())
            {
                // Atlas textures last only while a rendering context exists.
                UIAtlases.InContext(() =>
                {
                    LayoutFont withSymbol = LayoutFont.WithSymbol(scratch), plain = LayoutFont.Standard();
                    // (font, markup, mode, active)
                    object[][] cases = {
                        new object[] { withSymbol, true, UITextLayout.SymbolMode.White, true },
                        new object[] { withSymbol, true, UITextLayout.SymbolMode.Tinted, true },
                        new object[] { withSymbol, false, UITextLayout.SymbolMode.White, false },
                        new object[] { withSymbol, true, UITextLayout.SymbolMode.Off, false },
                        new object[] { plain, true, UITextLayout.SymbolMode.White, false },
                    };
                    foreach (object[] c in cases)
                    {
                        UITextLayout.ActiveBitmapFont = (LayoutFont)c[0];
                        UITextLayout.MarkupEnabled = (bool)c[1];
                        UITextLayout.SymbolDrawing = (UITextLayout.SymbolMode)c[2];
                        UITextLayout.Refresh();
                        Assert.AreEqual(c[3], UITextLayout.SymbolsActive, "markup " + c[1] + " mode " + c[2]);
                    }
                    UITextLayout.ActiveBitmapFont = withSymbol;
                    Assert.IsTrue(UITextLayout.FindSymbolAt("a:)", 1, 3) == withSymbol.symbols[0], "the symbol at 1");
                    Assert.AreEqual(19, withSymbol.symbols[0].advance, "its advance");
                    Assert.IsTrue(UITextLayout.FindSymbolAt("a:)", 1, 2) == null, "not within the length");
                    Assert.IsTrue(UITextLayout.FindSymbolAt("a:)", 0, 3) == null, "not at 0");
                    UITextLayout.ActiveBitmapFont = null;
                    Assert.IsTrue(UITextLayout.FindSymbolAt("a:)", 1, 3) == null, "none without a bitmap font");
                });
            }
        }

        private static string Placed(UIGlyphPlacement g)
        {
            if (g == null)
                return "none";
            return g.LowerLeft.x + "," + g.LowerLeft.y + " " + g.UpperRight.x + "," + g.UpperRight.y + " tex " +
                   g.TexLowerLeft.x + "," + g.TexLowerLeft.y + " " + g.TexUpperRight.x + "," + g.TexUpperRight.y +
                   " adv " + g.Advance + " ch " + g.Channel + " " + g.TexRotated;
        }

        [Test]
        public void BitmapGlyphsHalveThinSpacesKernAndScale()
        {
            using (new LayoutSettings())
            {
                UITextLayout.ActiveBitmapFont = LayoutFont.Standard();
                // (character, previous, scale, advance, placement)
                object[][] cases = {
                    new object[] { 'A', 0, 1f, 10f, "1,-14 9,-2 tex 16,76 24,64 adv 10 ch 0 False" },
                    new object[] { '\u2009', 0, 1f, 3f, "1,-14 7,-2 tex 0,44 6,32 adv 3 ch 0 False" },
                    new object[] { '\u2009', 'A', 1f, 3f, "1,-14 7,-2 tex 0,44 6,32 adv 3 ch 0 False" },
                    new object[] { 'V', 'A', 1f, 12f, "3,-14 11,-2 tex 96,92 104,80 adv 12 ch 0 False" },
                    new object[] { 'V', 'B', 1f, 10f, "1,-14 9,-2 tex 96,92 104,80 adv 10 ch 0 False" },
                    new object[] { 'V', 0, 1f, 10f, "1,-14 9,-2 tex 96,92 104,80 adv 10 ch 0 False" },
                    new object[] { 'V', 'A', 2f, 24f, "6,-28 22,-4 tex 96,92 104,80 adv 24 ch 0 False" },
                    new object[] { '#', 0, 1f, 10f, "1,-14 9,-2 tex 48,44 56,32 adv 10 ch 2 False" },
                    new object[] { '~', 0, 1f, 0f, "none" },
                };
                foreach (object[] c in cases)
                {
                    UITextLayout.GlyphScale = (float)c[2];
                    UITextLayout.Refresh();
                    int ch = (char)c[0], previous = c[1] is char ? (char)c[1] : (int)c[1];
                    string what = "'" + c[0] + "' after " + previous + " at scale " + c[2];
                    Assert.AreEqual(c[3], UITextLayout.GlyphAdvance(ch, previous), what + ": advance");
                    Assert.AreEqual(c[4], Placed(UITextLayout.PlaceGlyph(ch, previous)), what + ": placement");
                }
                UITextLayout.ActiveBitmapFont = null;
                Assert.AreEqual("0 none", UITextLayout.GlyphAdvance('A', 0) + " " + Placed(UITextLayout.PlaceGlyph('A', 0)),
                                "no font");
            }
        }

        [Test]
        public void EngineGlyphsAreRequestedAtTheDensityAndScaledBack()
        {
            using (EngineFont engine = new EngineFont())
            using (new LayoutSettings())
            {
                UITextLayout.ActiveBitmapFont = null;
                UITextLayout.ActiveEngineFont = engine.font;
                UITextLayout.PointSize = 10;
                UITextLayout.Refresh();
                UITextLayout.RequestGlyphs("Ag");
                string atTen = Placed(UITextLayout.PlaceGlyph('A', 0));
                float advanceAtTen = UITextLayout.GlyphAdvance('A', 0);
                UIGlyphPlacement g = UITextLayout.PlaceGlyph('A', 0);
                Vector2 lowerLeft = g.LowerLeft, upperRight = g.UpperRight;
                float advance = g.Advance;
                Assert.IsTrue(advanceAtTen > 4f && advanceAtTen < 10f, "a plausible advance at 10: " + advanceAtTen);
                Assert.IsTrue(upperRight.y > lowerLeft.y && upperRight.x > lowerLeft.x, "upper right above: " + atTen);
                Assert.IsTrue(upperRight.y <= 0f && lowerLeft.y >= -10f, "inside the line box: " + atTen);
                Assert.IsTrue(g.TexUpperRight != g.TexLowerLeft, "texture coordinates: " + atTen);

                UITextLayout.PointSize = 20;
                UITextLayout.DensityFactor = 2f;
                UITextLayout.GlyphScale = 1.5f;
                UITextLayout.Refresh();
                Assert.AreEqual(10, UITextLayout.RequestSize, "requested at 10");
                UITextLayout.RequestGlyphs("A");
                g = UITextLayout.PlaceGlyph('A', 0);
                Assert.AreEqual(Placed3(lowerLeft, upperRight, advance), Placed3(g.LowerLeft / 3f, g.UpperRight / 3f, g.Advance / 3f),
                                "geometry times 2 x 1.5");
                Assert.AreEqual(advanceAtTen * 3f, UITextLayout.GlyphAdvance('A', 0), "advance times 2 x 1.5");

                // A density of 0 is 1: the characters come at the point size itself.
                UITextLayout.DensityFactor = 0f;
                UITextLayout.GlyphScale = 1f;
                UITextLayout.PointSize = 10;
                UITextLayout.Refresh();
                UITextLayout.RequestGlyphs("A");
                Assert.AreEqual(atTen, Placed(UITextLayout.PlaceGlyph('A', 0)), "density 0 as 1");
                Assert.AreEqual(0f, UITextLayout.GlyphAdvance('\u4E00', 0), "a character the font cannot make");
            }
        }

        private static string Placed3(Vector2 a, Vector2 b, float advance)
        {
            return a.x.ToString("0.###") + "," + a.y.ToString("0.###") + " " + b.x.ToString("0.###") + "," +
                   b.y.ToString("0.###") + " " + advance.ToString("0.###");
        }

        [Test]
        public void TheBaselineShiftIsMeasuredOnlyWhenGlyphsAreRequested()
        {
            using (EngineFont engine = new EngineFont())
            using (new LayoutSettings())
            {
                UITextLayout.ActiveBitmapFont = null;
                UITextLayout.ActiveEngineFont = engine.font;
                UITextLayout.PointSize = 16;
                UITextLayout.Refresh();
                float shift = UITextLayout.BaselineShift;
                CharacterInfo paren;
                Assert.IsTrue(engine.font.GetCharacterInfo(')', out paren, 16, FontStyle.Normal), "the probe was requested");
                float y1 = paren.vert.y + paren.vert.height;
                Assert.AreEqual(Mathf.Round(y1 + (16 - y1 + paren.vert.y) * 0.5f), shift, "the probe centred in the line");
                UITextLayout.BaselineShift = 123f;
                UITextLayout.Refresh(false);
                Assert.AreEqual(123f, UITextLayout.BaselineShift, "kept without requesting glyphs");
                UITextLayout.Refresh(true);
                Assert.AreEqual(shift, UITextLayout.BaselineShift, "measured again");
                UITextLayout.ActiveEngineFont = null;
                UITextLayout.BaselineShift = 5f;
                UITextLayout.Refresh();
                Assert.AreEqual(5f, UITextLayout.BaselineShift, "kept without an engine font");
            }
        }

        [Test]
        public void OnlyTheFourBlanksBreakLines()
        {
            int[] breaks = { ' ', 0x2009, 0x200A, 0x200B };
            int[] others = { 0xA0, '\t', '\n', 0x2008, 0x200C, 'a', 0x3000 };
            foreach (int ch in breaks)
                Assert.IsTrue(UITextLayout.IsBreakSpace(ch), "U+" + ch.ToString("X4") + " breaks");
            foreach (int ch in others)
                Assert.IsTrue(!UITextLayout.IsBreakSpace(ch), "U+" + ch.ToString("X4") + " does not break");
        }

        [Test]
        public void LinesAreAlignedInTheBox()
        {
            using (new LayoutSettings())
            {
                UITextLayout.BoxWidth = 100;
                // (alignment, scale, line quads as left,right pairs, line width, expected xs of all vertices)
                object[][] cases = {
                    new object[] { UITextLayout.HorizontalAlign.Left, 1f, new float[] { 0, 10 }, 10f, "0 0 10 10" },
                    new object[] { UITextLayout.HorizontalAlign.FromPivot, 1f, new float[] { 0, 10 }, 10f, "0 0 10 10" },
                    new object[] { UITextLayout.HorizontalAlign.Right, 1f, new float[] { 0, 10 }, 10f, "90 90 100 100" },
                    new object[] { UITextLayout.HorizontalAlign.Right, 1f, new float[] { 0, 120 }, 120f, "0 0 120 120" },
                    // Free space 49 (odd) in a box of 100 (even): half a unit more, times the scale.
                    new object[] { UITextLayout.HorizontalAlign.Center, 1f, new float[] { 0, 51 }, 51f, "25 25 76 76" },
                    new object[] { UITextLayout.HorizontalAlign.Center, 2f, new float[] { 0, 51 }, 51f, "25.5 25.5 76.5 76.5" },
                    new object[] { UITextLayout.HorizontalAlign.Center, 1f, new float[] { 0, 50 }, 50f, "25 25 75 75" },
                    new object[] { UITextLayout.HorizontalAlign.Center, 1f, new float[] { 0, 130 }, 130f, "0 0 130 130" },
                    new object[] { UITextLayout.HorizontalAlign.Justified, 1f, new float[] { 0, 30, 30, 60 }, 60f,
                                   "0 0 30 30 30 30 60 60" },
                    new object[] { UITextLayout.HorizontalAlign.Justified, 1f, new float[] { 0, 40, 40, 99 }, 99f,
                                   "0 0 40 40 40 40 99 99" },
                    new object[] { UITextLayout.HorizontalAlign.Justified, 1f, new float[] { 0, 80 }, 80f, "0 0 80 80" },
                    // The first glyph stays, the last reaches the right edge, each keeps its width.
                    new object[] { UITextLayout.HorizontalAlign.Justified, 1f, new float[] { 0, 20, 20, 40, 40, 60, 60, 80 },
                                   80f, "0 0 20 20 27 27 47 47 53 53 73 73 80 80 100 100" },
                };
                foreach (object[] c in cases)
                {
                    UITextLayout.LineAlignment = (UITextLayout.HorizontalAlign)c[0];
                    UITextLayout.GlyphScale = (float)c[1];
                    BetterList<Vector3> verts = LayoutText.Quads((float[])c[2]);
                    // A quad of an earlier line stays where it is.
                    verts.Insert(0, new Vector3(-5, 0, 0));
                    UITextLayout.AlignLine(verts, 1, (float)c[3]);
                    Assert.AreEqual("-5 " + c[4], LayoutText.Xs(verts), c[0] + " line " + c[3] + " scale " + c[1]);
                }
            }
        }
    }
}
