using System;
using VantuEngine;

namespace VantuTests.UIToolkit
{
    // Inline tags, their removal, and the hexadecimal colour and alpha codes.
    public class UITextMarkupTests
    {
        private static string C(Color c)
        {
            return c.r.ToString("0.###") + "/" + c.g.ToString("0.###") + "/" + c.b.ToString("0.###") + "/" +
                   c.a.ToString("0.###");
        }

        // What one full read at index 1 of "x" + tag did: recognised, the index after, the stack
        // (count and top), script, the five style flags and the alpha factor.
        private static string Read(string tag, int stackEntries, bool premultiply, bool flagsOn)
        {
            BetterList<Color> stack = new BetterList<Color>();
            for (int i = 0; i < stackEntries; ++i)
                stack.Add(new Color(1f, 1f, 1f, i == 0 ? 1f : 0.5f));
            int index = 1, script = flagsOn ? 2 : 0;
            bool b = flagsOn, it = flagsOn, u = flagsOn, s = flagsOn, c = flagsOn;
            UITextLayout.AlphaFactor = 1f;
            bool found = UITextLayout.ReadMarkupTag("x" + tag, ref index, stack, premultiply, ref script, ref b, ref it,
                                                    ref u, ref s, ref c);
            return found + " " + index + " " + stack.count + " " + C(stack[stack.count - 1]) + " " + script + " " +
                   (b ? "B" : "-") + (it ? "I" : "-") + (u ? "U" : "-") + (s ? "S" : "-") + (c ? "C" : "-") + " " +
                   UITextLayout.AlphaFactor.ToString("0.###");
        }

        [Test]
        public void TagsAreReadInTheirFamiliesOrder()
        {
            using (new LayoutSettings())
            {
                // (tag text after "x", stack entries, premultiply, flags on before, expected)
                object[][] cases = {
                    new object[] { "[-]", 1, false, false, "True 4 1 1/1/1/1 0 ----- 1" },
                    new object[] { "[-]", 2, false, false, "True 4 1 1/1/1/1 0 ----- 1" },
                    new object[] { "[b]", 1, false, false, "True 4 1 1/1/1/1 0 B---- 1" },
                    new object[] { "[i]", 1, false, false, "True 4 1 1/1/1/1 0 -I--- 1" },
                    new object[] { "[u]", 1, false, false, "True 4 1 1/1/1/1 0 --U-- 1" },
                    new object[] { "[s]", 1, false, false, "True 4 1 1/1/1/1 0 ---S- 1" },
                    new object[] { "[c]", 1, false, false, "True 4 1 1/1/1/1 0 ----C 1" },
                    new object[] { "[/b]", 1, false, true, "True 5 1 1/1/1/1 2 -IUSC 1" },
                    new object[] { "[/i]", 1, false, true, "True 5 1 1/1/1/1 2 B-USC 1" },
                    new object[] { "[/u]", 1, false, true, "True 5 1 1/1/1/1 2 BI-SC 1" },
                    new object[] { "[/s]", 1, false, true, "True 5 1 1/1/1/1 2 BIU-C 1" },
                    new object[] { "[/c]", 1, false, true, "True 5 1 1/1/1/1 2 BIUS- 1" },
                    new object[] { "[80]", 1, false, false, "True 5 1 1/1/1/1 0 ----- 0.502" },
                    new object[] { "[8G]", 1, false, false, "False 1 1 1/1/1/1 0 ----- 1" },
                    new object[] { "[sub]", 1, false, false, "True 6 1 1/1/1/1 1 ----- 1" },
                    new object[] { "[sup]", 1, false, false, "True 6 1 1/1/1/1 2 ----- 1" },
                    new object[] { "[/sub]", 1, false, true, "True 7 1 1/1/1/1 0 BIUSC 1" },
                    new object[] { "[/sup]", 1, false, true, "True 7 1 1/1/1/1 0 BIUSC 1" },
                    new object[] { "[/url]", 1, false, true, "True 7 1 1/1/1/1 2 BIUSC 1" },
                    new object[] { "[url=x]y", 1, false, false, "True 8 1 1/1/1/1 0 ----- 1" },
                    // Without its "]" the link's opening tag takes the rest of the text.
                    new object[] { "[url=abc", 1, false, false, "True 9 1 1/1/1/1 0 ----- 1" },
                    // Six digits keep the top entry's alpha; case does not matter.
                    new object[] { "[FF0000]", 2, false, false, "True 9 3 1/0/0/0.5 0 ----- 1" },
                    new object[] { "[ff0000]", 2, false, false, "True 9 3 1/0/0/0.5 0 ----- 1" },
                    new object[] { "[FF0000]", 1, false, false, "True 9 2 1/0/0/1 0 ----- 1" },
                    new object[] { "[FF0000]", 2, true, false, "True 9 3 0.5/0/0/0.25 0 ----- 1" },
                    new object[] { "[GF0000]", 1, false, false, "False 1 1 1/1/1/1 0 ----- 1" },
                    new object[] { "[FF000080]", 1, false, false, "True 11 2 1/0/0/0.502 0 ----- 1" },
                    new object[] { "[FF000080]", 1, true, false, "True 11 2 0.502/0/0/0.252 0 ----- 1" },
                    new object[] { "[FF00008G]", 1, false, false, "False 1 1 1/1/1/1 0 ----- 1" },
                    new object[] { "[x]", 1, false, false, "False 1 1 1/1/1/1 0 ----- 1" },
                    new object[] { "[b", 1, false, false, "False 1 1 1/1/1/1 0 ----- 1" },
                    new object[] { "b]", 1, false, false, "False 1 1 1/1/1/1 0 ----- 1" },
                    new object[] { "[FF00]", 1, false, false, "False 1 1 1/1/1/1 0 ----- 1" },
                };
                foreach (object[] c in cases)
                    Assert.AreEqual(c[4], Read((string)c[0], (int)c[1], (bool)c[2], (bool)c[3]), "\"" + c[0] + "\"");
                // An alpha tag counts even when no stack is given.
                int at = 0;
                UITextLayout.AlphaFactor = 1f;
                Assert.IsTrue(UITextLayout.ReadMarkupTag("[40]", ref at) && at == 4, "the short form reads the alpha tag");
                Assert.AreEqual(64f / 255f, UITextLayout.AlphaFactor, "and sets the alpha");
                at = 0;
                Assert.IsTrue(UITextLayout.ReadMarkupTag("[FF0000]", ref at) && at == 8, "a colour without a stack");
                at = 2;
                Assert.IsTrue(!UITextLayout.ReadMarkupTag("[b]", ref at) && at == 2, "too close to the end");
                at = 0;
                Assert.IsTrue(!UITextLayout.ReadMarkupTag(null, ref at), "no text");
            }
        }

        [Test]
        public void MarkupIsRemovedTagByTag()
        {
            using (new LayoutSettings())
            {
                string[][] cases = {
                    new[] { "[b][FF0000][-][/b]", "" },
                    new[] { "a[b]b[/b]c", "abc" },
                    new[] { "[x", "[x" },
                    new[] { "[x]", "[x]" },
                    new[] { "[[b]b]", "[b]" },
                    new[] { "tail [url=x", "tail " },
                    new[] { "tail [url=", "tail [url=" },
                    new[] { "", "" },
                };
                foreach (string[] c in cases)
                    Assert.AreEqual(c[1], UITextLayout.RemoveMarkup(c[0]), "\"" + c[0] + "\"");
                Assert.IsTrue(UITextLayout.RemoveMarkup(null) == null, "null stays null");
                Assert.AreEqual("ab", UITools.StripMarkup("a[sub]b[/sub]"), "the tools forward");
                Assert.IsTrue(UITools.StripMarkup(null) == null, "null through the tools");
            }
        }

        [Test]
        public void HexCodesAreReadAndWritten()
        {
            Assert.AreEqual("FF", UITextLayout.WriteHexAlpha(1.2f), "alpha above 1");
            Assert.AreEqual("80", UITextLayout.WriteHexAlpha(0.5f), "127.5 rounds to even 128");
            Assert.AreEqual("00", UITextLayout.WriteHexAlpha(-1f), "alpha below 0");
            Assert.AreEqual("FF8000", UITextLayout.WriteHexColor24(new Color(1f, 0.5f, 0f, 1f)), "six digits");
            Assert.AreEqual("FF8000", UITextLayout.WriteHexColor(new Color(1f, 0.5f, 0f, 0.2f)), "alpha left out");
            Assert.AreEqual("FF800033", UITextLayout.WriteHexColor32(new Color(1f, 0.5f, 0f, 0.2f)), "eight digits");
            Assert.AreEqual("FF8000", UITools.ColorToHex(new Color(1f, 0.5f, 0f, 1f)), "the tools forward");
            Assert.AreEqual("0.502", UITextLayout.ReadHexAlpha("[80]", 0).ToString("0.###"), "alpha after the index");
            Assert.AreEqual("1/0.502/0/1", C(UITextLayout.ReadHexColor24("ff8000", 0)), "lower case");
            Assert.AreEqual("1/0.502/0/1", C(UITextLayout.ReadHexColor("xFF8000", 1)), "at an offset");
            Assert.AreEqual("1/0.502/0/0.2", C(UITextLayout.ReadHexColor32("FF800033", 0)), "eight digits read");
            Assert.AreEqual("1/0.502/0/1", C(UITools.HexToColor("FF8000", 0)), "the tools read six digits");
            Assert.IsTrue(UITextLayout.IsHexDigit('a') && UITextLayout.IsHexDigit('F') && UITextLayout.IsHexDigit('0') &&
                          !UITextLayout.IsHexDigit('g') && !UITextLayout.IsHexDigit('G') && !UITextLayout.IsHexDigit('['),
                          "hex digits");
            // Characters past the end read as non-digits (15), as any other non-digit does.
            Assert.AreEqual("1/0.502/1/1", C(UITools.HexToColor("FF80", 0)), "four of six digits");
            Assert.AreEqual("1/1/1/1", C(UITools.HexToColor("FF8000", 6)), "nothing from the offset on");
            Assert.AreEqual("1/1/1/1", C(UITools.HexToColor(null, 0)), "no text");
            Assert.AreEqual("0.059", UITextLayout.ReadHexAlpha("[0", 0).ToString("0.###"), "one of two alpha digits");
            Assert.AreEqual("1/0/0/1", C(UITextLayout.ReadHexColor32("FF0000FF", 0)), "eight digits");
            Assert.AreEqual("1/0/0/1", C(UITextLayout.ReadHexColor32("FF0000", 0)), "six of eight digits");
            Assert.AreEqual("1/1/1/1", C(UITextLayout.ReadHexColor24("zz", -4)), "an index before the text");
        }
    }
}
