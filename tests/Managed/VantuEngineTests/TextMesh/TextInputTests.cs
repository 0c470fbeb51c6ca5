using System.Collections.Generic;
using Kerno;
using VantuEngine;

namespace VantuTests.TextMeshToolkit
{
    public class TextInputTests
    {
        private static string CodesOf(int[] buffer)
        {
            List<string> parts = new List<string>();
            for (int i = 0; i < buffer.Length; ++i)
            {
                parts.Add(buffer[i].ToString());
                if (buffer[i] == 0)
                    break;
            }
            return string.Join(",", parts.ToArray());
        }

        private static int[] Convert(KernoText text, string s, int[] buffer)
        {
            text.StringToCharBuffer(s, ref buffer);
            return buffer;
        }

        private static string CharInput(KernoText text)
        {
            char[] chars = TextFixture.Get<char[]>(text, "charArrayInput");
            return new string(chars, 0, TextFixture.Get<int>(text, "charArrayLength"));
        }

        [Test]
        public void TextBecomesCodesWithEscapesInBuffersThatOnlyGrow()
        {
            TextFixture.WithText(text =>
            {
                Assert.AreEqual("97,10,98,0", CodesOf(Convert(text, "a\\nb", new int[8])), "line feed escape");
                Assert.AreEqual("97,9,92,120,92,0", CodesOf(Convert(text, "a\\t\\x\\", new int[8])), "tab, others kept");
                int[] eight = new int[8];
                Assert.IsTrue(ReferenceEquals(eight, Convert(text, "1234567", eight)), "7 characters fit 8");
                Assert.AreEqual(16, Convert(text, "12345678", eight).Length, "8 characters: the next power of 9");
                Assert.AreEqual(1024, Convert(text, new string('a', 1023), eight).Length, "at the threshold");
                Assert.AreEqual(2048, Convert(text, new string('a', 1024), eight).Length, "at the threshold, with its end mark");
                Assert.AreEqual(1281, Convert(text, new string('a', 1025), eight).Length, "just above it: + 256");
                Assert.AreEqual(2256, Convert(text, new string('a', 2000), eight).Length, "far above it");
                Assert.AreEqual("5", CodesOf(Convert(text, null, new[] { 5 })), "no text keeps the buffer");

                text.SetCharacters("\\na\\tb\\".ToCharArray());
                Assert.AreEqual("10,97,9,98,92,0", CodesOf(TextFixture.Get<int[]>(text, "charBuffer")), "character arrays");
                Assert.AreEqual(2, TextFixture.Get<int>(text, "inputSource"), "read as given");

                foreach (int[] c in new[] { new[] { 8, 16 }, new[] { 1024, 2048 }, new[] { 1100, 1356 } })
                {
                    text.TextInfo.lineInfo = new LineInfo[2];
                    text.TextInfo.lineInfo[1].characterCount = 5;
                    text.ResizeLineInfo(c[0]);
                    Assert.AreEqual(c[1], text.TextInfo.lineInfo.Length, "line records for " + c[0]);
                    Assert.AreEqual(5, text.TextInfo.lineInfo[1].characterCount, "the records move over for " + c[0]);
                }
                // Fewer records than there are: refused with an error, every record kept.
                LineInfo[] many = text.TextInfo.lineInfo;
                MathCheck.Throws<System.ArgumentException>(() => text.ResizeLineInfo(8), "a smaller size");
                Assert.IsTrue(ReferenceEquals(many, text.TextInfo.lineInfo), "the records stay");
            });
        }

        [Test]
        public void ArraysAreSizedForTheLettersAndTheUnderlineTags()
        {
            TextFixture.WithText(text =>
            {
                object[][] cases =
                {
                    new object[] { "ABC ", 4, 3 },
                    new object[] { "<u>AB</u>", 2, 5 },
                    new object[] { "<u>A<b>B</b></u>", 2, 11 },
                    new object[] { "<u>AB\nAB</u>", 5, 7 },
                };
                foreach (object[] c in cases)
                {
                    TextFixture.Set(text, "currentStyle", 0);
                    TextFixture.Set(text, "isFirstAllocation", true);
                    TextFixture.Set(text, "vertices", new Vector3[0]);
                    text.TextInfo.characterInfo = null;
                    int[] codes = null;
                    text.StringToCharBuffer((string)c[0], ref codes);
                    text.SetArraySizes(codes);
                    int quads = (int)c[2];
                    Assert.AreEqual((int)c[1], text.CountCharacters(codes), "records of " + c[0]);
                    Assert.AreEqual(quads * 4 + " " + quads * 6,
                                    TextFixture.Get<Vector3[]>(text, "vertices").Length + " " +
                                    TextFixture.Get<int[]>(text, "triangles").Length, "exact first allocation for " + c[0]);
                }
            });
        }

        [Test]
        public void NumbersAreWrittenWithoutAllocatingAndTheCacheFollowsTheInput()
        {
            TextFixture.WithText(text =>
            {
                object[][] integers = { new object[] { -305, "-305" }, new object[] { 0, "0" },
                                        new object[] { int.MinValue, "-2147483648" } };
                foreach (object[] c in integers)
                {
                    int position = 0;
                    text.AppendInteger((int)c[0], ref position);
                    char[] chars = TextFixture.Get<char[]>(text, "charArrayInput");
                    Assert.AreEqual(c[1], new string(chars, 0, position), "integer " + c[0]);
                }
                object[][] floats = { new object[] { 12.345f, 2, "12.35" }, new object[] { -1.5f, 0, "-2" },
                                      new object[] { 0.25f, 1, "0.3" }, new object[] { 7f, 3, "7.000" } };
                foreach (object[] c in floats)
                {
                    int position = 0;
                    text.AppendFloat((float)c[0], ref position, (int)c[1]);
                    char[] chars = TextFixture.Get<char[]>(text, "charArrayInput");
                    Assert.AreEqual(c[2], new string(chars, 0, position), "float " + c[0] + " with " + c[1]);
                }

                text.SetFormattedText("T{0:2} {1}!", 1.5f, 2f);
                Assert.AreEqual("T1.50 2.00!", CharInput(text), "decimals carry to the next placeholder");
                text.ForceMeshUpdate();
                TextFixture.ClearFlags(text);
                text.SetFormattedText("T{0:2} {1}!", 1.5f, 2f);
                Assert.AreEqual("", TextFixture.Flags(text), "the same call changes nothing");
                text.Text = "AB";
                text.ForceMeshUpdate();
                text.SetFormattedText("T{0:2} {1}!", 1.5f, 2f);
                Assert.AreEqual("PI", TextFixture.Flags(text), "after other text the same call applies again");
                text.ForceMeshUpdate();
                Assert.AreEqual(11, text.TextInfo.characterCount, "laid out from the formatted text");

                // Only a placeholder records its number: without one for the first number, the
                // first number of the call before ("T{0:2} {1}!" with 1.5) is what a call matches.
                text.SetFormattedText("x{1}", 1.5f, 1f);
                TextFixture.ClearFlags(text);
                text.SetFormattedText("x{1}", 1.5f, 1f);
                Assert.AreEqual("", TextFixture.Flags(text), "the same numbers as recorded");
                text.SetFormattedText("x{1}", 5f, 1f);
                TextFixture.ClearFlags(text);
                text.SetFormattedText("x{1}", 5f, 1f);
                Assert.AreEqual("PI", TextFixture.Flags(text), "a first number without placeholder is not recorded");

                text.SetFormattedText("{0:x}", 0.5f);
                Assert.AreEqual("0.5" + new string('0', 71), CharInput(text), "a digit count past 9 gives that many decimals");
                text.SetFormattedText(new string('a', 254) + "{0}", 1f);
                Assert.AreEqual(255, CharInput(text).Length, "255 characters fit");

                // Output past 255 characters, a placeholder cut off by the end of the format and a
                // digit count below 0 stop with an index error; the input and flags stay.
                string[] bad = { new string('a', 255) + "{0}", new string('a', 300), "ab{0", "ab{", "{0:", "{0:/}" };
                foreach (string format in bad)
                {
                    text.SetFormattedText("ok{0}", 7f);
                    text.Text = "";
                    text.Text = "AB";
                    text.ForceMeshUpdate();
                    TextFixture.ClearFlags(text);
                    MathCheck.Throws<System.IndexOutOfRangeException>(() => text.SetFormattedText(format, 1f), format);
                    Assert.AreEqual(3, TextFixture.Get<int>(text, "charArrayLength"), format + ": length");
                    Assert.AreEqual(0, TextFixture.Get<int>(text, "inputSource"), format + ": source");
                    Assert.AreEqual("", TextFixture.Flags(text), format + ": flags");
                }
            });
        }

        private static string State(KernoText text)
        {
            Color32 c = TextFixture.Get<Color32>(text, "currentColor");
            return "s" + TextFixture.Get<int>(text, "currentStyle") + " c" + c.r + "," + c.g + "," + c.b + "," + c.a + " z" +
                   TextFixture.Get<float>(text, "currentFontSize") + " b" + TextFixture.Get<float>(text, "baselineOffset");
        }

        [Test]
        public void TagsAreKnownByTheirSumsAndLeaveTheirState()
        {
            TextFixture.WithText(text =>
            {
                text.FontSize = 36;
                // tag text (from after the '<'), start style, expected result, state, log lines
                object[][] cases =
                {
                    new object[] { "b>", 0, true, "s1 c255,255,255,255 z36 b0" },
                    new object[] { "i>", 0, true, "s2 c255,255,255,255 z36 b0" },
                    new object[] { "u>", 0, true, "s4 c255,255,255,255 z36 b0" },
                    new object[] { "!$>", 0, true, "s2 c255,255,255,255 z36 b0" },
                    new object[] { "/b>", 7, true, "s6 c255,255,255,255 z36 b0" },
                    new object[] { "/i>", 7, true, "s5 c255,255,255,255 z36 b0" },
                    new object[] { "/u>", 7, true, "s3 c255,255,255,255 z36 b0" },
                    new object[] { "B>", 0, false, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "#FF8000>", 0, true, "s0 c255,128,0,255 z36 b0" },
                    new object[] { "#ff800080>", 0, true, "s0 c255,128,0,128 z36 b0" },
                    new object[] { "#FF80>", 0, false, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "size=+4>", 0, true, "s0 c255,255,255,255 z40 b0" },
                    new object[] { "size=-4>", 0, true, "s0 c255,255,255,255 z32 b0" },
                    new object[] { "size=20>", 0, true, "s0 c255,255,255,255 z20 b0" },
                    new object[] { "size=1.25>", 0, true, "s0 c255,255,255,255 z1.25 b0" },
                    new object[] { "size=12345>", 0, true, "s0 c255,255,255,255 z2345 b0" },
                    new object[] { "/size>", 0, true, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "sub>", 0, true, "s0 c255,255,255,255 z18 b-10" },
                    new object[] { "sup>", 0, true, "s0 c255,255,255,255 z18 b8" },
                    new object[] { "/sub>", 0, true, "s0 c255,255,255,255 z72 b0" },
                    new object[] { "/sup>", 0, true, "s0 c255,255,255,255 z72 b0" },
                    new object[] { "color=red>", 0, true, "s0 c255,0,0,255 z36 b0" },
                    new object[] { "color=blue>", 0, true, "s0 c0,0,255,255 z36 b0" },
                    new object[] { "color=black>", 0, true, "s0 c0,0,0,255 z36 b0" },
                    new object[] { "color=green>", 0, true, "s0 c0,255,0,255 z36 b0" },
                    new object[] { "color=white>", 0, true, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "color=orange>", 0, true, "s0 c255,128,0,255 z36 b0" },
                    new object[] { "color=purple>", 0, true, "s0 c160,32,240,255 z36 b0" },
                    new object[] { "color=yellow>", 0, true, "s0 c255,235,4,255 z36 b0" },
                    new object[] { "color=#FF0000>", 0, false, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "color=pink>", 0, false, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "b", 0, false, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "b<i>", 0, false, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "abcdefghijklmnop>", 0, false, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "font>", 0, true, "s0 c255,255,255,255 z36 b0" },
                    new object[] { "sprite>", 0, true, "s0 c255,255,255,255 z36 b0" },
                };
                foreach (object[] c in cases)
                {
                    TextFixture.Set(text, "currentStyle", c[1]);
                    TextFixture.Set(text, "currentColor", new Color32(255, 255, 255, 255));
                    TextFixture.Set(text, "currentFontSize", 36f);
                    TextFixture.Set(text, "baselineOffset", 0f);
                    int[] codes = TextFixture.Codes("<" + (string)c[0]);
                    int end = 0;
                    bool accepted = false;
                    List<string> log = TextFixture.Quiet(() => accepted = text.ParseMarkupTag(codes, 1, out end));
                    string tag = (string)c[0];
                    Assert.AreEqual(c[2], accepted, "<" + tag);
                    Assert.AreEqual(c[3], State(text), "state after <" + tag);
                    Assert.AreEqual(accepted ? tag.IndexOf('>') + 1 : 1, end, "end of <" + tag);
                    bool logs = tag == "font>" || tag == "sprite>";
                    Assert.AreEqual(logs ? 1 : 0, log.Count, "log of <" + tag);
                }

                int tagEnd;
                text.ParseMarkupTag(TextFixture.Codes("<pos=-2.5>"), 1, out tagEnd);
                Assert.AreEqual(-2.5f, TextFixture.Get<float>(text, "tagXPosition"), "position with sign and decimals");
                text.ParseMarkupTag(TextFixture.Codes("<space=+3>"), 1, out tagEnd);
                Assert.AreEqual(3f, TextFixture.Get<float>(text, "tagXOffset"), "space with a plus sign");

                // The number and colour readers on their own.
                Assert.AreEqual("2345 1.234 -7", text.ParseTagNumber("12345".ToCharArray(), 0, 4, 0) + " " +
                                                 text.ParseTagNumber("1.2345".ToCharArray(), 0, 5, 1) + " " +
                                                 text.ParseTagNumber("-7".ToCharArray(), 0, 1, 0),
                                "at most four integer digits and three decimals");
                Assert.AreEqual("10 15 15", text.HexDigitValue('a') + " " + text.HexDigitValue('F') + " " +
                                            text.HexDigitValue('g'), "hexadecimal digits, others 15");
                char[] hex = new char[16];
                "#0A10ff".CopyTo(0, hex, 0, 7);
                Color32 colour = text.HexToColor32(hex);
                Assert.AreEqual("10,16,255,255", colour.r + "," + colour.g + "," + colour.b + "," + colour.a,
                                "six digits: opaque");
            });
        }
    }
}
