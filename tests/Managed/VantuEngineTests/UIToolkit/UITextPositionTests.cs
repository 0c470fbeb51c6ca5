using System;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Caret stops, character boxes, the caret and selection quads, and the character under a
    // point, in the bitmap font fixture (letters 10 wide, 'W' 12, bands 16 high).
    public class UITextPositionTests
    {
        private static string Anchors(string text)
        {
            BetterList<Vector3> verts = new BetterList<Vector3>();
            BetterList<int> indexes = new BetterList<int>();
            UITextLayout.EmitCharacterAnchors(text, verts, indexes);
            return LayoutText.Points(verts) + " | " + LayoutText.Ints(indexes);
        }

        private static string Boxes(string text)
        {
            BetterList<Vector3> verts = new BetterList<Vector3>();
            BetterList<int> indexes = new BetterList<int>();
            UITextLayout.EmitCharacterBoxes(text, verts, indexes);
            return LayoutText.Points(verts) + " | " + LayoutText.Ints(indexes);
        }

        private static string Caret(string text, int start, int end)
        {
            BetterList<Vector3> caret = new BetterList<Vector3>(), highlight = new BetterList<Vector3>();
            UITextLayout.EmitCaretAndSelection(text, start, end, caret, highlight);
            return LayoutText.Points(caret) + " | " + LayoutText.Points(highlight);
        }

        [Test]
        public void CaretStopsLieBeforeAndAfterEachCharacter()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                string[][] cases = {
                    new[] { "AW", "0,-8 10,-8 10,-8 22,-8 | 0 1 1 2" },
                    new[] { "ABC\nD", "0,-8 10,-8 10,-8 20,-8 20,-8 30,-8 30,-8 0,-24 10,-24 | 0 1 1 2 2 3 3 4 5" },
                    new[] { "A\u0001~B", "0,-8 10,-8 10,-8 10,-8 10,-8 20,-8 | 0 1 1 2 3 4" },
                    new[] { "", "0,-8 7,-8 | 0 1" },
                };
                foreach (string[] c in cases)
                    Assert.AreEqual(c[1], Anchors(c[0]), "\"" + c[0] + "\"");
                UITextLayout.MarkupEnabled = true;
                UITextLayout.Refresh();
                Assert.AreEqual("0,-8 0,-8 10,-8 | 0 3 4", Anchors("[b]A"), "a tag has its stop before it only");
                UITextLayout.MarkupEnabled = false;
                UITextLayout.WrapWidth = 25;
                UITextLayout.Refresh();
                Assert.AreEqual("0,-8 10,-8 10,-8 20,-8 20,-8 10,-24 | 0 1 1 2 2 3", Anchors("ABC"),
                                "an overflowing character starts the next line");
                UITextLayout.ActiveBitmapFont = null;
                UITextLayout.Refresh();
                Assert.AreEqual("0,-8 0,-8 0,-24 | 0 1 2", Anchors("A\nB"), "no font: the stops before each index");
                Assert.AreEqual(" | ", Boxes("A\nB"), "no font: no boxes");
                Assert.AreEqual("-1,-32 -1,-16 1,-16 1,-32 | ", Caret("A\nB", 5, 5),
                                "no font: the caret at 0 on the last line");
            }
        }

        [Test]
        public void CharacterBoxesAreHitTestedInOrder()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                UITextLayout.WrapWidth = 25;
                UITextLayout.Refresh();
                Assert.AreEqual("0,-16 10,0 10,-16 20,0 0,-32 10,-16 | 0 1 2", Boxes("ABC"),
                                "the overflowing character once, on the next line");
                UITextLayout.WrapWidth = 11;
                UITextLayout.Refresh();
                Assert.AreEqual("0,-16 10,0 | 0", Boxes("A\nWB"), "stopped at a character wider than a line");

                UITextLayout.WrapWidth = 1000000;
                UITextLayout.Refresh();
                BetterList<Vector3> verts = new BetterList<Vector3>();
                BetterList<int> indexes = new BetterList<int>();
                UITextLayout.EmitCharacterBoxes("AB\nC", verts, indexes);
                // (point, index)
                object[][] cases = {
                    new object[] { new Vector2(5, -8), 0 },
                    new object[] { new Vector2(10, -8), 0 },
                    new object[] { new Vector2(15, -8), 1 },
                    new object[] { new Vector2(5, -20), 3 },
                    new object[] { new Vector2(5, -16), 0 },
                    new object[] { new Vector2(25, -8), 0 },
                };
                foreach (object[] c in cases)
                    Assert.AreEqual(c[1], UITextLayout.GetCharacterIndexAt(verts, indexes, (Vector2)c[0]), "at " + c[0]);
                // Lists that do not match are read as far as both reach.
                indexes.Add(7);
                indexes.Add(8);
                Assert.AreEqual(0, UITextLayout.GetCharacterIndexAt(verts, indexes, new Vector2(99, 99)), "more indexes");
                verts.RemoveAt(verts.count - 1);
                Assert.AreEqual(0, UITextLayout.GetCharacterIndexAt(verts, indexes, new Vector2(5, -20)), "an odd vertex");
                Assert.AreEqual(1, UITextLayout.GetCharacterIndexAt(verts, indexes, new Vector2(15, -8)), "still found");
                Assert.AreEqual(0, UITextLayout.GetCharacterIndexAt(new BetterList<Vector3>(), new BetterList<int>(),
                                                                     Vector2.zero), "empty lists");
            }
        }

        [Test]
        public void TheNearestStopIsOnTheNearestLine()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                BetterList<Vector3> verts = new BetterList<Vector3>();
                BetterList<int> indexes = new BetterList<int>();
                UITextLayout.EmitCharacterAnchors("ABC\nD", verts, indexes);
                // (point, index)
                object[][] cases = {
                    new object[] { new Vector2(12, -24), 5 },
                    new object[] { new Vector2(14, -8), 1 },
                    new object[] { new Vector2(16, -8), 2 },
                    new object[] { new Vector2(100, -5), 3 },
                    new object[] { new Vector2(-50, -100), 4 },
                };
                foreach (object[] c in cases)
                    Assert.AreEqual(c[1], UITextLayout.GetNearestCharacterIndex(verts, indexes, (Vector2)c[0]), "at " + c[0]);
                Assert.AreEqual(0, UITextLayout.GetNearestCharacterIndex(new BetterList<Vector3>(), new BetterList<int>(),
                                                                          Vector2.zero), "empty lists");
                BetterList<int> one = new BetterList<int>();
                one.Add(9);
                Assert.AreEqual(9, UITextLayout.GetNearestCharacterIndex(verts, one, new Vector2(12, -24)),
                                "more stops than indexes");
                Assert.AreEqual(0, UITextLayout.GetNearestCharacterIndex(new BetterList<Vector3>(), indexes, Vector2.zero),
                                "no stops");
            }
        }

        [Test]
        public void TheCaretAndTheSelectionAreQuadsOverTheBands()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                // (text, start, end, caret | highlight)
                object[][] cases = {
                    new object[] { "ABC", 1, 1, "9,-16 9,0 11,0 11,-16 | " },
                    new object[] { "ABC", 10, 10, "29,-16 29,0 31,0 31,-16 | " },
                    new object[] { "ABC", 0, 2, "19,-16 19,0 21,0 21,-16 | 0,-16 0,0 20,0 20,-16" },
                    new object[] { "ABC", 2, 0, "-1,-16 -1,0 1,0 1,-16 | 0,-16 0,0 20,0 20,-16" },
                    // A selected line that ends in a break: one quad up to its last character.
                    new object[] { "ABC\nDE", 0, 4, "-1,-32 -1,-16 1,-16 1,-32 | 0,-16 0,0 30,0 30,-16" },
                    new object[] { "ABC", 3, 3, "29,-16 29,0 31,0 31,-16 | " },
                    // A run closed by the line end, up to the text's end: the end marker.
                    new object[] { "AB\n", 0, 3, "-1,-32 -1,-16 1,-16 1,-32 | 0,-16 0,0 20,0 20,-16 0,-32 0,-16 2,-16 2,-32" },
                    new object[] { "A\n\nB", 2, 3, "-1,-48 -1,-32 1,-32 1,-48 | 0,-32 0,-16 2,-16 2,-32" },
                    new object[] { "AB CD", 1, 4, "36,-16 36,0 38,0 38,-16 | 10,-16 10,0 37,0 37,-16" },
                    new object[] { "", 0, 0, "-1,-16 -1,0 1,0 1,-16 | " },
                };
                foreach (object[] c in cases)
                    Assert.AreEqual(c[3], Caret((string)c[0], (int)c[1], (int)c[2]), "\"" + c[0] + "\" " + c[1] + ".." + c[2]);
                BetterList<Vector3> caret = new BetterList<Vector3>();
                UITextLayout.EmitCaretAndSelection("ABC", 0, 3, caret, null);
                Assert.AreEqual("29,-16 29,0 31,0 31,-16", LayoutText.Points(caret), "a caret without a highlight");

                // Each line's quads are aligned with that line.
                UITextLayout.LineAlignment = UITextLayout.HorizontalAlign.Right;
                UITextLayout.BoxWidth = 100;
                UITextLayout.Refresh();
                Assert.AreEqual("99,-32 99,-16 101,-16 101,-32 | 100,-16 100,0 102,0 102,-16 90,-32 90,-16 100,-16 100,-32",
                                Caret("AB\nC", 2, 4), "flush right: the caret, the selected line end, the run");
            }
        }
    }
}
