using System.Collections.Generic;
using Kerno;
using VantuEngine;

namespace VantuTests.TextMeshToolkit
{
    public class TextLayoutTests
    {
        private static string Quads(KernoText text)
        {
            List<string> parts = new List<string>();
            TextInfo info = text.TextInfo;
            for (int k = 0; k < info.characterCount; ++k)
                if (info.characterInfo[k].isVisible)
                    parts.Add(TextFixture.QuadX(text, k));
            return string.Join(" ", parts.ToArray());
        }

        private static string Lines(KernoText text)
        {
            TextInfo info = text.TextInfo;
            List<string> parts = new List<string>();
            for (int k = 0; k < info.characterCount; ++k)
                parts.Add(info.characterInfo[k].character + "" + info.characterInfo[k].lineNumber);
            return string.Join(" ", parts.ToArray());
        }

        [Test]
        public void GlyphsArePlacedWithKerningStylesTabsAndLineFeeds()
        {
            TextFixture.WithText(text =>
            {
                // text, kerning, expected left..right of each visible quad
                object[][] cases =
                {
                    new object[] { "AB", false, "0..6 8..14" },
                    new object[] { "AV", false, "0..6 7..13" },
                    new object[] { "AV", true, "0..6 5..11" },
                    new object[] { "VA", true, "0..6 7..13" },
                    new object[] { "<b>A</b>B", false, "-1.5..7.5 8.49..14.49" },
                    new object[] { "\tA", false, "2.5..8.5" },
                    new object[] { "\t\tA", false, "5..11" },
                    new object[] { "A\tB", false, "0..6 8.5..14.5" },
                    new object[] { "A\nB", false, "0..6 1..7" },
                };
                foreach (object[] c in cases)
                {
                    text.EnableKerning = (bool)c[1];
                    TextFixture.Layout(text, (string)c[0]);
                    Assert.AreEqual(c[2], Quads(text), "quads of " + c[0] + (text.EnableKerning ? " kerned" : ""));
                }
                text.EnableKerning = false;

                TextFixture.Layout(text, "A\nB");
                Vector3[] v = TextFixture.Vertices(text);
                Assert.AreEqual("8 -4", v[1].y + " " + v[5].y, "the second line one line height lower");
                Assert.AreEqual(2, text.TextInfo.lineCount, "two lines");

                TextFixture.Layout(text, "<i>A</i>B");
                v = TextFixture.Vertices(text);
                Assert.AreEqual("0 2.8 6 8.8", v[0].x + " " + v[1].x.ToString("0.###") + " " + v[2].x + " " +
                                                   v[3].x.ToString("0.###"), "italic shears the top right");

                TextFixture.Layout(text, "<b>A</b>B");
                Color32[] colors = text.Mesh.colors32;
                Assert.AreEqual("255 127", colors[0].a + " " + colors[4].a, "bold is carried in the alpha's top bit");
            });
        }

        [Test]
        public void LinesWrapAtTheLastSpaceAndLongWordsWidenTheLineOnce()
        {
            TextFixture.WithText(text =>
            {
                text.EnableWordWrapping = true;
                text.LineLength = 16;
                TextFixture.Layout(text, "AB AB");
                Assert.AreEqual("A0 B0  0 A1 B1", Lines(text), "the second word on the next line");
                Assert.AreEqual("0..6 8..14 0..6 8..14", Quads(text), "starting at 0");
                Assert.AreEqual(2, text.TextInfo.lineInfo[0].lastCharacterIndex, "the space ends line 0");

                text.LineLength = 10;
                TextFixture.Layout(text, "ABABAB");
                Assert.AreEqual(44f, text.LineLength, "widened to the word's right edge");
                Assert.AreEqual(1, text.TextInfo.lineCount, "on one line");

                // Without a layout change the pass keeps the mesh it had.
                Vector3[] before = TextFixture.Vertices(text);
                TextFixture.Set(text, "lineLength", 10f);
                TextFixture.Set(text, "layoutChanged", false);
                text.GenerateTextMesh();
                Vector3[] after = TextFixture.Vertices(text);
                Assert.AreEqual(before[20].x, after[20].x, "the mesh stays");
                Assert.AreEqual(10f, text.LineLength, "and the line too");

                // Wider than the largest line: laid out past it, and the pass ends.
                string word = new string('A', 150);
                TextFixture.Layout(text, word);
                Assert.AreEqual(999f, text.LineLength, "held at the largest length");
                Assert.AreEqual(1, text.TextInfo.lineCount, "one line");
                Assert.AreEqual(150, text.TextInfo.characterCount, "every character");
                Assert.AreEqual("1043..1049", TextFixture.QuadX(text, 149), "the last past the line");

                // At the largest length too, a pass without a layout change keeps the mesh.
                TextFixture.Set(text, "charBuffer", TextFixture.Codes(new string('B', 150)));
                TextFixture.Set(text, "layoutChanged", false);
                text.GenerateTextMesh();
                Assert.AreEqual("1043..1049", TextFixture.QuadX(text, 149), "the mesh of the last layout stays");
            });
        }

        [Test]
        public void TheLineLimitCutsWithAnEllipsisAndKeepsTheSource()
        {
            TextFixture.WithText(text =>
            {
                text.EnableWordWrapping = true;
                text.LineLength = 34;
                text.MaxVisibleLines = 1;
                TextFixture.Layout(text, "AB AB AB AB");
                Assert.AreEqual("A0 B0 .0 .0 .0", Lines(text), "cut at the break with three full stops");

                text.LineLength = 8;
                TextFixture.Layout(text, "A AB");
                Assert.AreEqual(".0 .0 .0", Lines(text), "a break among the first three characters");

                text.LineLength = 34;
                text.SetCharacters("AB AB AB AB".ToCharArray());
                text.ForceMeshUpdate();
                Assert.AreEqual(5, text.TextInfo.characterCount, "a character array cut");
                text.MaxVisibleLines = -1;
                text.ForceMeshUpdate();
                Assert.AreEqual("A0 B0  0 A0 B0  0 A1 B1  1 A1 B1", Lines(text), "whole again when the limit goes");
            });
        }

        [Test]
        public void MissingGlyphsBecomeARedXOrAreLeftOut()
        {
            TextFixture.WithText(text =>
            {
                List<string> log = TextFixture.Quiet(() => TextFixture.Layout(text, "AQ"));
                Assert.AreEqual("A0 X0", Lines(text), "drawn as X");
                Assert.AreEqual(1, log.Count, "one warning");
                Color32 red = text.Mesh.colors32[4];
                Assert.AreEqual("255 0 0", red.r + " " + red.g + " " + red.b, "in red");
            });

            List<GlyphInfo> withoutX = TextFixture.StandardGlyphs();
            withoutX.RemoveAll(g => g.id == 88);
            TextFixture.WithText(text =>
            {
                List<string> log = TextFixture.Quiet(() => TextFixture.Layout(text, "AQB"));
                Assert.AreEqual("A0 B0", Lines(text), "left out");
                Assert.AreEqual(1, log.Count, "with one warning");
                Assert.AreEqual("0..6 8..14", Quads(text), "the pen does not move for it");
            }, withoutX);
        }

        [Test]
        public void WithoutAnUnderscoreUnderlinesAndPositionTagsAreOff()
        {
            List<GlyphInfo> withoutUnderscore = TextFixture.StandardGlyphs();
            withoutUnderscore.RemoveAll(g => g.id == 95);
            TextFixture.WithText(text =>
            {
                text.AnchorDampening = true;
                TextFixture.Layout(text, "<u>AB</u><pos=3>A");
                Assert.AreEqual("0..6 8..14 15..21", Quads(text), "the position tag is ignored");
                Vector3[] v = TextFixture.Vertices(text);
                for (int k = 12; k < v.Length; ++k)
                    Assert.AreEqual(Vector3.zero, v[k], "no strip at vertex " + k);
                TextFixture.Layout(text, "<u>ABA");
                Assert.AreEqual(3, text.TextInfo.characterCount, "laid out");
            }, withoutUnderscore);
        }

        [Test]
        public void LongTextsKeepTheirVertexIndices()
        {
            TextFixture.WithText(text =>
            {
                TextFixture.Layout(text, new string('A', 8200));
                Kerno_CharacterInfo last = text.TextInfo.characterInfo[8199];
                Assert.AreEqual(4 * 8199, last.vertexIndex, "beyond 16 bits");
                Assert.AreEqual(8200, text.TextInfo.characterCount, "every character counted");
                Assert.AreEqual(8199f * 7f, TextFixture.Vertices(text)[last.vertexIndex].x, "its quad where it belongs");
            });
        }
    }
}
