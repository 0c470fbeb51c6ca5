using System;
using System.Collections.Generic;
using Kerno;
using VantuEngine;

namespace VantuTests.TextMeshToolkit
{
    public class TextFinishingTests
    {
        private static string XY(Vector3 v)
        {
            return v.x.ToString("0.###") + "," + v.y.ToString("0.###");
        }

        [Test]
        public void AnchorsPlaceTheBlockAndTheBoundsFollow()
        {
            TextFixture.WithText(text =>
            {
                // "AB": x 0..14, ascender 8, descender -2
                object[][] cases =
                {
                    new object[] { KernoAnchor.TopLeft, "0,-8" }, new object[] { KernoAnchor.Top, "-7,-8" },
                    new object[] { KernoAnchor.TopRight, "-14,-8" }, new object[] { KernoAnchor.Left, "0,-3" },
                    new object[] { KernoAnchor.Center, "-7,-3" }, new object[] { KernoAnchor.Right, "-14,-3" },
                    new object[] { KernoAnchor.BottomLeft, "0,2" }, new object[] { KernoAnchor.Bottom, "-7,2" },
                    new object[] { KernoAnchor.BottomRight, "-14,2" }, new object[] { KernoAnchor.BaseLine, "0,0" },
                };
                foreach (object[] c in cases)
                {
                    text.Anchor = (KernoAnchor)c[0];
                    TextFixture.Layout(text, "AB");
                    Bounds b = text.Bounds;
                    Assert.AreEqual(c[1], XY(b.min), "bounds of " + c[0]);
                    Assert.AreEqual("14,8", XY(b.size), "size of " + c[0]);
                    Assert.AreEqual(c[1], XY(TextFixture.Vertices(text)[0]), "first vertex of " + c[0]);
                    Assert.AreEqual(c[1], XY(text.TextInfo.characterInfo[0].bottomLeft), "record of " + c[0]);
                }
            });
        }

        [Test]
        public void LinesAlignAndJustifiedLinesSpreadOnlyWhatTheyCan()
        {
            TextFixture.WithText(text =>
            {
                object[][] cases =
                {
                    new object[] { KernoLineAlignment.Left, "0..6" }, new object[] { KernoLineAlignment.Center, "4..10" },
                    new object[] { KernoLineAlignment.Right, "8..14" }, new object[] { KernoLineAlignment.Justified, "0..6" },
                };
                foreach (object[] c in cases)
                {
                    text.Alignment = (KernoLineAlignment)c[0];
                    TextFixture.Layout(text, "AB\nA");
                    Assert.AreEqual("8..14", TextFixture.QuadX(text, 1), "the wide line under " + c[0]);
                    Assert.AreEqual(c[1], TextFixture.QuadX(text, 3), "the narrow line under " + c[0]);
                }

                text.Alignment = KernoLineAlignment.Justified;
                text.EnableWordWrapping = true;
                text.LineLength = 40;
                TextFixture.Layout(text, "AB AB ABABA A");
                // Line 0 "AB AB " is 4 short of the widest line: 40 % of that over the 3 steps
                // between its 4 letters, the rest over its 2 - 1 inner spaces.
                Assert.AreEqual("0..6", TextFixture.QuadX(text, 0), "the first letter stays");
                Assert.AreEqual("8.533..14.533", TextFixture.QuadX(text, 1), "one letter step");
                Assert.AreEqual("21.467..27.467", TextFixture.QuadX(text, 3), "after a space");
                Assert.AreEqual("30..36", TextFixture.QuadX(text, 4), "the last letter ends at the right edge");
                Assert.AreEqual("0..6", TextFixture.QuadX(text, 6), "a full line");
                Assert.AreEqual("0..6", TextFixture.QuadX(text, 12), "the last line");

                // A paragraph: every wrapped line spans the text's width, the last one does not.
                TextFixture.Layout(text, "AB A ABAB A AB ABABA A B");
                TextInfo info = text.TextInfo;
                float right = text.Mesh.bounds.max.x;
                string ends = "";
                for (int line = 0; line < info.lineCount; line++)
                {
                    LineInfo l = info.lineInfo[line];
                    int lastLetter = l.lastCharacterIndex;
                    while (!info.characterInfo[lastLetter].isVisible)
                        lastLetter--;
                    ends += TextFixture.QuadX(text, l.firstCharacterIndex).Split('.')[0] + "/" +
                            TextFixture.QuadX(text, lastLetter).Split(new[] { ".." }, StringSplitOptions.None)[1] + " ";
                }
                Assert.AreEqual("39", right.ToString("0.###"), "the widest line");
                // "AB A ", "ABAB A ", "AB " (no inner space: its letters take the gap),
                // "ABABA " (the same), and the last line "A B".
                Assert.AreEqual("0/39 0/39 0/39 0/39 0/17 ", ends, "first letter and end of each line");

                // A line of one letter and its break, and one of one word: nothing moves away.
                foreach (string s in new[] { "A ABABA", "AB ABABA" })
                {
                    text.LineLength = 10;
                    TextFixture.Layout(text, s);
                    Assert.AreEqual(2, text.TextInfo.lineCount, s + " on two lines");
                    foreach (Kerno_CharacterInfo r in text.TextInfo.characterInfo)
                        Assert.IsTrue(!float.IsInfinity(r.topRight.x) && !float.IsNaN(r.topRight.x), s + ": finite records");
                    foreach (Vector3 v in TextFixture.Vertices(text))
                        Assert.IsTrue(!float.IsInfinity(v.x) && !float.IsNaN(v.x), s + ": finite vertices");
                }
            });
        }

        [Test]
        public void SecondCoordinatesPackTheMappingsAndTheScale()
        {
            TextFixture.WithText(text =>
            {
                Assert.AreEqual("1024.25,3", XY(text.PackUV(1, 1, 3)), "PackUV(1, 1)");
                Assert.AreEqual("0,3", XY(text.PackUV(0, 0, 3)), "PackUV(0, 0)");
                Assert.AreEqual("512.25,3", XY(text.PackUV(0.5f, 1, 3)), "PackUV(0.5, 1)");
                // mapping, expected packed x of the first and last vertex of A and of B
                object[][] cases =
                {
                    new object[] { KernoUvMapping.Character, KernoUvMapping.Character, "0 1024.25 0 1024.25" },
                    new object[] { KernoUvMapping.Line, KernoUvMapping.Character, "0 439.25 585 1024.25" },
                    new object[] { KernoUvMapping.Paragraph, KernoUvMapping.Paragraph, "0 439.25 585 1024.25" },
                    new object[] { KernoUvMapping.MatchAspect, KernoUvMapping.Character, "128 896.25 128 896.25" },
                    new object[] { KernoUvMapping.Character, KernoUvMapping.MatchAspect, "0.208 1024.542 0.208 1024.542" },
                };
                foreach (object[] c in cases)
                {
                    text.HorizontalMapping = (KernoUvMapping)c[0];
                    text.VerticalMapping = (KernoUvMapping)c[1];
                    TextFixture.Layout(text, "AB");
                    Vector2[] uv2 = text.Mesh.uv2;
                    Assert.AreEqual(c[2], uv2[0].x.ToString("0.###") + " " + uv2[3].x.ToString("0.###") + " " +
                                              uv2[4].x.ToString("0.###") + " " + uv2[7].x.ToString("0.###"),
                                    c[0] + " by " + c[1]);
                    Assert.AreEqual(1f, uv2[0].y, "the scale");
                }
                text.HorizontalMapping = KernoUvMapping.MatchAspect;
                text.VerticalMapping = KernoUvMapping.MatchAspect;
                List<string> log = TextFixture.Quiet(() => TextFixture.Layout(text, "AB"));
                Assert.AreEqual(2, log.Count, "both matching the aspect: a line per character");
                // The horizontal mapping takes the y values already there; the vertical one then
                // follows from the new x values, as it does after any other horizontal mapping.
                Vector2[] both = text.Mesh.uv2;
                Assert.AreEqual("512.125 512.125 512.125 512.125",
                                both[0].x.ToString("0.###") + " " + both[3].x.ToString("0.###") + " " +
                                    both[4].x.ToString("0.###") + " " + both[7].x.ToString("0.###"),
                                "both by both");
            });
        }

        [Test]
        public void CharactersBeyondTheLimitCollapse()
        {
            TextFixture.WithText(text =>
            {
                text.MaxVisibleCharacters = 3;
                TextFixture.Layout(text, "ABABA");
                Vector3[] v = TextFixture.Vertices(text);
                Assert.AreEqual(20, v.Length, "all five quads, allocated exactly");
                Assert.AreEqual(18 + 12, text.Mesh.triangles.Length, "six indices a quad");
                Assert.AreEqual("15,0 21,8", XY(v[8]) + " " + XY(v[11]), "the third shown");
                Assert.AreEqual("0,0 0,0", XY(v[12]) + " " + XY(v[19]), "the fourth and fifth at the origin");
            });
        }

        private static string Strip(Vector3[] v, int first)
        {
            return XY(v[first]) + " " + XY(v[first + 1]) + " " + XY(v[first + 10]) + " " + XY(v[first + 11]);
        }

        [Test]
        public void UnderlinesAreStripsUnderEachRun()
        {
            TextFixture.WithText(text =>
            {
                TextFixture.Layout(text, "<u>AB</u>A");
                Vector3[] v = TextFixture.Vertices(text);
                Assert.AreEqual("0,-2 0,-1 14,-2 14,-1", Strip(v, 12), "one strip after the three glyphs");
                Assert.AreEqual(3 * 4 + 12, v.Length, "exact: three glyphs and one strip");

                TextFixture.Layout(text, "A<u>B");
                v = TextFixture.Vertices(text);
                Assert.AreEqual("8,-2 8,-1 14,-2 14,-1", Strip(v, 8), "a run ending with the text");

                text.Anchor = KernoAnchor.TopLeft;
                TextFixture.Layout(text, "<u>AB\nAB</u>");
                v = TextFixture.Vertices(text);
                Assert.AreEqual("0,-10 0,-9 14,-10 14,-9", Strip(v, 16), "the first line's strip, anchored once");
                Assert.AreEqual("0,-22 0,-21 14,-22 14,-21", Strip(v, 28), "the second line's");
                Assert.AreEqual("0,0", XY(v[1]), "glyphs anchored once");
            });
        }
    }
}
