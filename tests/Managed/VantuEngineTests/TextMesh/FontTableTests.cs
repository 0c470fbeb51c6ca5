using System.Collections.Generic;
using Kerno;
using VantuEngine;
using Object = VantuEngine.Object;

namespace VantuTests.TextMeshToolkit
{
    public class FontTableTests
    {
        private static string Pairs(KerningTable table)
        {
            List<string> parts = new List<string>();
            foreach (KerningPair p in table.kerningPairs)
                parts.Add(p.firstGlyph + "," + p.secondGlyph + "," + p.xOffset);
            return string.Join(" ", parts.ToArray());
        }

        [Test]
        public void KerningTableEditsPairsByTheirCodes()
        {
            KerningTable table = new KerningTable();
            table.AddKerningPair();
            table.AddKerningPair();
            Assert.AreEqual("0,0,0 0,0,0", Pairs(table), "copies of the last pair");
            Assert.IsTrue(!ReferenceEquals(table.kerningPairs[0], table.kerningPairs[1]), "a new object");

            table = new KerningTable();
            Assert.AreEqual(0, table.AddKerningPair(65, 86, 1f), "added");
            Assert.AreEqual(-1, table.AddKerningPair(65, 86, -2.5f), "a pair of the same codes");
            table.RemoveKerningPair(86, 65);
            Assert.AreEqual("65,86,1", Pairs(table), "the reversed pair is another pair");
            table.AddKerningPair(86, 65, 2f);
            table.AddKerningPair(65, 89, 3f);
            table.AddKerningPair();
            table.SortKerningPairs();
            Assert.AreEqual("65,86,1 65,89,3 65,89,3 86,65,2", Pairs(table), "sorted by both codes, stable");
            table.RemoveKerningPair(65, 89);
            Assert.AreEqual("65,86,1 65,89,3 86,65,2", Pairs(table), "the first match removed");
            table.RemoveKerningPair(0);
            Assert.AreEqual("65,89,3 86,65,2", Pairs(table), "by index");
            MathCheck.Throws<System.ArgumentOutOfRangeException>(() => table.RemoveKerningPair(2), "outside the list");
            Assert.AreEqual(2, table.kerningPairs.Count, "unchanged");

            Assert.AreEqual(86 * 65536 + 65, new KerningPairKey(65, 86).key, "right code high");
            Assert.AreEqual(65 * 65536 + 86, new KerningPairKey(86, 65).key, "order matters");
        }

        private static KernoTextFont FontOf(params int[] codes)
        {
            List<GlyphInfo> glyphs = new List<GlyphInfo>();
            foreach (int code in codes)
                glyphs.Add(TextFixture.Glyph(code, code, 0, 4, 6, 0, 6, code == 32 ? 5 : 6));
            KernoTextFont font = TextFixture.Font(glyphs);
            return font;
        }

        private static string Resolved(KernoTextFont font)
        {
            string s = "";
            foreach (int code in new[] { 9, 10, 13, 32, 65 })
            {
                GlyphInfo g;
                s += font.glyphLookup.TryGetValue(code, out g) ? code + ":" + g.id + ":" + g.xAdvance + " " : code + ":- ";
            }
            return s.Trim();
        }

        [Test]
        public void LookupsHoldTheWhiteSpaceTheLayoutNeedsWhateverTheFontHas()
        {
            // code list, expected resolution, log lines, capital advance
            object[][] cases =
            {
                new object[] { new[] { 32, 65 }, "9:9:50 10:10:5 13:10:5 32:32:5 65:65:6", 0, 6f },
                new object[] { new[] { 65 }, "9:9:25 10:10:2.5 13:10:2.5 32:32:2.5 65:65:6", 1, 6f },
                new object[] { new[] { 10, 65 }, "9:9:25 10:10:6 13:- 32:32:2.5 65:65:6", 0, 6f },
                new object[] { new[] { 9, 32, 65 }, "9:9:6 10:10:5 13:10:5 32:32:5 65:65:6", 0, 6f },
                new object[] { new[] { 13, 32, 65 }, "9:9:50 10:10:5 13:13:6 32:32:5 65:65:6", 0, 6f },
                new object[] { new[] { 32, 48, 49 }, "9:9:50 10:10:5 13:10:5 32:32:5 65:-", 0, 0f },
            };
            foreach (object[] c in cases)
            {
                KernoTextFont font = FontOf((int[])c[0]);
                try
                {
                    font.kerningTable.AddKerningPair(1, 2, 0f);
                    List<string> log = TextFixture.Quiet(() => font.BuildLookups());
                    string what = "codes " + string.Join(",", System.Array.ConvertAll((int[])c[0], x => x.ToString()));
                    Assert.AreEqual(c[1], Resolved(font), what);
                    Assert.AreEqual(c[2], log.Count, what + ": log lines " + string.Join("|", log.ToArray()));
                    Assert.AreEqual(c[3], font.faceInfo.CapitalAdvance, what + ": capital advance");
                    Assert.IsTrue(font.kerningLookup != null && font.kerningLookup.Count == 2, what + ": kerning built");
                }
                finally
                {
                    Object.DestroyImmediate(font);
                }
            }
        }

        [Test]
        public void DuplicatesKeepTheFirstAndTheFaceWidensWithAddedGlyphs()
        {
            List<GlyphInfo> glyphs = TextFixture.StandardGlyphs();
            glyphs.Add(TextFixture.Glyph(65, 0, 0, 6, 8, 0, 8, 99));
            KernoTextFont font = TextFixture.Font(glyphs);
            try
            {
                font.kerningTable.AddKerningPair(66, 86, 5f);
                font.kerningTable.kerningPairs.Add(new KerningPair(65, 86, 4f));
                List<string> log = TextFixture.Quiet(() => font.BuildLookups());
                Assert.AreEqual(7f, font.glyphLookup[65].xAdvance, "the first glyph of a code");
                Assert.AreEqual(1, log.Count, "one line for the duplicate pair");
                Assert.IsTrue(log[0].Contains(" 65 and 86 "), "naming its two codes: " + log[0]);
                Assert.AreEqual(-2f, font.kerningLookup[new KerningPairKey(65, 86).key].xOffset, "the first pair");
                // Each later duplicate has its line, at every build.
                font.kerningTable.kerningPairs.Add(new KerningPair(66, 86, 1f));
                font.kerningTable.kerningPairs.Add(new KerningPair(65, 86, 1f));
                for (int build = 0; build < 2; build++)
                {
                    log = TextFixture.Quiet(() => font.BuildLookups());
                    Assert.AreEqual(3, log.Count, "build " + build + ": " + string.Join(" | ", log.ToArray()));
                    Assert.IsTrue(log[1].Contains(" 66 and 86 ") && log[2].Contains(" 65 and 86 "), "in table order");
                }
                font.kerningTable.kerningPairs.RemoveRange(font.kerningTable.kerningPairs.Count - 2, 2);
                TextFixture.Quiet(() => font.BuildLookups());
                Dictionary<int, GlyphInfo> built = font.glyphLookup;
                font.EnsureLookups();
                Assert.IsTrue(ReferenceEquals(built, font.glyphLookup), "built lookups are kept");

                font.faceInfo = new FontFaceInfo();
                font.faceInfo.CharacterCount = 2;
                font.faceInfo.Padding = 1;
                font.AddGlyphs(new[] { TextFixture.Glyph(66, 0, 0, 4, 14, 0, 12, 5), TextFixture.Glyph(65, 0, 0, 4, 10, 0, 30, 5) });
                Assert.AreEqual(30f, font.faceInfo.Ascender, "ascender");
                Assert.AreEqual(-2f, font.faceInfo.Descender, "descender");
                Assert.AreEqual("65 66", font.glyphList[0].id + " " + font.glyphList[1].id, "sorted by code");
                Assert.AreEqual(31f, font.glyphList[0].yOffset, "padding added to the copy");
                Assert.AreEqual("66 65", font.glyphCodes[0] + " " + font.glyphCodes[1], "codes as added");
            }
            finally
            {
                Object.DestroyImmediate(font);
            }
        }
    }
}
