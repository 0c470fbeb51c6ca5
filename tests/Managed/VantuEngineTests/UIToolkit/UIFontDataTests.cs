using System.Collections.Generic;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Glyph records, their kerning and trimming, the font's glyph lookup and symbols.
    public class UIFontDataTests
    {
        [Test]
        public void KerningPairsAreLookedUpAndReplaced()
        {
            BMGlyph g = new BMGlyph();
            Assert.AreEqual(0, g.GetKerning(65), "no pairs");
            g.SetKerning(0, 7);
            g.SetKerning(65, -2);
            g.SetKerning(65, -3);
            g.SetKerning(86, 4);
            Assert.AreEqual(6, g.kerning.Count, "one pair per previous character");
            Assert.AreEqual("0 -3 4 0", g.GetKerning(0) + " " + g.GetKerning(65) + " " + g.GetKerning(86) + " " +
                            g.GetKerning(99), "previous 0, the replaced pair, another, none");
            // An incomplete pair from content is never read.
            g.kerning = new List<int> { 65, 1, 86 };
            Assert.AreEqual("1 0", g.GetKerning(65) + " " + g.GetKerning(86), "an odd-length list");
            g.SetKerning(86, 5);
            Assert.AreEqual(5, g.GetKerning(86), "a pair set after the incomplete one");
        }

        [Test]
        public void TrimmingCutsAtTheBoxAndKeepsTheVisiblePartInPlace()
        {
            // (x, y, width, height, box x min, y min, x max, y max, expected x y w h offsetX offsetY)
            int[,] cases = {
                { 10, 0, 20, 5, 15, 0, 25, 100, 15, 0, 10, 5, 5, 0 },
                { 0, 10, 5, 20, 0, 15, 100, 25, 0, 15, 5, 10, 0, 5 },
                { 0, 0, 5, 5, 0, 0, 100, 100, 0, 0, 5, 5, 0, 0 },
                { 0, 0, 5, 5, 10, 10, 20, 20, 10, 10, 0, 0, 10, 10 },
                { 30, 30, 5, 5, 0, 0, 20, 20, 30, 30, 0, 0, 0, 0 },
            };
            for (int i = 0; i < cases.GetLength(0); ++i)
            {
                BMGlyph g = new BMGlyph { x = cases[i, 0], y = cases[i, 1], width = cases[i, 2], height = cases[i, 3] };
                g.Trim(cases[i, 4], cases[i, 5], cases[i, 6], cases[i, 7]);
                string expected = cases[i, 8] + " " + cases[i, 9] + " " + cases[i, 10] + " " + cases[i, 11] + " " +
                                  cases[i, 12] + " " + cases[i, 13];
                Assert.AreEqual(expected, g.x + " " + g.y + " " + g.width + " " + g.height + " " + g.offsetX + " " + g.offsetY,
                                "case " + i);
            }
        }

        [Test]
        public void GlyphLookupBuildsItsMapFromTheList()
        {
            UIFontGlyphData font = new UIFontGlyphData();
            Assert.AreEqual("16 False 0", font.charSize + " " + font.isValid + " " + font.glyphCount, "a new font");
            Assert.IsTrue(font.GetGlyph(65) == null, "nothing to find");
            BMGlyph made = font.GetGlyph(65, true);
            Assert.IsTrue(made != null && made.index == 65, "made when missing");
            Assert.IsTrue(font.GetGlyph(65, true) == made && font.glyphCount == 1, "made once");

            font.Clear();
            BMGlyph first = new BMGlyph { index = 66, advance = 1, width = 5 };
            font.glyphList.Add(first);
            font.glyphList.Add(new BMGlyph { index = 66, advance = 2 });
            font.glyphList.Add(new BMGlyph { index = 67 });
            List<string> log = LogCapture.During(() =>
            {
                Assert.IsTrue(font.GetGlyph(66) == first, "the first of two glyphs of one code");
                Assert.IsTrue(font.GetGlyph(67) != null, "the others still found");
            });
            Assert.AreEqual(1, LogCapture.Count(log, "W:"), "one warning: " + string.Join("|", log.ToArray()));

            font.glyphList.Add(new BMGlyph { index = 68 });
            Assert.IsTrue(font.GetGlyph(68) == null, "added to the list only: found after the map is emptied");

            font.Trim(0, 0, 2, 2);
            Assert.AreEqual(2, first.width, "every glyph trimmed");
        }

        [Test]
        public void SymbolsCacheTheirLength()
        {
            UIFontSymbol s = new UIFontSymbol { sequence = ":-)", spriteName = "smile" };
            Assert.AreEqual(3, s.length, "the sequence's length");
            s.sequence = "<3";
            Assert.AreEqual(3, s.length, "cached");
            s.Invalidate();
            Assert.AreEqual(0, s.advance, "nothing derived yet");
        }
    }
}
