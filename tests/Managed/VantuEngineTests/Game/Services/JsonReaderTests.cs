using System;
using System.Collections.Generic;
using System.Text;
using Game;

namespace VantuTests.GameServices
{
    public class JsonReaderTests
    {
        // Writes a read value back in one canonical form, to compare with the expected reading.
        private static string Show(object value)
        {
            if (value == null)
                return "null";
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is double)
                return "n" + ((double)value).ToString("R", System.Globalization.CultureInfo.InvariantCulture);
            if (value is string)
                return "'" + value + "'";
            Dictionary<string, object> map = value as Dictionary<string, object>;
            if (map != null)
            {
                List<string> members = new List<string>();
                foreach (KeyValuePair<string, object> member in map)
                    members.Add(member.Key + "=" + Show(member.Value));
                return "{" + string.Join(",", members.ToArray()) + "}";
            }
            List<string> elements = new List<object>((List<object>)value).ConvertAll(Show);
            return "[" + string.Join(",", elements.ToArray()) + "]";
        }

        [Test]
        public void ValidTextsReadAsMapsListsDoublesAndStrings()
        {
            string[,] cases = {
                { "{}", "{}" },
                { " [ ] ", "[]" },
                { "{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}", "{a=n1,b=[true,false,null],c={d='e'}}" },
                { "-0.5e2", "n-50" },
                { "0", "n0" },
                { "1E+2", "n100" },
                { "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "'\"\\/\b\f\n\r\t'" },
                { "\"\\u00e9\\ud83d\\ude00\"", "'\u00e9\U0001F600'" },
                { "\"\U0001F600\"", "'\U0001F600'" },
                { "{\"a\":1,\"a\":2}", "{a=n2}" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                object value;
                string error;
                Assert.IsTrue(JsonReader.TryParse(cases[i, 0], out value, out error), cases[i, 0] + ": " + error);
                Assert.AreEqual(cases[i, 1], Show(value), cases[i, 0]);
            }
        }

        [Test]
        public void InvalidTextsAreRefusedWithAMessage()
        {
            string[] cases = {
                "", "   ", "{", "[1,", "[1 2]", "{\"a\" 1}", "{a:1}", "{\"a\":1,}", "[1,]", "01", "1.", ".5", "-",
                "1e", "+1", "0x10", "1.5.2", "NaN", "Infinity", "tru", "nul", "\"abc", "\"a\nb\"", "\"\\x\"",
                "\"\\u12\"", "\"\\u12G4\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83d\\u0041\"", "\"\ud83d\"",
                "\"\ude00x\"", "{} {}", "[]x", "{\"a\":1}garbage", "1e400",
            };
            foreach (string text in cases)
            {
                object value;
                string error;
                Assert.IsTrue(!JsonReader.TryParse(text, out value, out error), "refused: " + text);
                Assert.IsTrue(!string.IsNullOrEmpty(error), "a message for " + text);
                Assert.IsTrue(value == null, "no value for " + text);
            }
            string none;
            Assert.IsTrue(JsonReader.ParseObject("[1]", out none) == null && none.Contains("not an object"), "an array is not an object");
            Assert.IsTrue(JsonReader.ParseObject(null, out none) == null && none != null, "no text");
        }

        [Test]
        public void DepthAndLengthHaveBounds()
        {
            object value;
            string error;
            string atBound = new string('[', JsonReader.MaxDepth) + new string(']', JsonReader.MaxDepth);
            Assert.IsTrue(JsonReader.TryParse(atBound, out value, out error), "nesting at the bound: " + error);
            string past = "{\"a\":" + atBound + "}";
            Assert.IsTrue(!JsonReader.TryParse(past, out value, out error) && error.Contains("deeper"), "one level past: " + error);
            // Far deeper than any stack would hold if the reader recursed without a bound.
            Assert.IsTrue(!JsonReader.TryParse(new string('[', 1000000), out value, out error), "a million open brackets");
            string longText = "\"" + new string('a', JsonReader.MaxLength - 2) + "\"";
            Assert.IsTrue(JsonReader.TryParse(longText, out value, out error), "a text at the length bound: " + error);
            Assert.IsTrue(!JsonReader.TryParse(longText + " ", out value, out error) && error.Contains("longer"), "past the bound");
        }

        // A generated stream of texts cut, spliced and mutated from valid ones: each is read or
        // refused with a message, never an exception.
        [Test]
        public void GeneratedInputsNeverThrow()
        {
            string[] seeds = {
                "{\"user\":{\"id\":\"7\",\"picture\":{\"data\":{\"url\":\"http://x/p.png\"}}},\"n\":[1,-2.5e3,true,null]}",
                "{\"success\":true,\"rate\":0.92,\"error\":\"\\u00e9\"}",
                "[[[[{\"a\":[{}]}]]]]",
            };
            const string alphabet = "{}[]\":,\\u0123456789abcdeEfnrtl+-. \t\n\ud83d\ude00\u0001";
            Random random = new Random(17);
            int read = 0;
            for (int i = 0; i < 4000; i++)
            {
                StringBuilder text = new StringBuilder(seeds[random.Next(seeds.Length)]);
                int edits = random.Next(1, 6);
                for (int e = 0; e < edits && text.Length > 0; e++)
                {
                    int at = random.Next(text.Length);
                    switch (random.Next(4))
                    {
                    case 0: text.Remove(at, 1); break;
                    case 1: text.Insert(at, alphabet[random.Next(alphabet.Length)]); break;
                    case 2: text.Length = at; break;
                    default: text.Insert(at, random.Next(2) == 0 ? new string('[', random.Next(200)) : text.ToString(0, at)); break;
                    }
                }
                object value;
                string error;
                bool ok = JsonReader.TryParse(text.ToString(), out value, out error);
                Assert.IsTrue(ok == (error == null), "a message exactly when refused: " + text);
                if (ok)
                    read++;
            }
            Assert.IsTrue(read > 0 && read < 4000, "some generated texts read and some refused: " + read);
        }

        [Test]
        public void PictureIsTakenFromTheNestedEntry()
        {
            string error;
            Dictionary<string, object> user = JsonReader.ParseObject(
                "{\"picture\":{\"data\":{\"url\":\"http://x/p.png\",\"is_silhouette\":false}}}", out error);
            Assert.AreEqual("http://x/p.png", JsonReader.ExtractPicture(user), "the picture");
            foreach (string text in new[] { "{}", "{\"picture\":\"p\"}", "{\"picture\":{\"data\":{\"url\":5}}}" })
                Assert.AreEqual(null, JsonReader.ExtractPicture(JsonReader.ParseObject(text, out error)), text);
            Assert.AreEqual(null, JsonReader.ExtractPicture(null), "no user");
        }
    }
}
