using System;
using System.Text;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Measuring, wrapping into a region and a line limit, and the tail that fits one line, in the
    // bitmap font fixture (letters advance 10, the space 7).
    public class UITextWrappingTests
    {
        private static string Size(Vector2 v)
        {
            return v.x + "x" + v.y;
        }

        [Test]
        public void TextIsMeasuredLineByLine()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                // (text, wrap width, spacing x, markup, size)
                object[][] cases = {
                    new object[] { "", 1000000, 0f, false, "0x0" },
                    new object[] { null, 1000000, 0f, false, "0x0" },
                    new object[] { "A", 1000000, 0f, false, "10x16" },
                    new object[] { "ABC", 1000000, 2f, false, "34x16" },
                    new object[] { "AB\nC", 1000000, 0f, false, "20x32" },
                    new object[] { "A\nBC", 1000000, 0f, false, "20x32" },
                    new object[] { "A\n", 1000000, 0f, false, "10x32" },
                    // An overflowing character starts the next line by itself.
                    new object[] { "ABC", 25, 0f, false, "20x32" },
                    new object[] { "ABC", 25, 2f, false, "22x32" },
                    new object[] { "A\u0001~B", 1000000, 0f, false, "20x16" },
                    new object[] { "[b]AB[/b]", 1000000, 0f, true, "20x16" },
                    new object[] { "[b]AB[/b]", 1000000, 0f, false, "90x16" },
                };
                foreach (object[] c in cases)
                {
                    UITextLayout.WrapWidth = (int)c[1];
                    UITextLayout.ExtraSpacingX = (float)c[2];
                    UITextLayout.MarkupEnabled = (bool)c[3];
                    UITextLayout.Refresh();
                    Assert.AreEqual(c[4], Size(UITextLayout.MeasureText((string)c[0])),
                                    "\"" + c[0] + "\" in " + c[1] + " spacing " + c[2]);
                }
                UITextLayout.ActiveBitmapFont = null;
                UITextLayout.WrapWidth = 10;
                UITextLayout.Refresh();
                Assert.AreEqual("0x32", Size(UITextLayout.MeasureText("AB\nC")), "no font: one line height per line");
            }
        }

        private static string Wrapped(string text, bool keepCharCount)
        {
            string result;
            bool fitted = UITextLayout.BreakIntoLines(text, out result, keepCharCount);
            return fitted + " " + (result == null ? "null" : result.Replace("\n", "|"));
        }

        [Test]
        public void WordsAreWrappedAtBlanksAndCutWhenLongerThanALine()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                // (text, wrap width, expected, expected keeping the character count)
                object[][] cases = {
                    new object[] { "AB CD", 30, "True AB|CD", "True AB|CD" },
                    new object[] { "AB CD EF GH", 30, "True AB|CD|EF|GH", "True AB|CD|EF|GH" },
                    new object[] { "AB CD", 1000, "True AB CD", "True AB CD" },
                    new object[] { "AB\nCD", 1000, "True AB|CD", "True AB|CD" },
                    new object[] { "ABCDEF", 30, "False ABC|DEF", "False ABCDEF" },
                    new object[] { "AB CDEFGH", 30, "False AB|CDE|FGH", "False AB|CDEFGH" },
                    // From a character above U+2FFF on, blanks are no break points and a character
                    // moved to the next line is not a cut.
                    new object[] { "AB CDE", 40, "True AB|CDE", "True AB|CDE" },
                    new object[] { "\u4E00AB CDE", 40, "True \u4E00AB C|DE", "True \u4E00AB CDE" },
                    new object[] { "", 30, "True  ", "True  " },
                    new object[] { null, 30, "True  ", "True  " },
                    new object[] { "AB", 0, "False ", "False " },
                };
                foreach (object[] c in cases)
                {
                    UITextLayout.WrapWidth = (int)c[1];
                    UITextLayout.Refresh();
                    string what = "\"" + c[0] + "\" in " + c[1];
                    Assert.AreEqual(c[2], Wrapped((string)c[0], false), what);
                    Assert.AreEqual(c[3], Wrapped((string)c[0], true), what + " keeping the count");
                    string kept;
                    UITextLayout.BreakIntoLines((string)c[0], out kept, true);
                    if (!string.IsNullOrEmpty((string)c[0]) && (int)c[1] > 0)
                        Assert.AreEqual(((string)c[0]).Replace(' ', '\n'), kept.Replace(' ', '\n'),
                                        what + ": only blanks become breaks");
                }
                string shortForm;
                UITextLayout.WrapWidth = 30;
                Assert.IsTrue(!UITextLayout.BreakIntoLines("ABCDEF", out shortForm), "the short form cuts the word");
                Assert.AreEqual("ABC\nDEF", shortForm, "appends its breaks");
            }
        }

        [Test]
        public void LinesAreCappedByTheHeightAndTheLimit()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                UITextLayout.PointSize = 200;
                // (wrap height, line limit, expected for three lines)
                object[][] cases = {
                    new object[] { 500, 0, "False A|B" },
                    new object[] { 600, 0, "True A|B|C" },
                    new object[] { 599, 0, "True A|B|C" },
                    new object[] { 1000, 2, "True A|B" },
                    new object[] { 1000, 3, "True A|B|C" },
                    new object[] { 500, 3, "True A|B" },
                    new object[] { 190, 0, "False " },
                };
                foreach (object[] c in cases)
                {
                    UITextLayout.WrapHeight = (int)c[0];
                    UITextLayout.LineLimit = (int)c[1];
                    UITextLayout.Refresh();
                    Assert.AreEqual(c[2], Wrapped("A\nB\nC", false), "height " + c[0] + " limit " + c[1]);
                }
                // A cut at the last allowed line stops there.
                UITextLayout.PointSize = 16;
                UITextLayout.WrapHeight = 1000;
                UITextLayout.LineLimit = 1;
                UITextLayout.WrapWidth = 30;
                UITextLayout.Refresh();
                Assert.AreEqual("False AB ", Wrapped("AB CD", false), "the second line is not allowed");
                UITextLayout.ExtraSpacingY = -15.5f;
                UITextLayout.Refresh();
                Assert.AreEqual("False ", Wrapped("AB", false), "lines less than a unit apart");
            }
        }

        [Test]
        public void LinesEndAtATrailingBlankOrWithABreak()
        {
            // (builder, finished, trailing blank turned)
            string[][] cases = {
                new[] { "AB ", "AB\n", "AB\n" },
                new[] { "AB\u2009", "AB\n", "AB\n" },
                new[] { "AB", "AB\n", "AB" },
                new[] { " ", " \n", " " },
                new[] { "", "\n", "" },
            };
            foreach (string[] c in cases)
            {
                StringBuilder a = new StringBuilder(c[0]), b = new StringBuilder(c[0]);
                UITextLayout.FinishLine(ref a);
                UITextLayout.TurnTrailingSpaceIntoBreak(ref b);
                Assert.AreEqual(c[1], a.ToString(), "finished \"" + c[0] + "\"");
                Assert.AreEqual(c[2], b.ToString(), "turned \"" + c[0] + "\"");
            }
        }

        [Test]
        public void TheTailThatFitsStartsAtACharacterOfTheText()
        {
            using (LayoutSettings.WithFont(LayoutFont.Standard()))
            {
                // (text, wrap width, offset)
                object[][] cases = {
                    new object[] { "AB", 100, 0 },
                    new object[] { "ABCD", 25, 2 },
                    new object[] { "ABCD", 20, 2 },
                    new object[] { "ABCD", 5, 4 },
                    new object[] { "", 25, 0 },
                    new object[] { "ABCD", 0, 0 },
                    // Characters without width keep their places: the tail is "cd".
                    new object[] { "[b]\u0001~abcd", 25, 7 },
                    new object[] { "~\u0001abcd", 25, 4 },
                };
                foreach (object[] c in cases)
                {
                    UITextLayout.WrapWidth = (int)c[1];
                    UITextLayout.Refresh();
                    string text = (string)c[0];
                    Assert.AreEqual(c[2], UITextLayout.FitTailOffset(text), "\"" + text + "\" in " + c[1]);
                    Assert.AreEqual(0, UITextLayout.AdvanceScratch.count, "the advances emptied");
                    Assert.AreEqual(text.Substring((int)c[2]), UITextLayout.FitTail(text), "the tail of \"" + text + "\"");
                }
                UITextLayout.WrapWidth = 25;
                UITextLayout.ExtraSpacingX = 2f;
                UITextLayout.Refresh();
                Assert.AreEqual(2, UITextLayout.FitTailOffset("ABCD"), "two of 12 fit in 25");
                Assert.IsTrue(UITextLayout.FitTail(null) == null, "no text");
            }
        }
    }
}
