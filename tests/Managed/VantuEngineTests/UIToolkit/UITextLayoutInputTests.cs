using System;
using System.Text;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Texts made of random pieces (tags whole and cut, blanks, line breaks, control characters,
    // characters the font lacks, symbols) under random settings: every operation ends without an
    // error, keeps its results in range and finite, and leaves the colour stack empty.
    public class UITextLayoutInputTests
    {
        private static readonly string[] Pieces = {
            "A", "B", "W", " ", "\n", "\u2009", "\u200B", "\u4E00", "\u0001", "~", "#", "_", "-", ":)", ":", ")",
            "[b]", "[/b]", "[i]", "[u]", "[s]", "[/s]", "[c]", "[sub]", "[sup]", "[/sub]", "[-]", "[80]", "[FF0000]",
            "[ff000080]", "[url=x]", "[/url]", "[url=", "[", "]", "[FF00", "[8G]",
        };

        private static bool Finite(float v)
        {
            return !float.IsNaN(v) && !float.IsInfinity(v);
        }

        private static void AllFinite(BetterList<Vector3> list, string what)
        {
            for (int i = 0; i < list.count; ++i)
                Assert.IsTrue(Finite(list.items[i].x) && Finite(list.items[i].y), what + ": vertex " + i);
        }

        [Test]
        public void RandomTextsAndSettingsAreLaidOutWithoutErrors()
        {
            using (Scratch scratch = new Scratch())
            using (new LayoutSettings())
            {
                UIAtlases.InContext(() =>
                {
                    LayoutFont font = LayoutFont.WithSymbol(scratch);
                    System.Random random = new System.Random(7);
                    for (int round = 0; round < 400; ++round)
                    {
                        StringBuilder b = new StringBuilder();
                        int pieces = random.Next(0, 14);
                        for (int k = 0; k < pieces; ++k)
                            b.Append(Pieces[random.Next(Pieces.Length)]);
                        string text = b.ToString();
                        string what = "round " + round + " \"" + text.Replace("\n", "|") + "\"";

                        UITextLayout.ActiveBitmapFont = random.Next(5) == 0 ? null : font;
                        UITextLayout.PointSize = random.Next(0, 3) * 8;
                        UITextLayout.GlyphScale = random.Next(1, 3);
                        UITextLayout.WrapWidth = random.Next(-1, 80);
                        UITextLayout.WrapHeight = random.Next(-1, 80);
                        UITextLayout.BoxWidth = random.Next(0, 100);
                        UITextLayout.LineLimit = random.Next(-1, 4);
                        UITextLayout.LineAlignment = (UITextLayout.HorizontalAlign)random.Next(0, 5);
                        UITextLayout.MarkupEnabled = random.Next(2) == 0;
                        UITextLayout.GradientEnabled = random.Next(2) == 0;
                        UITextLayout.PremultiplyAlpha = random.Next(2) == 0;
                        UITextLayout.SymbolDrawing = (UITextLayout.SymbolMode)random.Next(0, 3);
                        UITextLayout.ExtraSpacingX = random.Next(-4, 4);
                        UITextLayout.ExtraSpacingY = random.Next(-4, 4);
                        UITextLayout.Refresh();

                        Vector2 size = UITextLayout.MeasureText(text);
                        Assert.IsTrue(Finite(size.x) && Finite(size.y), what + ": measured");
                        string wrapped;
                        UITextLayout.BreakIntoLines(text, out wrapped);
                        Assert.IsTrue(wrapped != null, what + ": wrapped");
                        UITextLayout.BreakIntoLines(text, out wrapped, true);
                        Assert.IsTrue(wrapped.Length <= Math.Max(text.Length, 1), what + ": kept no more characters");
                        int offset = UITextLayout.FitTailOffset(text);
                        Assert.IsTrue(offset >= 0 && offset <= text.Length, what + ": tail offset " + offset);
                        UITextLayout.FitTail(text);
                        Assert.IsTrue(UITextLayout.RemoveMarkup(text).Length <= text.Length, what + ": markup removed");

                        BetterList<Vector3> verts = new BetterList<Vector3>();
                        BetterList<Vector2> uvs = new BetterList<Vector2>();
                        BetterList<Color32> cols = new BetterList<Color32>();
                        UITextLayout.EmitGlyphs(text, verts, uvs, cols);
                        Assert.IsTrue(verts.count % 4 == 0 && uvs.count == verts.count && cols.count == verts.count,
                                      what + ": printed " + verts.count + "/" + uvs.count + "/" + cols.count);
                        Assert.AreEqual(0, UITextLayout.ColorStack.count, what + ": the colour stack emptied");
                        AllFinite(verts, what + ": printed");

                        BetterList<Vector3> stops = new BetterList<Vector3>(), boxes = new BetterList<Vector3>();
                        BetterList<int> stopIndexes = new BetterList<int>(), boxIndexes = new BetterList<int>();
                        UITextLayout.EmitCharacterAnchors(text, stops, stopIndexes);
                        UITextLayout.EmitCharacterBoxes(text, boxes, boxIndexes);
                        Assert.IsTrue(stops.count == stopIndexes.count && boxes.count == 2 * boxIndexes.count,
                                      what + ": positions");
                        AllFinite(stops, what + ": stops");
                        AllFinite(boxes, what + ": boxes");
                        Vector2 point = new Vector2(random.Next(-10, 90), -random.Next(-10, 90));
                        int near = UITextLayout.GetNearestCharacterIndex(stops, stopIndexes, point);
                        int at = UITextLayout.GetCharacterIndexAt(boxes, boxIndexes, point);
                        Assert.IsTrue(near >= 0 && near <= Math.Max(text.Length, 1) && at >= 0 && at <= text.Length,
                                      what + ": indexes " + near + " " + at);

                        BetterList<Vector3> caret = new BetterList<Vector3>(), highlight = new BetterList<Vector3>();
                        UITextLayout.EmitCaretAndSelection(text, random.Next(-2, text.Length + 3),
                                                           random.Next(-2, text.Length + 3), caret, highlight);
                        Assert.IsTrue(caret.count <= 4 && highlight.count % 2 == 0, what + ": caret and selection");
                        AllFinite(caret, what + ": caret");
                        AllFinite(highlight, what + ": selection");

                        int from = random.Next(-3, text.Length + 3);
                        UITools.HexToColor(text, from);
                        UITextLayout.ReadHexAlpha(text, from);
                        UITextLayout.ReadHexColor32(text, from);
                        int index = from;
                        UITextLayout.ReadMarkupTag(text, ref index);
                    }
                });
            }
        }
    }
}
